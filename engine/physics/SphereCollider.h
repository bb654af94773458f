#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A ball of `radius` round `center` in the object's space; the radius grows with the largest
// of the object's scale factors, so it stays a ball.
class SphereCollider final : public Collider {
public:
    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& c);
    float radius() const { return m_radius; }
    // A negative radius counts as its magnitude.
    void SetRadius(float r);

    bool ContainsPoint(const glm::vec3& world) const override;
    void AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

    static void RegisterKind();

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 LocalCenter() const override { return m_center; }

private:
    float WorldRadius() const;
    glm::vec3 m_center{0.0f};
    float m_radius = 0.5f;
};

}  // namespace engine
