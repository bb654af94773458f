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

struct MixerLibrary;

// Sound through SDL_mixer: each voice takes a mixer channel (more are allocated when all are
// busy), and each clip is decoded once from its bytes, ahead on a worker when it is prepared,
// and kept while the clip lives; a WAV whose samples are in the mixer's form already is played
// from the clip's bytes as they are. Only one can be open at a time, as SDL_mixer's channels are
// process-wide.
//
// Every clip is decoded into the device's format, so a device wider than the game's sound
// (44.1 kHz stereo for 22.05 kHz mono clips) holds each decoded clip at four times its size
// for nothing; FormatFor gives the format that plays a clip as it is.
class SdlMixerAudioDevice final : public AudioDevice {
public:
    struct Format {
        int frequency = 44100;
        int channels = 2;
        bool operator==(const Format&) const = default;
    };
    // A device never opens below this rate, so that a low-rate first clip does not dull the
    // sounds after it.
    static constexpr int kLowestFrequency = 22050;

    // The format that plays the clip without loss: its rate (at least kLowestFrequency) and
    // its channels, mono or stereo.
    static Format FormatFor(const AudioClip& clip);
    // Loads SDL_mixer and opens the sound device at the format asked for, or at the nearest
    // the system offers. None when no sound can be had, with the reason in `whyNot`.
    static std::unique_ptr<SdlMixerAudioDevice> Open(std::string& whyNot, Format format);
    // At 44.1 kHz stereo.
    static std::unique_ptr<SdlMixerAudioDevice> Open(std::string& whyNot) { return Open(whyNot, Format{}); }
    ~SdlMixerAudioDevice() override;

    // As the device was opened.
    const Format& format() const { return m_format; }

    int channelCount() const { return static_cast<int>(m_owners.size()); }
    // Clips decoded by the worker, and clips decoded when they were started because they were
    // not ready (never prepared, or still queued).
    int decodedAhead() const { return m_decodedAhead; }
    int decodedOnStart() const { return m_decodedOnStart; }
    // Clips made ready to play from their own bytes, their samples being in the mixer's form
    // already.
    int playedInPlace() const { return m_playedInPlace; }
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
    // The clip's chunk over its own bytes, kept with the others; none when its samples are not in
    // the mixer's form as they are.
    Mix_Chunk* ChunkInPlace(const std::shared_ptr<const AudioClip>& clip);
    // Keeps what the worker finished; what it could not decode is tried again, and reported,
    // when the clip is started.
    void AdoptFinished();
    void DropReleasedChunks();
    int FreeChannel();
    // The channel the voice still holds, or -1 once another voice has taken it over.
    int ChannelOf(Voice voice) const;

    const MixerLibrary& m_mix;
    Format m_format;
    std::unique_ptr<ChunkDecoder> m_decoder;
    std::unordered_map<const AudioClip*, CachedChunk> m_chunks;
    int m_decodedAhead = 0;
    int m_decodedOnStart = 0;
    int m_playedInPlace = 0;
    bool m_samplesAsWav16 = false;  // the mixer's samples are signed 16-bit little-endian
    struct Playing {
        int channel = -1;
        std::shared_ptr<const AudioClip> clip;  // whose bytes a chunk may play from
    };
    std::unordered_map<Voice, Playing> m_channels;
    std::vector<Voice> m_owners;  // by channel: the voice started on it last
};

}  // namespace engine
