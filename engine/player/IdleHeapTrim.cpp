/*
 * Trims the heap ahead of a long enough sleep, if a changed frame was reported since the last trim
 * and the interval has passed.
 */
#include "engine/player/IdleHeapTrim.h"

#include <malloc.h>

#include <utility>

namespace engine {

IdleHeapTrim::IdleHeapTrim(Clock::duration interval, std::function<void()> trim)
    : m_interval(interval), m_trim(trim ? std::move(trim) : [] { malloc_trim(0); }) {}

void IdleHeapTrim::BeforeSleep(Clock::duration sleep) {
    if (!m_changed || sleep < kLeastSleep) return;
    const Clock::time_point now = Clock::now();
    if (now - m_last < m_interval) return;
    // A call turned down above leaves m_changed set, so the trim is only put off to a later sleep.
    m_last = now;
    m_changed = false;
    m_trim();
}

}  // namespace engine
