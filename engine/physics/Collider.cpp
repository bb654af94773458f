/*
 * Ties a component's life and transform to a Bullet collision object. Enabling adds the collider
 * to PhysicsWorld, disabling or destroying takes it out, and Sync builds or refreshes the Bullet
 * object when the world or bounds asks.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() { PhysicsWorld::Instance().Remove(*this); }

void Collider::OnEnable() { PhysicsWorld::Instance().Add(*this); }

void Collider::OnDisable() { PhysicsWorld::Instance().Remove(*this); }

// A changed field advances no transform stamp, so the world is told as well; otherwise its Sync
// would return early and never reach this collider.
void Collider::MarkShapeChanged() {
    m_shapeChanged = true;
    PhysicsWorld::Instance().NoteChanged();
}

glm::vec3 Collider::ShapeCenter() const { return transform().TransformPoint(LocalCenter()); }

glm::quat Collider::ShapeRotation() const { return transform().rotation(); }

bool Collider::ContainsPoint(const glm::vec3&) const { return false; }

bool Collider::Sync() {
    const Transform& t = transform();
    if (m_object && !m_shapeChanged && t.worldStamp() <= m_syncedStamp) return false;
    m_syncedStamp = Transform::latestStamp();
    const glm::vec3 scale = glm::abs(t.lossyScale());
    if (!m_object) {
        m_object = std::make_unique<btCollisionObject>();
        m_object->setUserPointer(this);
        m_object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    // Only a new scale or a changed field rebuilds the shape; moving or turning reuses it.
    if (!m_shape || m_shapeChanged || scale != m_scale) {
        m_scale = scale;
        m_shape = MakeShape(scale);
        m_object->setCollisionShape(m_shape.get());
        m_shapeChanged = false;
    }
    m_position = ShapeCenter();
    m_rotation = ShapeRotation();
    m_object->setWorldTransform(ToBullet(m_position, m_rotation));
    return true;
}

Bounds Collider::bounds() const {
    if (!m_inWorld) return Bounds{transform().position(), glm::vec3(0.0f)};
    auto* self = const_cast<Collider*>(this);  // catching up with the transform changes no value
    // The broadphase box must be refreshed here: this Sync marks the collider as up to date, so
    // the world's next pass would skip it and leave the old box.
    if (self->Sync()) PhysicsWorld::Instance().world().updateSingleAabb(m_object.get());
    btVector3 lo, hi;
    m_shape->getAabb(m_object->getWorldTransform(), lo, hi);
    return Bounds::FromMinMax(FromBullet(lo), FromBullet(hi));
}

void Collider::RegisterKind() {
    TypeRegistry::Instance().Register<Collider>("Collider").Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
}

}  // namespace engine
