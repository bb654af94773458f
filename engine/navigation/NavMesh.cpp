#include "engine/navigation/NavMesh.h"

#include <cmath>

#include "engine/navigation/NavMeshSurface.h"

namespace engine {

bool NavMesh::SamplePosition(const glm::vec3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    if (!std::isfinite(source.x) || !std::isfinite(source.y) || !std::isfinite(source.z) || !(maxDistance >= 0.0f))
        return false;
    // The search box holds the ball of maxDistance; what it finds in its corners is too far.
    const float reach = std::isfinite(maxDistance) ? std::max(maxDistance, 1e-3f) : 1e6f;
    glm::vec3 point;
    if (!NavMeshSurface::NearestData(source, glm::vec3(reach), areaMask, point)) return false;
    const float d = glm::length(point - source);
    if (d > maxDistance) return false;
    hit.position = point;
    hit.distance = d;
    hit.mask = 1;
    hit.hit = true;
    return true;
}

}  // namespace engine
