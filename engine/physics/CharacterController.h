#pragma once
#include <limits>

#include "engine/physics/Capsule.h"
#include "engine/physics/Collider.h"

namespace engine {

// Where the last Move touched something: on the capsule's side, above its upper cap's centre
// or below its lower cap's centre. A bit mask.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool Has(CollisionFlags flags, CollisionFlags bit) { return (static_cast<int>(flags) & static_cast<int>(bit)) != 0; }

// Moves its object as a walking character: an upright capsule (round `center`, `height`
// long end caps included, with `radius`) that Move sweeps through the other colliders,
// sliding along what it meets, climbing steps up to `stepOffset` and walking up slopes up to
// `slopeLimit` degrees; it keeps `skinWidth` away from what it touches. It applies no gravity
// of its own: a character falls only by the downward part of its motion. It is a collider
// itself, so ray casts and other controllers meet it; triggers do not stop it.
class CharacterController final : public Collider {
public:
    // Moves by `motion` (world units) as far as the colliders let it and returns where it
    // touched. A non-finite motion, or a controller that is not live, moves nothing: the call
    // logs an error naming the object and returns None.
    CollisionFlags Move(const glm::vec3& motion);

    bool isGrounded() const { return Has(m_flags, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return m_flags; }
    // What the last Move achieved, per second of that frame's game time.
    const glm::vec3& velocity() const { return m_velocity; }

    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& c);
    float radius() const { return m_capsule.radius; }
    void SetRadius(float r);
    float height() const { return m_capsule.height; }
    void SetHeight(float h);
    float slopeLimit() const { return m_slopeLimit; }
    // Degrees 0 to 180.
    void SetSlopeLimit(float degrees);
    float stepOffset() const { return m_stepOffset; }
    void SetStepOffset(float offset);
    float skinWidth() const { return m_skinWidth; }
    void SetSkinWidth(float width);

    bool ContainsPoint(const glm::vec3& world) const override;
    void AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

    static void RegisterKind();

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 LocalCenter() const override { return m_center; }
    glm::quat ShapeRotation() const override { return glm::quat(1, 0, 0, 0); }

private:
    struct Sweep;
    // One try at a move: where it ends, what it touched, and the highest point it touched
    // on the way across and on landing.
    struct Stride {
        glm::vec3 at{0.0f};
        CollisionFlags flags = CollisionFlags::None;
        float highestTouch = -std::numeric_limits<float>::infinity();
    };
    Stride Walk(glm::vec3 at, const glm::vec3& motion, float step) const;
    Capsule WorldCapsule() const;
    Sweep Cast(const glm::vec3& from, const glm::vec3& motion) const;
    glm::vec3 Depenetrate(glm::vec3 at);
    glm::vec3 Straight(glm::vec3 at, const glm::vec3& motion, CollisionFlags& flags, float* highestTouch = nullptr) const;
    glm::vec3 Slide(glm::vec3 at, glm::vec3 motion, CollisionFlags& flags, float& highestTouch) const;
    CollisionFlags Classify(const glm::vec3& at, const glm::vec3& point) const;

    glm::vec3 m_center{0.0f};
    Capsule m_capsule;
    float m_slopeLimit = 45.0f;
    float m_stepOffset = 0.3f;
    float m_skinWidth = 0.08f;
    CollisionFlags m_flags = CollisionFlags::None;
    glm::vec3 m_velocity{0.0f};
};

}  // namespace engine
