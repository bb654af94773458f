#include "engine/audio/AudioDevice.h"

#include <utility>

#include "engine/assets/AudioClip.h"
#include "engine/audio/null/NullAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

std::unique_ptr<AudioDevice>& CurrentSlot() {
    static std::unique_ptr<AudioDevice> device;
    return device;
}

// Shared by all devices, so a voice kept from a replaced device does not match one the new device
// starts. A start the backend refuses still uses up its number.
std::uint64_t g_lastVoice = 0;

// Wherever the audio layer is linked, a clip the store reads is prepared on the current device
// (made, a null one, if there is none yet) as soon as it is read.
[[maybe_unused]] const bool g_preparesClips = [] {
    AudioClip::SetOnRead([](const std::shared_ptr<const AudioClip>& clip) { AudioDevice::Current().Prepare(clip); });
    return true;
}();

// NaN counts as silence rather than spreading into the mixer.
float Clamp01(float v) {
    // Comparisons with NaN are false, so the negated test catches it; with `v <= 0` NaN would
    // reach the next line and come out as 1, full volume.
    if (!(v > 0)) return 0;
    return v < 1 ? v : 1;
}

}  // namespace

// The reference lasts only until the next Set. After Set(nullptr), the next call here seats a
// silent device again.
AudioDevice& AudioDevice::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<NullAudioDevice>();
    return *slot;
}

void AudioDevice::Set(std::unique_ptr<AudioDevice> device) {
    // The old device goes before the new one is seated: a mixer backend must close before
    // another can open.
    CurrentSlot().reset();
    CurrentSlot() = std::move(device);
}

double AudioDevice::Now() { return Engine::Exists() ? Time::unscaledTime() : 0.0; }

Voice AudioDevice::Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    if (!clip) return Voice::None;
    const Voice voice{++g_lastVoice};
    VoiceState state{Clamp01(volume), false};
    // The voice enters the table only once the backend has accepted it.
    if (!StartVoice(voice, clip, Gain(state), loop)) return Voice::None;
    m_voices.emplace(voice, state);
    return voice;
}

void AudioDevice::Stop(Voice voice) {
    auto it = m_voices.find(voice);
    if (it == m_voices.end()) return;
    StopVoice(voice);
    m_voices.erase(it);
}

const AudioDevice::VoiceState* AudioDevice::Find(Voice voice) const {
    auto it = m_voices.find(voice);
    // An ended voice counts as gone even before Update has erased it.
    if (it == m_voices.end() || !VoiceLive(voice)) return nullptr;
    return &it->second;
}

bool AudioDevice::IsLive(Voice voice) const { return Find(voice) != nullptr; }

bool AudioDevice::IsSounding(Voice voice) const {
    const VoiceState* state = Find(voice);
    return state && !state->paused;
}

bool AudioDevice::IsPaused(Voice voice) const {
    const VoiceState* state = Find(voice);
    return state && state->paused;
}

void AudioDevice::SetPaused(Voice voice, bool paused) {
    auto it = m_voices.find(voice);
    if (it == m_voices.end() || it->second.paused == paused || !VoiceLive(voice)) return;
    it->second.paused = paused;
    PauseVoice(voice, paused);
}

void AudioDevice::SetVolume(Voice voice, float volume) {
    auto it = m_voices.find(voice);
    if (it == m_voices.end()) return;
    const float clamped = Clamp01(volume);
    // Compared after clamping: at volume 1, a request for 3 changes nothing and the backend is not
    // called.
    if (it->second.volume == clamped) return;
    it->second.volume = clamped;
    SetVoiceGain(voice, Gain(it->second));
}

float AudioDevice::Volume(Voice voice) const {
    const VoiceState* state = Find(voice);
    return state ? state->volume : 0.0f;
}

float AudioDevice::HeardVolume(Voice voice) const {
    const VoiceState* state = Find(voice);
    return state ? Gain(*state) : 0.0f;
}

void AudioDevice::SetListening(bool on) {
    if (m_listening == on) return;
    m_listening = on;
    // Paused voices get their new gain too, so they resume at the right level.
    for (const auto& [voice, state] : m_voices) SetVoiceGain(voice, Gain(state));
}

void AudioDevice::Prepare(const std::shared_ptr<const AudioClip>& clip) {
    if (clip) PrepareClip(clip);
}

void AudioDevice::Update() {
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        if (VoiceLive(it->first)) {
            ++it;
            continue;
        }
        StopVoice(it->first);  // lets the backend drop what it kept for the voice
        // erase returns the next entry, so the loop steps forward itself only past live voices.
        it = m_voices.erase(it);
    }
    Tidy();
}

void AudioDevice::StopAll() {
    for (const auto& entry : m_voices) StopVoice(entry.first);
    m_voices.clear();
}

void AudioDevice::Record(AudioEvent::Kind kind, std::string objectPath, std::string clipPath) {
    m_events.push_back(AudioEvent{kind, std::move(objectPath), std::move(clipPath), Now()});
}

}  // namespace engine
