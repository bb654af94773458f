/*
 * Sleeps each frame up to a due time that advances by one frame length, or restarts from now when
 * that time has already passed.
 */
#include "engine/player/FramePacer.h"

#include <algorithm>
#include <thread>

namespace engine {

void FramePacer::WaitForFrame() {
    const Clock::time_point now = Clock::now();
    if (!m_started || m_due <= now) {
        m_started = true;
        m_due = now + m_frame;
        return;
    }
    std::this_thread::sleep_until(m_due);
    // Advancing from the due time rather than from the wake-up keeps oversleep from adding up.
    m_due += m_frame;
}

FramePacer::Clock::duration FramePacer::TimeToFrame() const {
    if (!m_started) return Clock::duration::zero();
    return std::max(m_due - Clock::now(), Clock::duration::zero());
}

}  // namespace engine
