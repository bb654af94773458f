#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class btCollisionWorld;

namespace engine {

class Collider;
class Transform;

// The Bullet collision world that live colliders are in: one per process, shared by the
// engines that run one after another. No dynamics: it answers ray casts and the character
// controllers' sweeps. Colliders are added with no broadphase pairing, so thousands of
// touching walls cost nothing until a query looks at them. Bullet's part is made with the first
// collider or query, so a game without a 3-D world never pays for it.
class PhysicsWorld {
public:
    static PhysicsWorld& Instance();
    ~PhysicsWorld();

    void Add(Collider& c);
    void Remove(Collider& c);
    // Brings every collider to its transform; cheap when no transform changed since last time.
    void Sync();
    // A collider whose shape must be rebuilt at the next sync.
    void NoteChanged() { m_changed = true; }

    btCollisionWorld& world() {
        if (!m_world) Build();
        return *m_world;
    }
    const std::vector<Collider*>& colliders() const { return m_colliders; }

private:
    PhysicsWorld();
    void Build();
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    btCollisionWorld* m_world = nullptr;
    std::vector<Collider*> m_colliders;
    std::vector<Transform*> m_moved;  // scratch for Sync
    std::uint64_t m_syncedStamp = 0;
    bool m_changed = false;
    int m_balancedAt = 64;  // the broadphase tree's leaves when it was last rebuilt balanced
};

}  // namespace engine
