#include "engine/audio/sdl_mixer/SdlMixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/assets/AudioClip.h"
#include "engine/audio/sdl_mixer/MixerLibrary.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Enough for every overlapping one-shot a casual game makes; past it something is leaking voices.
constexpr int kMaxChannels = 256;
bool g_open = false;

std::string Describe(const AudioClip& clip) {
    return "\"" + (clip.path().empty() ? clip.file().string() : clip.path()) + "\"";
}

int MixerVolume(float gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); }

// The mixer's buffer holds about 23 ms of sound whatever the rate: 1024 samples at 44.1 kHz,
// 512 at 22.05 kHz. A longer one would make every click's sound come later.
int BufferSamples(int frequency) {
    const double wanted = 1024.0 * frequency / 44100.0;
    int samples = 256;
    while (samples * 1.5 < wanted) samples *= 2;  // the power of two nearest to it
    return samples;
}

}  // namespace

std::unique_ptr<SdlMixerAudioDevice> SdlMixerAudioDevice::Open(std::string& whyNot, Format format) {
    if (g_open) {
        whyNot = "SDL_mixer is already open for another device";
        return nullptr;
    }
    const MixerLibrary& mix = MixerLibrary::Get();
    if (!mix.usable()) {
        whyNot = mix.whyNot();
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        whyNot = std::string("SDL audio does not start: ") + SDL_GetError();
        return nullptr;
    }
    if (mix.Mix_OpenAudio(format.frequency, MIX_DEFAULT_FORMAT, format.channels, BufferSamples(format.frequency)) != 0) {
        whyNot = std::string("no audio device opens: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SdlMixerAudioDevice>(new SdlMixerAudioDevice());
}

SdlMixerAudioDevice::Format SdlMixerAudioDevice::FormatFor(const AudioClip& clip) {
    return Format{std::max(clip.frequency(), kLowestFrequency), std::clamp(clip.channels(), 1, 2)};
}

SdlMixerAudioDevice::SdlMixerAudioDevice() : m_mix(MixerLibrary::Get()), m_decoder(std::make_unique<ChunkDecoder>()) {
    g_open = true;
    Uint16 sampleFormat = 0;
    m_mix.Mix_QuerySpec(&m_format.frequency, &sampleFormat, &m_format.channels);
    m_samplesAsWav16 = sampleFormat == AUDIO_S16LSB;
    m_owners.assign(static_cast<std::size_t>(m_mix.Mix_AllocateChannels(-1)), Voice::None);
}

SdlMixerAudioDevice::~SdlMixerAudioDevice() {
    StopAll();
    m_mix.Mix_HaltChannel(-1);
    // The worker decodes for the open mixer, so it stops before the mixer closes.
    m_decoder.reset();
    for (auto& entry : m_chunks) m_mix.Mix_FreeChunk(entry.second.chunk);
    m_mix.Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

bool SdlMixerAudioDevice::StartVoice(Voice voice, const std::shared_ptr<const AudioClip>& clip, float gain,
                                     bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return false;
    const int channel = FreeChannel();
    if (channel < 0) {
        Log::Error("audio: " + Describe(*clip) + " not played: all " + std::to_string(kMaxChannels) +
                   " mixer channels are busy");
        return false;
    }
    // The volume goes on before the sound, so not one sample plays at the channel's old level.
    m_mix.Mix_Volume(channel, MixerVolume(gain));
    if (m_mix.Mix_PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1) < 0) {
        Log::Error("audio: " + Describe(*clip) + " not played: " + Mix_GetError());
        return false;
    }
    m_owners[static_cast<std::size_t>(channel)] = voice;
    m_channels[voice] = Playing{channel, clip};
    return true;
}

void SdlMixerAudioDevice::StopVoice(Voice voice) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) {
        m_mix.Mix_HaltChannel(channel);
        m_owners[static_cast<std::size_t>(channel)] = Voice::None;
    }
    m_channels.erase(voice);
}

bool SdlMixerAudioDevice::VoiceLive(Voice voice) const {
    const int channel = ChannelOf(voice);
    return channel >= 0 && m_mix.Mix_Playing(channel) != 0;
}

void SdlMixerAudioDevice::PauseVoice(Voice voice, bool paused) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    if (paused)
        m_mix.Mix_Pause(channel);
    else
        m_mix.Mix_Resume(channel);
}

void SdlMixerAudioDevice::SetVoiceGain(Voice voice, float gain) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) m_mix.Mix_Volume(channel, MixerVolume(gain));
}

