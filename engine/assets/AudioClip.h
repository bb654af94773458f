#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/AudioHeader.h"

namespace engine {

// A sound file, kept as its bytes with the facts from its headers ("AudioClip": .wav, .ogg).
// The audio backend decodes the bytes, ahead once the store has read the clip, else when it
// plays it.
class AudioClip : public Asset {
public:
    enum class FileType { Wav, Ogg };

    AudioClip(std::filesystem::path file, std::vector<unsigned char> bytes, FileType type, int frequency,
              int channels, int samples, std::optional<AudioHeader::Pcm> pcm = std::nullopt);

    static const AssetKind& Kind();
    // Reads the headers of the format the file ending names; throws std::runtime_error saying
    // what is wrong when the bytes are not such a file.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file, std::vector<unsigned char> bytes);

    // Called with each clip the store reads (when a scene or template that names it loads, or
    // when game code looks it up), on the thread that reads it. The sound device sets it, so
    // that a clip's decoding starts then, ahead of the click that plays it.
    using ReadHook = void (*)(const std::shared_ptr<const AudioClip>& clip);
    static void SetOnRead(ReadHook hook);

    const std::filesystem::path& file() const { return m_file; }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }
    FileType fileType() const { return m_type; }
    int frequency() const { return m_frequency; }
    int channels() const { return m_channels; }
    // Per channel.
    int samples() const { return m_samples; }
    // Where its samples lie in bytes(), for a WAV of plain PCM; none otherwise.
    const std::optional<AudioHeader::Pcm>& pcm() const { return m_pcm; }
    // In seconds.
    float length() const { return static_cast<float>(static_cast<double>(m_samples) / m_frequency); }

private:
    std::filesystem::path m_file;
    std::vector<unsigned char> m_bytes;
    FileType m_type;
    int m_frequency;
    int m_channels;
    int m_samples;
    std::optional<AudioHeader::Pcm> m_pcm;
};

}  // namespace engine
