#pragma once
#include "engine/physics/Capsule.h"
#include "engine/physics/Collider.h"

namespace engine {

// A capsule round `center` in the object's space, along its x, y or z axis (`direction`
// 0, 1 or 2), `height` long end caps included, turned and scaled with the object.
class CapsuleCollider final : public Collider {
public:
    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& c);
    float radius() const { return m_capsule.radius; }
    void SetRadius(float r);
    float height() const { return m_capsule.height; }
    void SetHeight(float h);
    int direction() const { return m_capsule.axis; }
    // 0, 1 or 2; another value raises std::invalid_argument naming it.
    void SetDirection(int axis);

    bool ContainsPoint(const glm::vec3& world) const override;
    void AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

    static void RegisterKind();

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 LocalCenter() const override { return m_center; }

private:
    glm::vec3 m_center{0.0f};
    Capsule m_capsule;
};

}  // namespace engine
