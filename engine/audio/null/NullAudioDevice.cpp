#include "engine/audio/null/NullAudioDevice.h"

#include "engine/assets/AudioClip.h"

namespace engine {

NullAudioDevice::~NullAudioDevice() { StopAll(); }

bool NullAudioDevice::StartVoice(Voice voice, const std::shared_ptr<const AudioClip>& clip, float, bool loop) {
    Timing t;
    t.length = clip->length();
    t.loop = loop;
    t.since = Now();
    m_timings[voice] = t;
    return true;
}

void NullAudioDevice::StopVoice(Voice voice) { m_timings.erase(voice); }

bool NullAudioDevice::VoiceLive(Voice voice) const {
    auto it = m_timings.find(voice);
    if (it == m_timings.end()) return false;
    const Timing& t = it->second;
    if (t.loop) return true;
    const double played = t.playedBefore + (t.paused ? 0.0 : Now() - t.since);
    return played < t.length;
}

void NullAudioDevice::PauseVoice(Voice voice, bool paused) {
    auto it = m_timings.find(voice);
    if (it == m_timings.end()) return;
    Timing& t = it->second;
    if (paused)
        t.playedBefore += Now() - t.since;
    else
        t.since = Now();
    t.paused = paused;
}

}  // namespace engine
