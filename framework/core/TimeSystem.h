#pragma once
#include <vector>

#include "framework/core/MyAction.h"

namespace Vesk::Basic {

namespace detail {
// Drops the pending callbacks and the set-up, so the next use subscribes to the game
// manager of the engine running then (a fresh engine per test).
void ResetTimeSystem();
}  // namespace detail

// Calls a parameterless callback once, after a delay in frame time, driven by the game
// manager's OnUpdate: nothing counts down while the game manager is paused.
class TimeSystem {
public:
    // Schedules `call` once after `delay` seconds, of unscaled frame time when `unscale` is
    // set, else of scaled frame time. A delay of 0 or less, or a none callback, schedules
    // nothing: 0 does not mean "at once". There is no way to cancel.
    static void AddCallback(float delay, const MyAction<>& call, bool unscale = false);

    // How many callbacks wait (for diagnostics and tests).
    static int PendingCount();

private:
    friend void detail::ResetTimeSystem();

    class TimeObj {
    public:
        TimeObj(MyAction<> action, float delay, bool unscale = false)
            : m_action(std::move(action)), m_delay(delay), m_unscale(unscale) {}
        // Counts one frame off and fires when due; true when the entry is finished.
        bool Caculate();

    private:
        MyAction<> m_action;
        float m_delay;
        bool m_unscale;
    };

    static void SetUp();
    static void IUpdate();

    static bool m_setUp;
    static int m_listCount;
    static std::vector<TimeObj> m_timeObjList;
    // The frame's durations, read once per step: they cannot change within it.
    static float m_stepDelta;
    static float m_stepUnscaledDelta;
};

}  // namespace Vesk::Basic
