#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/sdl_mixer/ChunkDecoder.h"

struct Mix_Chunk;

namespace engine {

// Sound through SDL_mixer: each voice takes a mixer channel (more are allocated when all are
// busy), and each clip is decoded once from its bytes, ahead on a worker when it is prepared,
// and kept while the clip lives. Only one can be open at a time, as SDL_mixer's channels are
// process-wide.
class SdlMixerAudioDevice final : public AudioDevice {
public:
    // None when no sound can be had, with the reason in `whyNot`.
    static std::unique_ptr<SdlMixerAudioDevice> Open(std::string& whyNot);
    ~SdlMixerAudioDevice() override;

    int channelCount() const { return static_cast<int>(m_owners.size()); }
    // Clips decoded by the worker, and clips decoded when they were started because they were
    // not ready (never prepared, or still queued).
    int decodedAhead() const { return m_decodedAhead; }
    int decodedOnStart() const { return m_decodedOnStart; }
    // Waits until every prepared clip is decoded (tests use it to start only ready clips).
    void FinishPreparing();
    // Decoded chunks kept for clips that still live.
    std::size_t chunkCount() const { return m_chunks.size(); }

protected:
    bool StartVoice(Voice voice, const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) override;
    void StopVoice(Voice voice) override;
    bool VoiceLive(Voice voice) const override;
    void PauseVoice(Voice voice, bool paused) override;
    void SetVoiceGain(Voice voice, float gain) override;
    void PrepareClip(const std::shared_ptr<const AudioClip>& clip) override;
    void Tidy() override;

private:
    struct CachedChunk {
        std::weak_ptr<const AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };

    SdlMixerAudioDevice();
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    // Keeps what the worker finished; what it could not decode is tried again, and reported,
    // when the clip is started.
    void AdoptFinished();
    void DropReleasedChunks();
    int FreeChannel();
    // The channel the voice still holds, or -1 once another voice has taken it over.
    int ChannelOf(Voice voice) const;

    std::unique_ptr<ChunkDecoder> m_decoder;
    std::unordered_map<const AudioClip*, CachedChunk> m_chunks;
    int m_decodedAhead = 0;
    int m_decodedOnStart = 0;
    std::unordered_map<Voice, int> m_channels;
    std::vector<Voice> m_owners;  // by channel: the voice started on it last
};

}  // namespace engine
