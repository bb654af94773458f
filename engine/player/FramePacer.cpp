#include "engine/player/FramePacer.h"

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
    m_due += m_frame;
}

}  // namespace engine
