#include "framework/core/TimeSystem.h"

#include "engine/core/Time.h"
#include "framework/core/GameManager.h"

namespace Vesk::Basic {

bool TimeSystem::m_setUp = false;
int TimeSystem::m_listCount = 8;
std::vector<std::unique_ptr<TimeSystem::TimeObj>> TimeSystem::m_timeObjList;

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
    m_timeObjList.push_back(std::make_unique<TimeObj>(call, delay, unscale));
}

int TimeSystem::PendingCount() { return static_cast<int>(m_timeObjList.size()); }

void TimeSystem::IUpdate() {
    if (m_timeObjList.empty()) return;
    // Backwards, so removing an entry leaves the indexes still to visit valid; entries added
    // meanwhile lie beyond the start and wait for the next step.
    for (std::size_t i = m_timeObjList.size(); i-- > 0;) {
        TimeObj* entry = m_timeObjList[i].get();
        if (entry->Caculate()) m_timeObjList.erase(m_timeObjList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool TimeSystem::TimeObj::Caculate() {
    m_delay -= m_unscale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    if (m_delay > 0.0f) return false;
    // A callback that throws leaves the entry in place with its delay used up, so it fires
    // again on the next step.
    if (m_action) m_action.Invoke();
    m_action = nullptr;
    return true;
}

namespace detail {
void ResetTimeSystem() {
    TimeSystem::m_timeObjList.clear();
    TimeSystem::m_setUp = false;
}
}  // namespace detail

}  // namespace Vesk::Basic
