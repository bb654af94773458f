/*
 * Computes a capsule's scaled measures, Bullet shape and point test.
 */
#include "engine/physics/Capsule.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

namespace engine {

Capsule Capsule::Scaled(const glm::vec3& scale) const {
    const int a = std::clamp(axis, 0, 2);
    // Radius 0.5 and height 2 along y, scaled by (2, 3, 1), become radius 1 and height 6.
    const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    return Capsule{radius * across, height * scale[a], a};
}

float Capsule::HalfSegment() const { return std::max(0.0f, height * 0.5f - radius); }

std::unique_ptr<btConvexShape> Capsule::MakeShape() const {
    // Bullet's length leaves out the end caps: height 2 with radius 0.5 gives 1.
    const float length = 2.0f * HalfSegment();
    switch (axis) {
        case 0: return std::make_unique<btCapsuleShapeX>(radius, length);
        case 2: return std::make_unique<btCapsuleShapeZ>(radius, length);
        default: return std::make_unique<btCapsuleShape>(radius, length);
    }
}

bool Capsule::ContainsLocal(const glm::vec3& local) const {
    glm::vec3 nearest(0.0f);
    const int a = std::clamp(axis, 0, 2);
    // The closest point on the segment; beyond its ends, that is a cap's centre.
    nearest[a] = std::clamp(local[a], -HalfSegment(), HalfSegment());
    return glm::length(local - nearest) < radius;
}

}  // namespace engine
