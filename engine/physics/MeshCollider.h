#pragma once
#include <memory>

#include "engine/mesh/Mesh.h"
#include "engine/physics/Collider.h"

namespace engine {

// A fixed triangle mesh (for level geometry that does not move under the game's feet), turned
// and scaled with its object. Without a mesh of its own it takes its object's MeshFilter's
// shared mesh. Its faces are two-sided and it has no inside. The shape is made when the
// collider enters the world or its mesh is set; a mesh changed afterwards counts once it is set
// again.
class MeshCollider final : public Collider {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    void AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;

    static void RegisterKind();

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;

private:
    const Mesh* MeshInUse() const;

    std::shared_ptr<Mesh> m_mesh;
};

}  // namespace engine
