/*
 * Derives a box's Bullet shape, point test and triangles from one centre and one size, with each
 * setter marking the shape as changed.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/SurfaceTriangles.h"

namespace engine {

void BoxCollider::SetCenter(const glm::vec3& c) {
    m_center = c;
    MarkShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& s) {
    m_size = glm::abs(s);
    MarkShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const glm::vec3& scale) const {
    // Bullet takes half extents: a side of 2 at scale 3 gives 3.
    return std::make_unique<btBoxShape>(ToBullet(m_size * scale * 0.5f));
}

bool BoxCollider::ContainsPoint(const glm::vec3& world) const {
    // Undoes position and rotation only; the scale goes into the half extents instead.
    const glm::vec3 local = glm::inverse(shapeRotation()) * (world - shapePosition());
    const glm::vec3 half = m_size * shapeScale() * 0.5f;
    const glm::vec3 d = glm::abs(local);
    // Strict comparisons leave a point on a face outside, and a box with a zero side contains
    // nothing.
    return d.x < half.x && d.y < half.y && d.z < half.z;
}

void BoxCollider::AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
    // The size goes in unscaled, as the matrix already carries the scale.
    SurfaceTriangles(vertices, indices).Box(transform().localToWorldMatrix(), m_center, m_size);
}

void BoxCollider::RegisterKind() {
    TypeRegistry::Instance()
        .Register<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

}  // namespace engine
