#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

struct Mix_Chunk;

namespace engine {

// Sound through SDL_mixer: each voice takes a mixer channel (more are allocated when all are
// busy), and each clip is decoded once from its bytes and kept while the clip lives. Only one
// can be open at a time, as SDL_mixer's channels are process-wide.
class SdlMixerAudioDevice final : public AudioDevice {
public:
    // None when no sound can be had, with the reason in `whyNot`.
    static std::unique_ptr<SdlMixerAudioDevice> Open(std::string& whyNot);
    ~SdlMixerAudioDevice() override;

    int channelCount() const { return static_cast<int>(m_owners.size()); }

protected:
    bool StartVoice(Voice voice, const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) override;
    void StopVoice(Voice voice) override;
    bool VoiceLive(Voice voice) const override;
    void PauseVoice(Voice voice, bool paused) override;
    void SetVoiceGain(Voice voice, float gain) override;

private:
    struct CachedChunk {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };

    SdlMixerAudioDevice();
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    void DropReleasedChunks();
    int FreeChannel();
    // The channel the voice still holds, or -1 once another voice has taken it over.
    int ChannelOf(Voice voice) const;

    std::unordered_map<const AudioClip*, CachedChunk> m_chunks;
    std::unordered_map<Voice, int> m_channels;
    std::vector<Voice> m_owners;  // by channel: the voice started on it last
};

}  // namespace engine
