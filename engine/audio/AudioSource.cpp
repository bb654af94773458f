/*
 * Turns requests from game code into voices on the current AudioDevice, and keeps the numbers of
 * the voices it started. The device is looked up afresh in each call, so voices from a replaced
 * device simply read as ended. Enabling puts a player on the shared live list, from which
 * SyncVoices is run each frame; disabling silences it and takes it off. Explicit endings go
 * through StopVoice, which puts them on the event record, while a restart in Play and the
 * destructor stop voices directly and record nothing.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/assets/AssetField.h"
#include "engine/assets/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

// Registered when the program starts, so documents find the kind by name.
[[maybe_unused]] const bool g_registered = (AudioSource::RegisterKind(), true);

// Built on first use, so it does not depend on the order of static initialisation. The pointers
// are not owned; Leave removes a player before its memory goes.
std::vector<AudioSource*>& LiveList() {
    static std::vector<AudioSource*> live;
    return live;
}

// NaN is rejected first because each comparison with it is false, so the clamp would not bring it
// into range. Other values are pulled in: 1.5 becomes 1 and -0.2 becomes 0.
float Unit(float value, const char* field) {
    if (std::isnan(value)) throw std::invalid_argument(std::string("AudioSource ") + field + " must be a number, not NaN");
    return std::clamp(value, 0.0f, 1.0f);
}

// The fallback is static because a reference is returned, which must outlive the call.
const std::string& PathOf(const AudioClip* clip) {
    static const std::string none;
    return clip ? clip->path() : none;
}

}  // namespace

void AudioSource::RegisterKind() {
    FieldMeta unitRange;
    unitRange.hasRange = true;
    unitRange.min = 0;
    unitRange.max = 1;
    TypeRegistry::Instance()
        .Register<AudioSource>("AudioSource")
        .Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume, unitRange)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::SetSpatialBlend, unitRange)
        .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::SetPlayOnAwake)
        .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

const std::vector<AudioSource*>& AudioSource::Live() { return LiveList(); }

AudioSource::~AudioSource() {
    Leave();
    // Normally OnDisable has stopped everything; a player torn down without its lifecycle
    // must not leave sounds behind with nobody to stop them.
    if (m_voice == Voice::None && m_oneShots.empty()) return;
    // Goes to the device rather than through StopVoice, which would need gameObject() for the
    // event's path.
    AudioDevice& device = AudioDevice::Current();
    device.Stop(m_voice);
    for (const OneShot& shot : m_oneShots) device.Stop(shot.voice);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == m_clip) return;
    // Stopped before the assignment, so that the Stop event carries the path of the old clip.
    // One-shots play on.
    StopVoice(m_voice, m_clip.get());
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    m_volume = Unit(volume, "volume");
    ApplyVolume();
}

void AudioSource::SetSpatialBlend(float blend) { m_spatialBlend = Unit(blend, "spatialBlend"); }

void AudioSource::SetMute(bool mute) {
    m_mute = mute;
    ApplyVolume();
}

void AudioSource::Play() {
    if (!RequireLive("Play")) return;
    if (!m_clip) {
        Log::Error("AudioSource on \"" + gameObject().Path() + "\": Play with no clip");
        return;
    }
    AudioDevice& device = AudioDevice::Current();
    // A restart, not an ending: no Stop goes on the record.
    device.Stop(m_voice);
    // A failed start leaves m_voice at None and records nothing. A muted player still starts its
    // voice, at volume 0, so unmuting later is heard mid-clip.
    m_voice = device.Start(m_clip, Level(1), m_loop);
    if (m_voice != Voice::None) device.Record(AudioEvent::Kind::Play, gameObject().Path(), m_clip->path());
}

void AudioSource::Stop() { StopEverything(); }

void AudioSource::Pause() { AudioDevice::Current().SetPaused(m_voice, true); }

void AudioSource::UnPause() { AudioDevice::Current().SetPaused(m_voice, false); }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    // Checked before RequireLive, so NaN throws even on a disabled player.
    if (std::isnan(volumeScale)) throw std::invalid_argument("AudioSource PlayOneShot volumeScale must be a number, not NaN");
    if (!RequireLive("PlayOneShot")) return;
    if (!clip) {
        Log::Error("AudioSource on \"" + gameObject().Path() + "\": PlayOneShot with no clip");
        return;
    }
    AudioDevice& device = AudioDevice::Current();
    // Ended one-shots go here too, so a player fired every frame stays small without a system.
    std::erase_if(m_oneShots, [&](const OneShot& shot) { return !device.IsLive(shot.voice); });
    const Voice voice = device.Start(clip, Level(volumeScale), false);
    if (voice == Voice::None) return;
    // Recorded before the push below, which moves the clip away.
    device.Record(AudioEvent::Kind::OneShot, gameObject().Path(), clip->path());
    m_oneShots.push_back(OneShot{voice, std::move(clip), volumeScale});
}

bool AudioSource::isPlaying() const { return AudioDevice::Current().IsSounding(m_voice); }

bool AudioSource::isPaused() const { return AudioDevice::Current().IsPaused(m_voice); }

bool AudioSource::IsPlayingOneShot(const AudioClip& clip) const {
    const AudioDevice& device = AudioDevice::Current();
    return std::any_of(m_oneShots.begin(), m_oneShots.end(), [&](const OneShot& shot) {
        // Compares the clip object itself, not its path: two clips loaded from one path count as
        // different here, unlike in IsPlayingClip.
        return shot.clip.get() == &clip && device.IsSounding(shot.voice);
    });
}

bool AudioSource::IsPlayingClip(std::string_view clipPath) const {
    if (m_clip && m_clip->path() == clipPath && isPlaying()) return true;
    const AudioDevice& device = AudioDevice::Current();
    return std::any_of(m_oneShots.begin(), m_oneShots.end(), [&](const OneShot& shot) {
        // The clip is never null here, as PlayOneShot turns null away before storing anything.
        return shot.clip->path() == clipPath && device.IsSounding(shot.voice);
    });
}

void AudioSource::SyncVoices() {
    AudioDevice& device = AudioDevice::Current();
    // A paused voice is still live, so it keeps its number and can be resumed; one that ran out is
    // forgotten.
    if (!device.IsLive(m_voice)) m_voice = Voice::None;
    std::erase_if(m_oneShots, [&](const OneShot& shot) { return !device.IsLive(shot.voice); });
    ApplyVolume();
}

void AudioSource::OnEnable() {
    LiveList().push_back(this);
    m_listed = true;
    // The clip is tested here so that a player without one stays quiet instead of logging Play's
    // error.
    if (m_playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() {
    StopEverything();
    Leave();
}

bool AudioSource::RequireLive(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Error("AudioSource on \"" + gameObject().Path() + "\": " + what +
               " while disabled or inactive; nothing played");
    return false;
}

// Not clamped here, as the device does that: volume 0.5 with scale 3 gives 1.5, which starts at 1,
// while scale 0.5 gives 0.25.
float AudioSource::Level(float volumeScale) const { return m_mute ? 0.0f : m_volume * volumeScale; }

void AudioSource::StopVoice(Voice& voice, const AudioClip* clip) {
    AudioDevice& device = AudioDevice::Current();
    // Must come before the device's Stop, after which the voice is no longer live. A clip that ran
    // out by itself therefore gets no Stop event, but a paused one does.
    if (device.IsLive(voice)) device.Record(AudioEvent::Kind::Stop, gameObject().Path(), PathOf(clip));
    device.Stop(voice);
    voice = Voice::None;
}

void AudioSource::StopEverything() {
    StopVoice(m_voice, m_clip.get());
    for (OneShot& shot : m_oneShots) StopVoice(shot.voice, shot.clip.get());
    m_oneShots.clear();
}

void AudioSource::ApplyVolume() {
    AudioDevice& device = AudioDevice::Current();
    device.SetVolume(m_voice, Level(1));
    // Each one-shot keeps its own scale, so a change of volume or mute does not flatten their
    // relative loudness.
    for (const OneShot& shot : m_oneShots) device.SetVolume(shot.voice, Level(shot.volumeScale));
}

void AudioSource::Leave() {
    // Makes a second call harmless, as when the destructor follows OnDisable.
    if (!m_listed) return;
    std::erase(LiveList(), this);
    m_listed = false;
}

}  // namespace engine
