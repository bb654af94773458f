#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/navigation/NavMeshBuild.h"

namespace engine {

class NavMeshData;

// Bakes a navigation mesh from the static colliders under its object (active objects, enabled
// colliders that are not triggers, on a layer of layerMask; character controllers move and are
// left out) for an agent of the given size. It bakes when it wakes (buildOnAwake) and whenever
// BuildNavMesh is called, at run time too: the agents standing on the old mesh stand on the new
// one at their next frame and go on to their destinations. While the surface is disabled its
// mesh is out of every query and its agents stand on nothing.
class NavMeshSurface : public Component {
public:
    NavMeshSurface();
    ~NavMeshSurface() override;

    // Bakes afresh. Without geometry, or when nothing walkable comes out, it logs an error
    // naming the object and why, keeps no mesh, and returns false.
    bool BuildNavMesh();
    // BuildNavMesh over frames: StartBake gathers the triangles and sets the bake up, each
    // ContinueBake works on it until `until` and, once it is done, takes the mesh as
    // BuildNavMesh does and returns true. The old mesh serves until then.
    void StartBake();
    bool ContinueBake(NavMeshBake::Clock::time_point until);
    bool baking() const { return m_bake != nullptr; }
    // For geometry that is still being made: the surface does not bake when it wakes, and
    // agents wait for it without saying they stand on nothing, until StartBake's bake is done.
    void DeferBake() {
        buildOnAwake = false;
        m_deferred = true;
    }
    // Whether an enabled surface has a bake deferred or under way.
    static bool AnyBakePending();
    // The share of the bake under way that is done, 0 to 1 (1 with none under way).
    double bakeProgress() const { return m_bake ? m_bake->progress() : 1.0; }
    void RemoveData();
    bool hasNavMesh() const { return m_data != nullptr; }

    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;
    float voxelSize = 0.0f;  // 0: half the agent radius
    int tileSize = 64;
    float minRegionArea = 2.0f;
    int layerMask = -1;
    bool buildOnAwake = true;

    // The mesh of an enabled surface with a polygon (of an area in areaMask) nearest to p within
    // the box of halfExtents round it, and that point; none when no surface has one.
    static NavMeshData* NearestData(const glm::vec3& p, const glm::vec3& halfExtents, int areaMask, glm::vec3& point);

    static void RegisterKind();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<NavMeshData> m_data;
    std::unique_ptr<NavMeshBake> m_bake;
    bool m_bakeHasTriangles = false;
    bool m_deferred = false;
};

}  // namespace engine
