#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Tiny but valid image and sound files, written byte by byte, and a scratch folder for them.
namespace assets_test {

using Bytes = std::vector<unsigned char>;

Bytes FromText(std::string_view text);
Bytes Png(int width, int height);
Bytes Jpeg(int width, int height);
Bytes Svg(std::string_view rootAttributes);
Bytes Wav(int frequency, int channels, int bitsPerSample, int samples);
Bytes OggVorbis(int frequency, int channels, long long samples);

// A folder under the system temp folder, unique to this test, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Writes `bytes` to the UTF-8 relative path `file`, making the folders on the way.
    std::filesystem::path Write(std::string_view file, const Bytes& bytes) const;
    std::filesystem::path Resolve(std::string_view relative) const;

private:
    std::filesystem::path m_path;
};

}  // namespace assets_test
