/*
 * Places a Capsule in an object's space as a collider. The stored capsule stays unscaled, and the
 * shape, the point test and the triangles each apply the scale through Capsule::Scaled when they
 * are asked for. Every setter that accepts its value marks the shape as changed.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <btBulletCollisionCommon.h>
#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/SurfaceTriangles.h"

namespace engine {

void CapsuleCollider::SetCenter(const glm::vec3& c) {
    m_center = c;
    MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    // A negative radius counts as its magnitude, as does a negative height below.
    m_capsule.radius = std::fabs(r);
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    m_capsule.height = std::fabs(h);
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2)
        throw std::invalid_argument("CapsuleCollider.direction: " + std::to_string(axis) + " is not 0 (x), 1 (y) or 2 (z)");
    // Reached only with a valid axis, so a rejected value leaves the capsule as it was.
    m_capsule.axis = axis;
    MarkShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const glm::vec3& scale) const {
    return m_capsule.Scaled(scale).MakeShape();
}

bool CapsuleCollider::ContainsPoint(const glm::vec3& world) const {
    // ContainsLocal measures from the capsule's centre along unrotated axes, so position and
    // rotation are undone first; the scale is applied to the capsule.
    const glm::vec3 local = glm::inverse(shapeRotation()) * (world - shapePosition());
    return m_capsule.Scaled(shapeScale()).ContainsLocal(local);
}

void CapsuleCollider::AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
    const Transform& t = transform();
    // A mirrored object has a negative scale, which would otherwise turn the radius or height
    // negative.
    const Capsule c = m_capsule.Scaled(glm::abs(t.lossyScale()));
    // The triangles run along +y; turn them onto the capsule's own axis first.
    static const glm::quat kOntoAxis[3] = {glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0, 0, 1)), glm::quat(1, 0, 0, 0),
                                           glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0))};
    // The axis turn stands on the right, so it acts before the object's rotation. Minus 90 degrees
    // about z takes +y to +x, and 90 degrees about x takes +y to +z. Scaled keeps the axis within
    // 0 to 2, which makes it a valid index here.
    SurfaceTriangles(vertices, indices).Capsule(t.TransformPoint(m_center), t.rotation() * kOntoAxis[c.axis], c.radius, c.HalfSegment());
}

void CapsuleCollider::RegisterKind() {
    TypeRegistry::Instance()
        .Register<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter)
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

}  // namespace engine