int SdlMixerAudioDevice::ChannelOf(Voice voice) const {
    auto it = m_channels.find(voice);
    if (it == m_channels.end()) return -1;
    const int channel = it->second.channel;
    return m_owners[static_cast<std::size_t>(channel)] == voice ? channel : -1;
}

int SdlMixerAudioDevice::FreeChannel() {
    const int count = channelCount();
    // Paused channels count as playing here, so a held voice keeps its channel.
    for (int channel = 0; channel < count; ++channel)
        if (m_mix.Mix_Playing(channel) == 0) return channel;
    if (count >= kMaxChannels) return -1;
    const int grown = m_mix.Mix_AllocateChannels(std::min(kMaxChannels, std::max(8, count * 2)));
    if (grown <= count) return -1;
    m_owners.resize(static_cast<std::size_t>(grown), Voice::None);
    return count;
}

void SdlMixerAudioDevice::PrepareClip(const std::shared_ptr<const AudioClip>& clip) {
    DropReleasedChunks();
    if (m_chunks.contains(clip.get())) return;
    if (!ChunkInPlace(clip)) m_decoder->Submit(clip);
}

// A clip whose samples are already in the mixer's form is played from its own bytes: nothing
// to decode, and no second copy of the sound. A voice holds its clip while it plays, and the
// chunk goes when the clip does, so the bytes outlive every use of them.
Mix_Chunk* SdlMixerAudioDevice::ChunkInPlace(const std::shared_ptr<const AudioClip>& clip) {
    const std::optional<AudioHeader::Pcm>& pcm = clip->pcm();
    if (!pcm || pcm->bitsPerSample != 16 || !m_samplesAsWav16 || clip->frequency() != m_format.frequency ||
        clip->channels() != m_format.channels || pcm->size == 0 || pcm->size > UINT32_MAX)
        return nullptr;
    // The mixer only reads a chunk's samples.
    auto* samples = const_cast<Uint8*>(clip->bytes().data() + pcm->offset);
    Mix_Chunk* chunk = m_mix.Mix_QuickLoad_RAW(samples, static_cast<Uint32>(pcm->size));
    if (!chunk) return nullptr;
    ++m_playedInPlace;
    m_chunks.emplace(clip.get(), CachedChunk{clip, chunk});
    return chunk;
}

void SdlMixerAudioDevice::FinishPreparing() {
    m_decoder->Drain();
    AdoptFinished();
}

void SdlMixerAudioDevice::Tidy() {
    if (m_decoder->HasFinished()) AdoptFinished();
}

void SdlMixerAudioDevice::AdoptFinished() {
    for (auto& [clip, decoded] : m_decoder->TakeFinished()) {
        if (!decoded.chunk) continue;
        ++m_decodedAhead;
        m_chunks.emplace(clip.get(), CachedChunk{clip, decoded.chunk});
    }
    // The jobs held the last hold on clips released while they were decoded.
    DropReleasedChunks();
}

Mix_Chunk* SdlMixerAudioDevice::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    DropReleasedChunks();
    auto it = m_chunks.find(clip.get());
    if (it != m_chunks.end()) return it->second.chunk;
    if (Mix_Chunk* chunk = ChunkInPlace(clip)) return chunk;

    std::optional<ChunkDecoder::Decoded> taken = m_decoder->Take(*clip);
    ChunkDecoder::Decoded decoded = taken ? std::move(*taken) : ChunkDecoder::Decode(*clip);
    if (!decoded.chunk) {
        // A caught error, which the player shows whatever the game's log switch says: a sound
        // that never plays is otherwise missed. The file is named, as the store names it.
        const std::string from = clip->path().empty() ? "" : " from " + clip->file().string();
        CaughtErrors::Record("audio", Describe(*clip) + from + " " + decoded.error);
        return nullptr;
    }
    ++(decoded.ahead ? m_decodedAhead : m_decodedOnStart);
    m_chunks.emplace(clip.get(), CachedChunk{clip, decoded.chunk});
    return decoded.chunk;
}

// A clip nobody holds any more may have its address taken by a new one, so its chunk goes
// before any lookup by address. Freeing halts any channel still playing it.
void SdlMixerAudioDevice::DropReleasedChunks() {
    for (auto it = m_chunks.begin(); it != m_chunks.end();) {
        if (!it->second.clip.expired()) {
            ++it;
            continue;
        }
        m_mix.Mix_FreeChunk(it->second.chunk);
        it = m_chunks.erase(it);
    }
}

}  // namespace engine
