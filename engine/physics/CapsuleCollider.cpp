#include "engine/physics/CapsuleCollider.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <btBulletCollisionCommon.h>

#include "engine/core/TypeRegistry.h"

namespace engine {

void CapsuleCollider::SetCenter(const glm::vec3& c) {
    m_center = c;
    MarkShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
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
    m_capsule.axis = axis;
    MarkShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const glm::vec3& scale) const {
    return m_capsule.Scaled(scale).MakeShape();
}

bool CapsuleCollider::ContainsPoint(const glm::vec3& world) const {
    const glm::vec3 local = glm::inverse(shapeRotation()) * (world - shapePosition());
    return m_capsule.Scaled(shapeScale()).ContainsLocal(local);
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
