/*
 * Keeps a ball's centre and radius and derives from them the Bullet shape, the point test and the
 * surface triangles. Each of these multiplies m_radius by the largest scale factor, so the ball
 * stays a ball under uneven scale. Both setters end in MarkShapeChanged, since a built shape holds
 * the old size.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/SurfaceTriangles.h"

namespace engine {
namespace {
float Largest(const glm::vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }
}  // namespace

void SphereCollider::SetCenter(const glm::vec3& c) {
    m_center = c;
    MarkShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    m_radius = std::fabs(r);
    MarkShapeChanged();
}

float SphereCollider::WorldRadius() const { return m_radius * Largest(shapeScale()); }

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const glm::vec3& scale) const {
    return std::make_unique<btSphereShape>(m_radius * Largest(scale));
}

bool SphereCollider::ContainsPoint(const glm::vec3& world) const {
    // Strictly less: a point exactly on the surface is outside, and a ball of radius 0 contains
    // nothing.
    return glm::length(world - shapePosition()) < WorldRadius();
}

void SphereCollider::AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
    const Transform& t = transform();
    // A mirrored object has negative factors, so magnitudes are compared: scale (-3, 1, 2) with
    // radius 0.5 gives 1.5, not the 1.0 that the signed maximum would give.
    const float r = m_radius * Largest(glm::abs(t.lossyScale()));
    SurfaceTriangles(vertices, indices).Capsule(t.TransformPoint(m_center), t.rotation(), r, 0.0f);
}

void SphereCollider::RegisterKind() {
    TypeRegistry::Instance()
        .Register<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

}  // namespace engine
