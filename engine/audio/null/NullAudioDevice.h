#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

// Plays nothing but keeps time as a sound card would: a voice sounds for its clip's length of
// unscaled time (time scale 0 does not hold it), a looping one until stopped. Headless runs
// and tests use it, reading back the event record and what was prepared.
class NullAudioDevice final : public AudioDevice {
public:
    NullAudioDevice() = default;
    ~NullAudioDevice() override;

    // The resource paths of the clips prepared that still live, in the order they were
    // prepared ("" for a clip made in memory).
    std::vector<std::string> PreparedPaths() const;

protected:
    bool StartVoice(Voice voice, const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) override;
    void StopVoice(Voice voice) override;
    bool VoiceLive(Voice voice) const override;
    void PauseVoice(Voice voice, bool paused) override;
    void SetVoiceGain(Voice, float) override {}
    void PrepareClip(const std::shared_ptr<const AudioClip>& clip) override;

private:
    struct Timing {
        double length = 0;
        bool loop = false;
        double playedBefore = 0;  // seconds played up to the last pause
        double since = 0;         // when it last started or resumed
        bool paused = false;
    };
    std::unordered_map<Voice, Timing> m_timings;
    std::vector<std::weak_ptr<const AudioClip>> m_prepared;
};

}  // namespace engine
