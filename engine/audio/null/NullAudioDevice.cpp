/*
 * Simulates playback with a clock. Starting a voice stores its clip's length and the start time,
 * and VoiceLive works out from these, whenever asked, whether it has run out. Pausing banks the
 * time played so far and resuming starts a new stretch, so the pause itself is not counted.
 */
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

// Nothing to decode; the record is for tests. Paths are read when asked for, as the store
// files a clip under its path only after reading it.
void NullAudioDevice::PrepareClip(const std::shared_ptr<const AudioClip>& clip) {
    std::erase_if(m_prepared, [](const auto& prepared) { return prepared.expired(); });
    m_prepared.push_back(clip);
}

std::vector<std::string> NullAudioDevice::PreparedPaths() const {
    std::vector<std::string> paths;
    for (const auto& prepared : m_prepared)
        if (const auto clip = prepared.lock()) paths.push_back(clip->path());
    return paths;
}

void NullAudioDevice::StopVoice(Voice voice) { m_timings.erase(voice); }

bool NullAudioDevice::VoiceLive(Voice voice) const {
    auto it = m_timings.find(voice);
    if (it == m_timings.end()) return false;
    const Timing& t = it->second;
    if (t.loop) return true;
    // With length 3, 1 second banked before a pause and 1.5 since resuming make 2.5, still live;
    // at exactly 3 the voice has ended.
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
