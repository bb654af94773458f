#pragma once
#include <memory>

#include <glm/glm.hpp>

class btConvexShape;

namespace engine {

// A capsule along one axis of its own space: a segment of points with every point within
// `radius` of it. `height` is the whole length, end caps included; a height below twice the
// radius makes it a ball. Shared by the capsule collider and the character controller.
struct Capsule {
    float radius = 0.5f;
    float height = 2.0f;
    int axis = 1;  // 0 x, 1 y, 2 z

    // The capsule with an object's world scale applied: the length follows the axis's scale,
    // the radius the larger of the other two.
    Capsule Scaled(const glm::vec3& scale) const;
    // Half the distance between the centres of the two end caps.
    float HalfSegment() const;
    std::unique_ptr<btConvexShape> MakeShape() const;
    bool ContainsLocal(const glm::vec3& local) const;
};

}  // namespace engine
