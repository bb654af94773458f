#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace engine {
namespace {

// Colliders never pair in the broadphase (see Add), so contact manifolds and pair algorithms are
// hardly used; Bullet's default pools of 4096 each would hold about 4 MB for nothing. A pool that
// runs out falls back to the heap.
constexpr int kRebuiltUpTo = 1024;

btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
}

}  // namespace

struct PhysicsWorld::Parts {
    btDefaultCollisionConfiguration configuration{SmallPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
};

PhysicsWorld& PhysicsWorld::Instance() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::PhysicsWorld() = default;

void PhysicsWorld::Build() {
    m_parts = std::make_unique<Parts>();
    // A new collider is not searched for pairs as it comes in: colliders never pair.
    m_parts->broadphase.m_deferedcollide = true;
    m_world = &m_parts->world;
}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : m_colliders) {
        m_world->removeCollisionObject(c->m_object.get());
        c->m_inWorld = false;
    }
}

void PhysicsWorld::Add(Collider& c) {
    if (c.m_inWorld) return;
    c.Sync();
    // Group 1, mask 0: no broadphase pairs between colliders; queries test them directly.
    world().addCollisionObject(c.m_object.get(), 1, 0);
    // Each new box goes down the broadphase's tree beside the one added before it, so colliders
    // added in a maze's cell order grow a tree as deep as it is long, and adding the n-th costs
    // n. Rebuilt balanced whenever it has doubled, the tree costs a logarithm a collider; past
    // kRebuiltUpTo leaves a rebuild would hold one frame for long (1.3 s at 262,144), so from
    // there each new collider reinserts one leaf along a path that changes from one to the next,
    // which keeps the tree shallow at a small cost every time.
    btDbvt& tree = m_parts->broadphase.m_sets[0];
    if (tree.m_leaves >= kRebuiltUpTo) {
        tree.optimizeIncremental(1);
    } else if (tree.m_leaves >= m_balancedAt * 2) {
        tree.optimizeTopDown();
        m_balancedAt = tree.m_leaves;
    }
    c.m_inWorld = true;
    c.m_worldIndex = m_colliders.size();
    m_colliders.push_back(&c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (!c.m_inWorld) return;
    m_world->removeCollisionObject(c.m_object.get());
    c.m_inWorld = false;
    // Swap the last collider into the hole; order in the world does not matter.
    Collider* last = m_colliders.back();
    m_colliders[c.m_worldIndex] = last;
    last->m_worldIndex = c.m_worldIndex;
    m_colliders.pop_back();
}

void PhysicsWorld::Sync() {
    if (!m_world) return;  // no collider was ever added
    const std::uint64_t now = Transform::latestStamp();
    if (now == m_syncedStamp && !m_changed) return;
    m_moved.clear();
    if (Transform::TakeMoved(m_moved) && !m_changed) {
        // Only what moved, and what hangs below it, can have left its place.
        for (Transform* t : m_moved)
            t->gameObject().Visit(false, [&](GameObject& go) {
                for (Collider* c : go.GetComponents<Collider>())
                    if (c->m_inWorld && c->Sync()) m_world->updateSingleAabb(c->m_object.get());
                return true;
            });
    } else {
        for (Collider* c : m_colliders)
            if (c->Sync()) m_world->updateSingleAabb(c->m_object.get());
    }
    m_syncedStamp = now;
    m_changed = false;
}

}  // namespace engine
