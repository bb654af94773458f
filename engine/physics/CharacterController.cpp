#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Slides per phase of a move: enough for a corner and the floor beside it.
constexpr int kSlideIterations = 4;
// Shorter motions than this are no motion; deeper overlaps than this are pushed out of.
constexpr float kTiny = 1e-5f;
constexpr float kPenetration = 1e-4f;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Text(const glm::vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

Collider* ColliderOf(const btCollisionObject* o) { return static_cast<Collider*>(o->getUserPointer()); }

float NonNegative(float v, const char* field) {
    if (!(v >= 0.0f) || !std::isfinite(v))
        throw std::invalid_argument(std::string("CharacterController.") + field + ": " + std::to_string(v) +
                                    " is not a number of 0 or more");
    return v;
}

}  // namespace

struct CharacterController::Sweep {
    bool hit = false;
    float travel = 0.0f;  // how far the capsule can go, keeping its skin
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
};

namespace {

// The nearest solid collider in the way of the sweep; surfaces the capsule only brushes past or
// moves away from are not in the way.
struct NearestInTheWay final : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self;
    btVector3 direction;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    NearestInTheWay(const btCollisionObject* me, const btVector3& dir) : self(me), direction(dir) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && !ColliderOf(o)->isTrigger();
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(direction) > -1e-4f || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// The deepest overlap of the capsule with a solid collider, as the push that ends it.
struct DeepestOverlap final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    float depth = 0.0f;
    btVector3 push{0, 0, 0};

    explicit DeepestOverlap(const btCollisionObject* me) : self(me) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && !ColliderOf(o)->isTrigger();
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (-d <= std::max(depth, kPenetration)) return 0;
        depth = -d;
        // The normal points from the other object to the first one.
        const btVector3 n = a->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        push = n * depth;
        return 0;
    }
};

}  // namespace

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    if (!Finite(motion)) {
        Log::Error("CharacterController.Move: the motion " + Text(motion) + " of " + gameObject().Path() +
                   " is not finite; it did not move");
        return CollisionFlags::None;
    }
    if (!isActiveAndEnabled()) {
        Log::Error("CharacterController.Move: " + gameObject().Path() + " is not active and enabled; it did not move");
        return CollisionFlags::None;
    }
    PhysicsWorld::Instance().Sync();
    const glm::vec3 start = shapePosition();
    const glm::vec3 from = Depenetrate(start);
    const float step = glm::length(glm::vec2(motion.x, motion.z)) > kTiny ? m_stepOffset : 0.0f;
    Stride stride = Walk(from, motion, step);
    // What it met across or landed on higher than a step above its feet was no step: walk
    // again without lifting, so that the capsule's rounded foot does not ride up a ledge's edge.
    const float feet = from.y - WorldCapsule().height * 0.5f;
    if (step > 0.0f && stride.highestTouch > feet + step + kTiny) stride = Walk(from, motion, 0.0f);
    const glm::vec3 at = stride.at;
    const CollisionFlags flags = stride.flags;

    m_flags = flags;
    const float dt = Time::deltaTime();
    m_velocity = dt > 0.0f ? (at - start) / dt : glm::vec3(0.0f);
    transform().SetPosition(transform().position() + (at - start));
    return flags;
}

CharacterController::Stride CharacterController::Walk(glm::vec3 at, const glm::vec3& motion, float step) const {
    Stride out;
    // Up: the rising part of the motion, then the step height, so that what is lower than a
    // step passes under the capsule on the way across.
    const float rise = std::max(motion.y, 0.0f);
    const float fall = std::max(-motion.y, 0.0f);
    float up = 0.0f;
    if (rise + step > kTiny) {
        const float before = at.y;
        CollisionFlags upward = CollisionFlags::None;
        at = Straight(at, glm::vec3(0.0f, rise + step, 0.0f), upward);
        up = at.y - before;
        if (Has(upward, CollisionFlags::Above) && up < rise) out.flags = CollisionFlags::Above;
    }

    at = Slide(at, glm::vec3(motion.x, 0.0f, motion.z), out.flags, out.highestTouch);

    // Down: back down by the step taken, and the falling part of the motion. What it lands
    // on ends the fall, an edge under its rounded foot too; it does not slide down slopes.
    const float down = (up - std::min(up, rise)) + fall;
    if (down > kTiny) at = Straight(at, glm::vec3(0.0f, -down, 0.0f), out.flags, &out.highestTouch);
    out.at = at;
    return out;
}

CharacterController::Sweep CharacterController::Cast(const glm::vec3& from, const glm::vec3& motion) const {
    Sweep out;
    const float length = glm::length(motion);
    if (length <= kTiny) return out;
    // The sweep reaches a skin further than the motion, so that what lies within the skin at
    // the end counts as touched.
    const glm::vec3 dir = motion / length;
    const glm::vec3 to = from + dir * (length + m_skinWidth);
    btCollisionObject* self = collisionObject();
    NearestInTheWay callback(self, ToBullet(dir));
    const auto* shape = static_cast<const btConvexShape*>(self->getCollisionShape());
    const glm::quat upright(1, 0, 0, 0);
    PhysicsWorld::Instance().world().convexSweepTest(shape, ToBullet(from, upright), ToBullet(to, upright), callback);
    out.travel = length;
    if (!callback.hasHit()) return out;
    out.hit = true;
    out.travel = std::clamp(callback.m_closestHitFraction * (length + m_skinWidth) - m_skinWidth, 0.0f, length);
    out.normal = glm::normalize(FromBullet(callback.normal));
    out.point = FromBullet(callback.point);
    return out;
}

