/*
 * Keeps one baked mesh together with the query that searches it and the crowd that moves the
 * agents on it. An agent gets its crowd index in Add and loses it in Remove, while StepOnce
 * advances the whole crowd. Area masks are remembered by filter slot, so a crowd rebuilt at a
 * larger size gets the same filters under the same numbers.
 */
#include "engine/navigation/NavMeshData.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/navigation/NavMeshAgent.h"

namespace engine {
namespace {

// Nodes for one path search: a long way round a large maze fits.
constexpr int kSearchNodes = 32768;
constexpr int kFirstCrowdCapacity = 64;

}  // namespace

// The crowd and the query point into the mesh; declared after it, they are destroyed before it.
NavMeshData::NavMeshData(NavMeshPtr mesh, float maxAgentRadius)
    : m_mesh(std::move(mesh)),
      m_query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery),
      m_crowd(nullptr, dtFreeCrowd),
      m_maxAgentRadius(std::max(maxAgentRadius, 0.1f)) {
    m_query->init(m_mesh.get(), kSearchNodes);
    // Slot 0 is the mask -1, whose low 16 bits are all set. It must be in the list before
    // MakeCrowd copies the masks.
    m_filterMasks.push_back(-1);
    MakeCrowd(kFirstCrowdCapacity);
}

NavMeshData::~NavMeshData() {
    // Iterates over a copy, because Remove erases from m_agents.
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(m_agents)) a->LeaveMesh();
}

void NavMeshData::MakeCrowd(int capacity) {
    m_crowd.reset(dtAllocCrowd());
    m_crowd->init(capacity, m_maxAgentRadius, m_mesh.get());
    m_capacity = capacity;
    for (std::size_t i = 0; i < m_filterMasks.size(); ++i)
        m_crowd->getEditableFilter(static_cast<int>(i))->setIncludeFlags(static_cast<unsigned short>(m_filterMasks[i] & 0xffff));
}

int NavMeshData::FilterFor(int areaMask) {
    for (std::size_t i = 0; i < m_filterMasks.size(); ++i)
        if (m_filterMasks[i] == areaMask) return static_cast<int>(i);
    // With the slots full the mask is not stored, and slot 0 stands in for it.
    if (m_filterMasks.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
    m_filterMasks.push_back(areaMask);
    const int slot = static_cast<int>(m_filterMasks.size()) - 1;
    m_crowd->getEditableFilter(slot)->setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    return slot;
}

std::uint32_t NavMeshData::Nearest(const glm::vec3& p, const glm::vec3& halfExtents, int areaMask, glm::vec3& nearest) const {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    dtPolyRef ref = 0;
    float out[3];
    // Detour can report success with a zero reference when the box holds no polygon, so both are
    // tested. `nearest` is then left untouched.
    if (dtStatusFailed(m_query->findNearestPoly(&p.x, &halfExtents.x, &filter, &ref, out)) || !ref) return 0;
    nearest = glm::vec3(out[0], out[1], out[2]);
    return ref;
}

bool NavMeshData::Add(NavMeshAgent& agent, const glm::vec3& p) {
    if (static_cast<int>(m_agents.size()) >= m_capacity) {
        // A bigger crowd, with everyone put back where they stand and sent on again.
        std::vector<NavMeshAgent*> moved(m_agents);
        // Agents leave while the old crowd still exists, since their indices belong to it. The
        // 65th agent grows the crowd from 64 to 128.
        for (NavMeshAgent* a : moved) a->LeaveCrowd();
        m_agents.clear();
        MakeCrowd(m_capacity * 2);
        for (NavMeshAgent* a : moved) a->JoinCrowd(*this);
    }
    const dtCrowdAgentParams params = agent.CrowdParams(*this);
    const int index = m_crowd->addAgent(&p.x, &params);
    if (index < 0) return false;
    agent.m_crowdIndex = index;
    m_agents.push_back(&agent);
    return true;
}

void NavMeshData::Remove(NavMeshAgent& agent) {
    auto it = std::find(m_agents.begin(), m_agents.end(), &agent);
    // An agent that is not listed is ignored, so removing twice does nothing.
    if (it == m_agents.end()) return;
    m_crowd->removeAgent(agent.m_crowdIndex);
    m_agents.erase(it);
    agent.m_crowdIndex = -1;
}

void NavMeshData::StepOnce() {
    const long long frame = Time::frameCount();
    if (frame == m_steppedFrame) return;
    // Marked before any agent is called, so a nested call in the same frame returns at once.
    m_steppedFrame = frame;
    const float dt = Time::deltaTime();
    // A copy: an agent that was moved by hand leaves the crowd and joins it again where it is.
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(m_agents)) a->BeforeStep(*this);
    // Game time standing still moves nobody.
    if (dt > 0.0f) m_crowd->update(dt, nullptr);
    // Runs even when dt is 0, on a fresh copy because BeforeStep may have changed the list.
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(m_agents)) a->AfterStep(*this, dt);
}

}  // namespace engine
