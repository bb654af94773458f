#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

// A shape of an object in the physics world, which ray casts and character controllers meet.
// It is in the world while it is live (object active, component enabled) and follows its
// transform: the world catches up with moved, turned or scaled objects before every physics
// step and every query. The Bullet object and shape are owned here.
class Collider : public Component {
public:
    ~Collider() override;

    // A trigger takes part in no movement and is skipped by ray casts unless asked for.
    bool isTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool on) { m_isTrigger = on; }

    // The world box round the collider as its transform stands now; an empty box at the
    // object's position while the collider is not in the world.
    Bounds bounds() const;

    // Whether the world point lies strictly inside the shape (solid shapes only; a mesh has no
    // inside). A ray that starts inside a collider does not hit it.
    virtual bool ContainsPoint(const glm::vec3& world) const;

    // Appends the collider's surface as world triangles (indices into `vertices`, three per
    // triangle, counter-clockwise seen from outside), curved shapes as a few flat faces: the
    // static geometry a navigation mesh is baked from. Moving shapes (character controllers)
    // append nothing.
    virtual void AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const = 0;

    static void RegisterKind();

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override { MarkShapeChanged(); }

    // The shape for the given world scale, centred on the collider's centre.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const = 0;
    // The world placement of the shape's centre; by default the transform's, moved by center().
    virtual glm::vec3 ShapeCenter() const;
    virtual glm::quat ShapeRotation() const;
    // The collider's own offset from its object, in the object's space.
    virtual glm::vec3 LocalCenter() const { return glm::vec3(0.0f); }
    // Fields that change the shape call this; the shape is rebuilt at the next sync.
    void MarkShapeChanged();

    // Where the shape stands since the last sync, and the world scale it was made for.
    const glm::vec3& shapePosition() const { return m_position; }
    const glm::quat& shapeRotation() const { return m_rotation; }
    const glm::vec3& shapeScale() const { return m_scale; }
    btCollisionObject* collisionObject() const { return m_object.get(); }

private:
    friend class PhysicsWorld;
    friend class CharacterController;

    // Brings the Bullet object to the transform; false when nothing changed.
    bool Sync();

    std::unique_ptr<btCollisionObject> m_object;
    std::unique_ptr<btCollisionShape> m_shape;
    std::uint64_t m_syncedStamp = 0;
    bool m_shapeChanged = true;
    bool m_inWorld = false;
    bool m_isTrigger = false;
    glm::vec3 m_position{0.0f};
    glm::quat m_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_scale{1.0f};
    std::size_t m_worldIndex = 0;
};

}  // namespace engine
