#pragma once
#include <limits>

#include <glm/glm.hpp>

namespace engine {

// What a navigation-mesh query found: the point on the mesh and how far it is from the point
// asked about. Without a hit the position and distance are infinite.
struct NavMeshHit {
    glm::vec3 position{std::numeric_limits<float>::infinity()};
    float distance = std::numeric_limits<float>::infinity();
    int mask = 0;  // the area mask bit of the polygon found
    bool hit = false;
};

// Queries over the navigation meshes of the enabled surfaces.
class NavMesh {
public:
    static constexpr int AllAreas = -1;

    // The point of a mesh polygon (of an area in areaMask) nearest to sourcePosition within
    // maxDistance of it. False, with `hit` reset to no hit, when there is none, or when the
    // position is not finite or the distance negative or NaN.
    static bool SamplePosition(const glm::vec3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
};

}  // namespace engine
