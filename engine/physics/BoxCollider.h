#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of `size`, centred on `center` in the object's space, turned and scaled with it.
class BoxCollider final : public Collider {
public:
    const glm::vec3& center() const { return m_center; }
    void SetCenter(const glm::vec3& c);
    const glm::vec3& size() const { return m_size; }
    // Negative sizes count as their magnitude.
    void SetSize(const glm::vec3& s);

    bool ContainsPoint(const glm::vec3& world) const override;
    void AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

    static void RegisterKind();

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 LocalCenter() const override { return m_center; }

private:
    glm::vec3 m_center{0.0f};
    glm::vec3 m_size{1.0f};
};

}  // namespace engine
