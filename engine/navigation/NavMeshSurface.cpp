/*
 * Bakes the collider triangles under an object into a navigation mesh, and finds which surface's
 * mesh lies nearest to a point. StartBake gathers the triangles, ContinueBake advances the bake
 * and swaps the finished mesh in, and BuildNavMesh runs the two to the end in one call. Enabled
 * surfaces stand in one shared list that NearestData and AnyBakePending walk, so a disabled
 * surface drops out of both while keeping its mesh.
 */
#include "engine/navigation/NavMeshSurface.h"

#include <algorithm>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {

// The list holds plain pointers and owns nothing, so a surface has to leave it before it is
// destroyed; the destructor sees to that through OnDisable.
std::vector<NavMeshSurface*>& Live() {
    static std::vector<NavMeshSurface*> surfaces;
    return surfaces;
}

}  // namespace

NavMeshSurface::NavMeshSurface() = default;

NavMeshSurface::~NavMeshSurface() { OnDisable(); }

void NavMeshSurface::Awake() {
    if (buildOnAwake) BuildNavMesh();
}

void NavMeshSurface::OnEnable() {
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}

void NavMeshSurface::OnDisable() {
    Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end());
    if (!m_data) return;
    // Walks a copy of the list, so the loop stays valid if an agent that leaves is taken out of
    // the original.
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(m_data->agents())) a->LeaveMesh();
}

void NavMeshSurface::RemoveData() { m_data.reset(); }

bool NavMeshSurface::BuildNavMesh() {
    StartBake();
    // With no tile left to take, this thread waits for the helpers' last tiles.
    while (!ContinueBake(NavMeshBake::Clock::time_point::max())) std::this_thread::yield();
    return hasNavMesh();
}

void NavMeshSurface::StartBake() {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    for (Collider* c : gameObject().GetComponentsInChildren<Collider>()) {
        if (!c->enabled() || c->isTrigger() || dynamic_cast<CharacterController*>(c)) continue;
        // Bit n of the mask admits layer n: a mask of 5 passes layers 0 and 2, and -1 has every
        // bit set.
        if (!(static_cast<unsigned>(layerMask) & (1u << c->gameObject().layer()))) continue;
        c->AppendTriangles(vertices, indices);
    }
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentSlope = agentSlope;
    s.voxelSize = voxelSize;
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    m_deferred = false;
    // Has to be read before the indices are moved into the bake below.
    m_bakeHasTriangles = !indices.empty();
    // Destroys a bake still under way before the next is constructed; assignment alone would have
    // both alive at once.
    m_bake.reset();
    m_bake = std::make_unique<NavMeshBake>(std::move(vertices), std::move(indices), s);
}

bool NavMeshSurface::ContinueBake(NavMeshBake::Clock::time_point until) {
    // With no bake under way there is nothing to wait for, so a polling loop ends.
    if (!m_bake) return true;
    if (!m_bake->Step(until)) return false;
    std::string error;
    NavMeshPtr mesh = m_bake->Finish(error);
    m_bake.reset();
    // The old mesh goes first: its agents step off it and stand on the new one next frame.
    m_data.reset();
    if (!mesh) {
        Log::Error("NavMeshSurface.BuildNavMesh: " + gameObject().Path() + ": " +
                   (m_bakeHasTriangles ? error : std::string("no collider under it to bake from")) +
                   "; it has no navigation mesh");
        return true;
    }
    m_data = std::make_unique<NavMeshData>(std::move(mesh), agentRadius * 2.0f);
    return true;
}

bool NavMeshSurface::AnyBakePending() {
    return std::any_of(Live().begin(), Live().end(), [](const NavMeshSurface* s) { return s->m_deferred || s->m_bake; });
}

NavMeshData* NavMeshSurface::NearestData(const glm::vec3& p, const glm::vec3& halfExtents, int areaMask, glm::vec3& point) {
    NavMeshData* best = nullptr;
    float bestDistance = 0.0f;
    for (NavMeshSurface* s : Live()) {
        glm::vec3 candidate;
        if (!s->m_data || !s->m_data->Nearest(p, halfExtents, areaMask, candidate)) continue;
        const float d = glm::length(candidate - p);
        // The first candidate is taken whatever its distance; on a tie the earlier surface stays,
        // so distances 2, 1.5, 1.5 pick the second.
        if (best && d >= bestDistance) continue;
        best = s->m_data.get();
        bestDistance = d;
        point = candidate;
    }
    return best;
}

void NavMeshSurface::RegisterKind() {
    TypeRegistry::Instance()
        .Register<NavMeshSurface>("NavMeshSurface")
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentClimb", &NavMeshSurface::agentClimb)
        .Field("agentSlope", &NavMeshSurface::agentSlope)
        .Field("voxelSize", &NavMeshSurface::voxelSize)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Field("layerMask", &NavMeshSurface::layerMask)
        .Field("buildOnAwake", &NavMeshSurface::buildOnAwake);
}

}  // namespace engine
