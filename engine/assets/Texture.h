#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/ImageHeader.h"

namespace engine {

// An image file, kept as its bytes with the pixel size from its header ("Texture": .png, .svg,
// .jpg). The drawing backend decodes the bytes when it first draws the texture, so loading stays
// cheap and headless runs never decode at all.
class Texture : public Asset {
public:
    enum class FileType { Png, Svg, Jpg };

    Texture(std::filesystem::path file, std::vector<unsigned char> bytes, FileType type, int width, int height);

    static const AssetKind& Kind();
    // Reads the size from the header of the format the file ending names; throws
    // std::runtime_error saying what is wrong when the bytes are not such an image.
    static std::shared_ptr<Texture> FromFile(const std::filesystem::path& file, std::vector<unsigned char> bytes);

    const std::filesystem::path& file() const { return m_file; }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    FileType fileType() const { return m_type; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Where the picture's subject lies, in its pixels, if its file says (see ImageHeader).
    const std::optional<ImageHeader::Region>& subject() const { return m_subject; }
    void SetSubject(std::optional<ImageHeader::Region> subject) { m_subject = subject; }

private:
    std::filesystem::path m_file;
    std::vector<unsigned char> m_bytes;
    FileType m_type;
    int m_width;
    int m_height;
    std::optional<ImageHeader::Region> m_subject;
};

}  // namespace engine
