#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioClip;

// One sounding of a clip on a device. Numbers are never reused in the process, so a voice kept
// past a change of device simply names nothing on the new one.
enum class Voice : std::uint64_t { None = 0 };

// What the audio players asked for, as the script runner and tests read it back.
struct AudioEvent {
    enum class Kind { Play, OneShot, Stop };
    Kind kind = Kind::Play;
    std::string objectPath;  // of the player's object, "Canvas/Panel/Button"
    std::string clipPath;    // resource path of the clip; "" for a clip made in memory
    double time = 0;         // unscaled engine time

    bool operator==(const AudioEvent&) const = default;
};

// Where sound goes. The base keeps what every backend shares (voice numbers, volumes, the
// listener gate, pausing, the event record) and a backend only makes noise, so the silent
// device and the real one cannot drift apart in what they report.
//
// Heard volume: a voice is heard at its own volume while the device is listening, and at 0
// otherwise; it still runs and keeps time, so switching listening on mid-clip picks it up
// where it is. A new device is not listening until told (AudioSystem tells it every frame).
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The process-wide device; a silent one until another is set.
    static AudioDevice& Current();
    // Replaces the current device (the old one goes, with its voices); none brings back a
    // fresh silent device.
    static void Set(std::unique_ptr<AudioDevice> device);

    // Starts the clip from its beginning. Volume is clamped to 0..1. Voice::None when the
    // backend cannot play it (it logs why).
    Voice Start(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop);
    // Ends the voice at once; an ended or unknown voice is left alone.
    void Stop(Voice voice);
    // Started and not ended, paused or not.
    bool IsLive(Voice voice) const;
    // Live and not paused.
    bool IsSounding(Voice voice) const;
    bool IsPaused(Voice voice) const;
    // Holds the voice where it is (its time stands still) or lets it go on.
    void SetPaused(Voice voice, bool paused);
    void SetVolume(Voice voice, float volume);
    float Volume(Voice voice) const;
    // What the voice sounds at now: its volume while listening, 0 otherwise (and for a voice
    // that is not live).
    float HeardVolume(Voice voice) const;

    bool listening() const { return m_listening; }
    void SetListening(bool on);

    // Makes the clip ready to start without a pause for decoding: a backend decodes it ahead,
    // off the main thread where it can. A clip started before it is ready is decoded at once,
    // as one never prepared is. The resources store prepares every clip it reads.
    void Prepare(const std::shared_ptr<const AudioClip>& clip);

    // Forgets the voices that have ended; called once a frame.
    void Update();

    void Record(AudioEvent::Kind kind, std::string objectPath, std::string clipPath);
    const std::vector<AudioEvent>& events() const { return m_events; }
    void clearEvents() { m_events.clear(); }

protected:
    AudioDevice() = default;

    // Unscaled engine time, or 0 while no engine runs.
    static double Now();

    // `gain` is the heard volume. False when the clip cannot be played (already logged).
    virtual bool StartVoice(Voice voice, const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) = 0;
    virtual void StopVoice(Voice voice) = 0;
    // Not yet ended, paused or not.
    virtual bool VoiceLive(Voice voice) const = 0;
    virtual void PauseVoice(Voice voice, bool paused) = 0;
    virtual void SetVoiceGain(Voice voice, float gain) = 0;
    // A backend with nothing to decode ahead leaves it.
    virtual void PrepareClip(const std::shared_ptr<const AudioClip>& /*clip*/) {}
    // Once a frame, after the ended voices are forgotten: lets go of what the backend no
    // longer needs.
    virtual void Tidy() {}

    // Ends every voice; a backend calls it first thing in its destructor, while it can still
    // stop its own voices.
    void StopAll();

private:
    // It plays through another device's backend calls, keeping the voices itself.
    friend class OnDemandAudioDevice;

    struct VoiceState {
        float volume = 1;
        bool paused = false;
    };
    const VoiceState* Find(Voice voice) const;
    float Gain(const VoiceState& state) const { return m_listening ? state.volume : 0.0f; }

    std::unordered_map<Voice, VoiceState> m_voices;
    bool m_listening = false;
    std::vector<AudioEvent> m_events;
};

}  // namespace engine
