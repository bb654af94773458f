#pragma once
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/LayerMask.h"

namespace engine {

class Collider;
class Transform;

// What a ray met: the collider (valid while it lives), the world point, the surface normal
// there (facing back along the ray) and the distance from the ray's origin.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    Transform* transform() const;
};

enum class QueryTriggerInteraction { Ignore, Collide };

// Queries of the physics world. Before each one the world catches up with every collider's
// transform, so a query sees objects where they are now.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << LayerMask::IgnoreRaycast;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = LayerMask::AllLayers;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest collider on the ray from `origin` along `direction` (any length) within
    // maxDistance, among the objects whose layer is in layerMask. Triggers count only with
    // Collide; a collider the ray starts inside is not met. False, with `hit` left alone,
    // when nothing is met or the ray is no ray (a zero or non-finite direction, a non-finite
    // origin, a negative or NaN distance).
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // Brings the world up to every collider's transform (queries do it themselves).
    static void SyncTransforms();
};

}  // namespace engine
