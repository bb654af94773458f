/*
 * Gathers changed frames into one flag and spends it on a single trim before a long enough sleep.
 */
#include "engine/player/IdleHeapTrim.h"

#include <utility>

#include "engine/player/Heap.h"

namespace engine {

IdleHeapTrim::IdleHeapTrim(Clock::duration interval, std::function<void()> trim)
    : m_interval(interval), m_trim(trim ? std::move(trim) : [] { TrimHeap(); }) {}

void IdleHeapTrim::BeforeSleep(Clock::duration sleep) {
    // Returning early leaves m_changed set, so the trim is put off to a later sleep, not lost.
    if (!m_changed || sleep < kLeastSleep) return;
    const Clock::time_point now = Clock::now();
    if (now - m_last < m_interval) return;
    m_last = now;
    m_changed = false;
    m_trim();
}

}  // namespace engine
