/*
 * Answers ray queries against the collision world. Raycast checks its input, syncs the world, cuts
 * the ray to a finite length and runs Bullet's ray test. NearestRay filters colliders and keeps
 * the closest hit, which is then turned into world units.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Collider* ColliderOf(const btCollisionObject* o) { return static_cast<Collider*>(o->getUserPointer()); }

// Keeps the nearest hit on colliders that the mask, the trigger rule and the inside rule let
// through.
struct NearestRay final : btCollisionWorld::RayResultCallback {
    glm::vec3 origin;
    unsigned mask;
    bool triggers;
    btVector3 normal;

    NearestRay(const glm::vec3& from, int layerMask, bool withTriggers)
        : origin(from), mask(static_cast<unsigned>(layerMask)), triggers(withTriggers) {}

    // Replaces Bullet's group and mask test, which would refuse every collider because they are
    // added with mask 0. A layer is one bit, so layer 3 tests against 8.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider* c = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!(mask & (1u << c->gameObject().layer()))) return false;
        if (c->isTrigger() && !triggers) return false;
        return !c->ContainsPoint(origin);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Returning the fraction shortens the ray for the rest of the test, so farther hits drop
        // out and the last one stored is the nearest.
        return r.m_hitFraction;
    }
};

// How far a ray can usefully go: past the far corner of the box round every collider.
float ReachOfWorld(const glm::vec3& origin) {
    btVector3 lo, hi;
    PhysicsWorld::Instance().world().getBroadphase()->getBroadphaseAabb(lo, hi);
    // Takes the farther side on each axis: with the box from -10 to 10 and the origin at 5, that
    // is 15. The ray therefore passes the whole box in whatever direction it points.
    const glm::vec3 far = glm::max(glm::abs(FromBullet(lo) - origin), glm::abs(FromBullet(hi) - origin));
    return glm::length(far) + 1.0f;
}

}  // namespace

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    const float length = glm::length(direction);
    // The negated comparisons also reject NaN, while an infinite maxDistance passes and is cut
    // down below.
    if (!Finite(origin) || !Finite(direction) || !(length > 0.0f) || !(maxDistance >= 0.0f)) return false;
    PhysicsWorld& world = PhysicsWorld::Instance();
    if (world.colliders().empty()) return false;
    // Must come before ReachOfWorld, which reads the broadphase box that this updates.
    world.Sync();

    const glm::vec3 unit = direction / length;
    const float reach = std::min(maxDistance, ReachOfWorld(origin));
    const glm::vec3 to = origin + unit * reach;
    NearestRay ray(origin, layerMask, triggers == QueryTriggerInteraction::Collide);
    world.world().rayTest(ToBullet(origin), ToBullet(to), ray);
    if (!ray.hasHit()) return false;

    hit.collider = ColliderOf(ray.m_collisionObject);
    // The fraction is of the shortened ray, not of maxDistance: 0.25 of a reach of 20 is 5 units.
    hit.distance = ray.m_closestHitFraction * reach;
    hit.point = origin + unit * hit.distance;
    glm::vec3 n = glm::normalize(FromBullet(ray.normal));
    // Meshes are two-sided: a face met from behind still faces the ray.
    if (glm::dot(n, unit) > 0.0f) n = -n;
    hit.normal = n;
    return true;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

void Physics::SyncTransforms() { PhysicsWorld::Instance().Sync(); }

}  // namespace engine
