#pragma once
#include <chrono>
#include <functional>

namespace engine {

// Gives the free pages inside the heap back to the system while the frame loop waits anyway.
// The allocator returns memory by itself only from the heap's top; what screens, text lines and
// scenes free below it stays resident until trimmed. A trim walks the free blocks (a fraction of
// a millisecond here), so it is done only after frames that changed the screen (an unchanging
// one frees nothing), at most once per interval, and only where the loop is about to sleep for
// longer than a trim takes: no frame waits for it.
class IdleHeapTrim {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{2000};
    static constexpr std::chrono::milliseconds kLeastSleep{4};

    // `trim` gives the pages back: TrimHeap unless a test watches.
    explicit IdleHeapTrim(Clock::duration interval = kInterval, std::function<void()> trim = nullptr);

    // After every frame.
    void Frame(bool changed) { m_changed = m_changed || changed; }
    // Just before the loop sleeps for `sleep`.
    void BeforeSleep(Clock::duration sleep);

private:
    Clock::duration m_interval;
    std::function<void()> m_trim;
    Clock::time_point m_last = Clock::now();
    bool m_changed = false;
};

}  // namespace engine