glm::vec3 CharacterController::Straight(glm::vec3 at, const glm::vec3& motion, CollisionFlags& flags,
                                        float* highestTouch) const {
    const Sweep s = Cast(at, motion);
    if (s.travel > 0.0f) at += glm::normalize(motion) * s.travel;
    if (!s.hit) return at;
    flags = flags | Classify(at, s.point);
    if (highestTouch) *highestTouch = std::max(*highestTouch, s.point.y);
    return at;
}

glm::vec3 CharacterController::Slide(glm::vec3 at, glm::vec3 motion, CollisionFlags& flags, float& highestTouch) const {
    const glm::vec3 wanted = motion;
    const float walkable = std::cos(glm::radians(m_slopeLimit));
    for (int i = 0; i < kSlideIterations; ++i) {
        const float length = glm::length(motion);
        if (length <= kTiny) break;
        const Sweep s = Cast(at, motion);
        const glm::vec3 dir = motion / length;
        at += dir * s.travel;
        if (!s.hit) break;
        flags = flags | Classify(at, s.point);
        highestTouch = std::max(highestTouch, s.point.y);

        glm::vec3 n = s.normal;
        if (n.y < walkable) {
            // Too steep to walk up: it stops the capsule like a wall, without lifting it.
            n.y = 0.0f;
            if (glm::length(n) <= kTiny) break;
            n = glm::normalize(n);
        }
        const glm::vec3 left = dir * (length - s.travel);
        motion = left - glm::dot(left, n) * n;
        // Sliding never turns a move back on itself (that is jitter in a corner).
        if (glm::dot(motion, wanted) <= 0.0f) break;
    }
    return at;
}

CollisionFlags CharacterController::Classify(const glm::vec3& at, const glm::vec3& point) const {
    const float half = WorldCapsule().HalfSegment();
    if (point.y > at.y + half) return CollisionFlags::Above;
    if (point.y < at.y - half) return CollisionFlags::Below;
    return CollisionFlags::Sides;
}

glm::vec3 CharacterController::Depenetrate(glm::vec3 at) {
    btCollisionObject* self = collisionObject();
    btCollisionWorld& world = PhysicsWorld::Instance().world();
    const glm::quat upright(1, 0, 0, 0);
    for (int pass = 0; pass < kSlideIterations; ++pass) {
        self->setWorldTransform(ToBullet(at, upright));
        world.updateSingleAabb(self);
        DeepestOverlap overlap(self);
        world.contactTest(self, overlap);
        if (overlap.depth <= 0.0f) break;
        at += FromBullet(overlap.push);
    }
    return at;
}

Capsule CharacterController::WorldCapsule() const { return m_capsule.Scaled(shapeScale()); }

std::unique_ptr<btCollisionShape> CharacterController::MakeShape(const glm::vec3& scale) const {
    return m_capsule.Scaled(scale).MakeShape();
}

bool CharacterController::ContainsPoint(const glm::vec3& world) const {
    return WorldCapsule().ContainsLocal(world - shapePosition());
}

void CharacterController::AppendTriangles(std::vector<glm::vec3>&, std::vector<int>&) const {}

void CharacterController::SetCenter(const glm::vec3& c) {
    m_center = c;
    MarkShapeChanged();
}

void CharacterController::SetRadius(float r) {
    m_capsule.radius = NonNegative(r, "radius");
    MarkShapeChanged();
}

void CharacterController::SetHeight(float h) {
    m_capsule.height = NonNegative(h, "height");
    MarkShapeChanged();
}

void CharacterController::SetSlopeLimit(float degrees) { m_slopeLimit = std::clamp(NonNegative(degrees, "slopeLimit"), 0.0f, 180.0f); }

void CharacterController::SetStepOffset(float offset) { m_stepOffset = NonNegative(offset, "stepOffset"); }

void CharacterController::SetSkinWidth(float width) { m_skinWidth = NonNegative(width, "skinWidth"); }

void CharacterController::RegisterKind() {
    TypeRegistry::Instance()
        .Register<CharacterController>("CharacterController")
        .Base<Collider>()
        .Property("center", &CharacterController::center, &CharacterController::SetCenter)
        .Property("radius", &CharacterController::radius, &CharacterController::SetRadius)
        .Property("height", &CharacterController::height, &CharacterController::SetHeight)
        .Property("slopeLimit", &CharacterController::slopeLimit, &CharacterController::SetSlopeLimit)
        .Property("stepOffset", &CharacterController::stepOffset, &CharacterController::SetStepOffset)
        .Property("skinWidth", &CharacterController::skinWidth, &CharacterController::SetSkinWidth);
}

}  // namespace engine
