#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;

// An audio player on an object ("AudioSource"): one main clip, started with Play, plus any
// number of overlapping one-shots. Playback is 2-D; spatialBlend is kept for documents and
// game code but does not change what is heard. Sounds go to the current AudioDevice.
//
// - Play and PlayOneShot need the component live (enabled, object active); on a disabled one
//   they log an error and play nothing, since nothing would ever stop that sound.
// - Stop, disabling and destroying end the main clip and every one-shot, each ending recorded.
// - Pause holds the main clip only; one-shots go on.
// - Volume and mute apply to the main clip and the one-shots alike, at once and every frame.
//   Loop applies from the next Play.
class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    // Another clip than the one playing stops it.
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return m_volume; }
    // Clamped to 0..1; NaN is an error (std::invalid_argument).
    void SetVolume(float volume);
    bool loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    float spatialBlend() const { return m_spatialBlend; }
    // Clamped to 0..1; NaN is an error (std::invalid_argument).
    void SetSpatialBlend(float blend);
    bool playOnAwake() const { return m_playOnAwake; }
    // Plays the clip whenever the component becomes live.
    void SetPlayOnAwake(bool on) { m_playOnAwake = on; }
    bool mute() const { return m_mute; }
    void SetMute(bool mute);

    // Starts the clip from its beginning, cutting it if it was playing or paused.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `clip` over whatever this player already plays, at volume times volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

    // The main clip is sounding (paused is not; one-shots don't count).
    bool isPlaying() const;
    bool isPaused() const;
    // Some one-shot of this very clip is still sounding.
    bool IsPlayingOneShot(const AudioClip& clip) const;
    // The main clip or a one-shot whose resource path is `clipPath` is sounding.
    bool IsPlayingClip(std::string_view clipPath) const;

    // The main clip's voice on the current device (Voice::None when it has not played).
    Voice voice() const { return m_voice; }

    // Drops ended voices and brings the voices' volume in line with the fields. AudioSystem
    // calls it every frame for every live player.
    void SyncVoices();
    // The live players, in the order they became live.
    static const std::vector<AudioSource*>& Live();

    // Registers the kind with the type registry (done once at start-up; again replaces it).
    static void RegisterKind();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct OneShot {
        Voice voice = Voice::None;
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1;
    };

    bool RequireLive(const char* what) const;
    float Level(float volumeScale) const;
    void StopVoice(Voice& voice, const AudioClip* clip);
    void StopEverything();
    void ApplyVolume();
    void Leave();

    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1;
    bool m_loop = false;
    float m_spatialBlend = 0;
    bool m_playOnAwake = false;
    bool m_mute = false;

    Voice m_voice = Voice::None;
    std::vector<OneShot> m_oneShots;
    bool m_listed = false;
};

}  // namespace engine
