/*
 * Turns a sound file's bytes into a clip that keeps them undecoded beside the facts from its
 * header. The loader in Kind() calls FromFile, which picks the header reader by the file ending
 * and builds the clip. The loader then passes the finished clip to the hook, which is shared by
 * all loads and held in an atomic, so one thread can set it while another loads.
 */
#include "engine/assets/AudioClip.h"

#include <atomic>
#include <stdexcept>

#include "engine/assets/AudioHeader.h"
#include "engine/assets/ResourcePath.h"

namespace engine {
namespace {
std::atomic<AudioClip::ReadHook> g_onRead{nullptr};
}  // namespace

AudioClip::AudioClip(std::filesystem::path file, std::vector<unsigned char> bytes, FileType type, int frequency,
                     int channels, int samples, std::optional<AudioHeader::Pcm> pcm)
    : m_file(std::move(file)),
      m_bytes(std::move(bytes)),
      m_type(type),
      m_frequency(frequency),
      m_channels(channels),
      m_samples(samples),
      m_pcm(pcm) {
    if (frequency <= 0) throw std::invalid_argument("an audio clip needs a positive frequency");
    // The offset is compared first so that the subtraction cannot wrap: with 100 bytes and an
    // offset of 44, at most 56 bytes of samples pass. The check uses m_bytes because the parameter
    // has already been moved from.
    if (m_pcm && (m_pcm->offset > m_bytes.size() || m_pcm->size > m_bytes.size() - m_pcm->offset))
        throw std::invalid_argument("an audio clip's samples must lie within its bytes");
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& file, std::vector<unsigned char> bytes) {
    const std::string ending = ResourcePath::FromFileSystem(file.extension());
    FileType type;
    AudioHeader header;
    if (ending == ".wav") {
        type = FileType::Wav;
        header = AudioHeader::ReadWav(bytes);
    } else if (ending == ".ogg") {
        type = FileType::Ogg;
        header = AudioHeader::ReadOggVorbis(bytes);
    } else {
        throw std::runtime_error("\"" + ending + "\" is not a sound file ending");
    }
    return std::make_shared<AudioClip>(file, std::move(bytes), type, header.frequency, header.channels,
                                       header.samples, header.pcm);
}

void AudioClip::SetOnRead(ReadHook hook) { g_onRead.store(hook, std::memory_order_release); }

const AssetKind& AudioClip::Kind() {
    static const AssetKind kind{
        "AudioClip",
        {".wav", ".ogg"},
        [](const std::filesystem::path& file, std::vector<unsigned char> bytes, const std::string&) {
            auto clip = FromFile(file, std::move(bytes));
            // Clips made by calling FromFile directly do not reach the hook.
            if (const ReadHook onRead = g_onRead.load(std::memory_order_acquire)) onRead(clip);
            return clip;
        },
    };
    return kind;
}

}  // namespace engine
