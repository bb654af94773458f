#include "framework/core/TimeSystem.h"

#include "engine/core/Time.h"
#include "framework/core/GameManager.h"

namespace Vesk::Basic {

bool TimeSystem::m_setUp = false;
int TimeSystem::m_listCount = 8;
std::vector<TimeSystem::TimeObj> TimeSystem::m_timeObjList;
float TimeSystem::m_stepDelta = 0.0f;
float TimeSystem::m_stepUnscaledDelta = 0.0f;

void TimeSystem::SetUp() {
    if (m_setUp) return;
    m_listCount = 8;
    m_timeObjList.clear();
    m_timeObjList.reserve(static_cast<std::size_t>(m_listCount));
    GameManager::Instance()->OnUpdate.Add(MyAction<>(&TimeSystem::IUpdate));
    m_setUp = true;
}

void TimeSystem::AddCallback(float delay, const MyAction<>& call, bool unscale) {
    SetUp();
    if (delay <= 0.0f || call.IsNone()) return;
    m_timeObjList.emplace_back(call, delay, unscale);
}

int TimeSystem::PendingCount() { return static_cast<int>(m_timeObjList.size()); }

void TimeSystem::IUpdate() {
    if (m_timeObjList.empty()) return;
    m_stepDelta = engine::Time::deltaTime();
    m_stepUnscaledDelta = engine::Time::unscaledDeltaTime();
    // Backwards, so removing an entry leaves the indexes still to visit valid; entries added
    // meanwhile lie beyond the start and wait for the next step.
    for (std::size_t i = m_timeObjList.size(); i-- > 0;) {
        if (m_timeObjList[i].Caculate()) m_timeObjList.erase(m_timeObjList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool TimeSystem::TimeObj::Caculate() {
    m_delay -= m_unscale ? m_stepUnscaledDelta : m_stepDelta;
    if (m_delay > 0.0f) return false;
    // Called through a copy: the callback may add entries and so move the list with this
    // entry in it. The entry is removed once it returns, which spends it; one that throws
    // stays with its delay used up and fires again on the next step.
    const MyAction<> action = m_action;
    action.Invoke();
    return true;
}

namespace detail {
void ResetTimeSystem() {
    TimeSystem::m_timeObjList.clear();
    TimeSystem::m_setUp = false;
}
}  // namespace detail

}  // namespace Vesk::Basic
