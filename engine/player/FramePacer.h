#pragma once
#include <chrono>

namespace engine {

// Holds a scripted run's frames to the clock: each frame starts no sooner than one frame time
// after the one before, so game time (stepped by that frame time) passes as fast as the wall
// clock, at the pace a player's frames have. A frame that comes late is not made up for by a
// burst of quick ones: the pace is taken up again from it.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(double frameSeconds)
        : m_frame(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds))) {}

    // Sleeps until the next frame is due; the first call only starts the count.
    void WaitForFrame();
    // How long WaitForFrame would sleep now.
    Clock::duration TimeToFrame() const;

private:
    Clock::duration m_frame;
    Clock::time_point m_due{};
    bool m_started = false;
};

}  // namespace engine
