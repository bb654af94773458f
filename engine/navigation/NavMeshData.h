#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/navigation/NavMeshBuild.h"

class dtCrowd;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavMeshAgent;

// One baked navigation mesh with its query and the Detour crowd that moves the agents standing
// on it. Owned by its surface.
class NavMeshData {
public:
    NavMeshData(NavMeshPtr mesh, float maxAgentRadius);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // The nearest point on a polygon whose area is in areaMask within the box of halfExtents
    // round p; 0 when there is none.
    std::uint32_t Nearest(const glm::vec3& p, const glm::vec3& halfExtents, int areaMask, glm::vec3& nearest) const;

    dtNavMeshQuery& query() const { return *m_query; }
    dtCrowd& crowd() const { return *m_crowd; }
    // The crowd's filter slot for an area mask (0, every area, when the slots run out).
    int FilterFor(int areaMask);

    // Puts the agent in the crowd at p (a point on the mesh); false when the crowd cannot take it.
    bool Add(NavMeshAgent& agent, const glm::vec3& p);
    void Remove(NavMeshAgent& agent);
    const std::vector<NavMeshAgent*>& agents() const { return m_agents; }

    // Moves every agent once per frame, whichever of them asks first.
    void StepOnce();

private:
    void MakeCrowd(int capacity);

    NavMeshPtr m_mesh;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> m_query;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> m_crowd;
    float m_maxAgentRadius;
    int m_capacity = 0;
    std::vector<int> m_filterMasks;  // by filter slot
    std::vector<NavMeshAgent*> m_agents;
    long long m_steppedFrame = -1;
};

}  // namespace engine
