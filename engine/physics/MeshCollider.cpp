/*
 * Turns a Mesh into a Bullet triangle shape for queries and into world triangles for baking. Both
 * paths take the mesh from MeshInUse. The Bullet shape gets scaled copies of the vertices, while
 * AppendTriangles applies the whole object matrix itself.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/assets/AssetField.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/mesh/MeshFilter.h"

namespace engine {
namespace {

// A Bullet triangle mesh that owns the vertices and indices it reads.
class OwnedTriangleMesh final : public btBvhTriangleMeshShape {
public:
    struct Data {
        std::vector<glm::vec3> vertices;
        std::vector<int> indices;
        std::unique_ptr<btTriangleIndexVertexArray> array;
    };
    static std::unique_ptr<btCollisionShape> Make(std::unique_ptr<Data> data) {
        // Bullet keeps these pointers instead of copying, so the vectors must not be resized from
        // here on. Moving the unique_ptr leaves Data at its address. There must be at least one
        // vertex, as the first is dereferenced.
        data->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(data->indices.size() / 3), data->indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(data->vertices.size()), &data->vertices[0].x, static_cast<int>(sizeof(glm::vec3)));
        return std::unique_ptr<btCollisionShape>(new OwnedTriangleMesh(std::move(data)));
    }

private:
    explicit OwnedTriangleMesh(std::unique_ptr<Data> data)
        : btBvhTriangleMeshShape(data->array.get(), true), m_data(std::move(data)) {}
    std::unique_ptr<Data> m_data;
};

}  // namespace

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_mesh = std::move(mesh);
    // Marked even when the same mesh is set again, which is how edited mesh contents get picked
    // up.
    MarkShapeChanged();
}

// The collider's own mesh wins over the MeshFilter's; null when neither exists, which callers must
// handle.
const Mesh* MeshCollider::MeshInUse() const {
    if (m_mesh) return m_mesh.get();
    const auto* filter = gameObject().GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh().get() : nullptr;
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const glm::vec3& scale) const {
    const Mesh* mesh = MeshInUse();
    auto data = std::make_unique<OwnedTriangleMesh::Data>();
    if (mesh) data->indices = mesh->triangles();
    // Bullet builds no tree over nothing: an empty mesh is an empty shape that nothing meets.
    if (data->indices.empty()) return std::make_unique<btEmptyShape>();
    data->vertices.reserve(mesh->vertices().size());
    // Scale is baked in because the Bullet object carries only position and rotation: (1, 2, 3) at
    // scale (2, 1, 1) becomes (2, 2, 3).
    for (const glm::vec3& v : mesh->vertices()) data->vertices.push_back(v * scale);
    return OwnedTriangleMesh::Make(std::move(data));
}

void MeshCollider::AppendTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
    const Mesh* mesh = MeshInUse();
    if (!mesh) return;
    const glm::mat4 m = transform().localToWorldMatrix();
    // Indices shift past vertices already in the list: with 8 present, triangle 0, 1, 2 becomes 8,
    // 9, 10, or 8, 10, 9 when mirrored.
    const int first = static_cast<int>(vertices.size());
    for (const glm::vec3& v : mesh->vertices()) vertices.emplace_back(m * glm::vec4(v, 1.0f));
    // A mirroring placement turns the faces inside out; wind them back.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
    const std::vector<int> tris = mesh->triangles();
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        indices.push_back(first + tris[t]);
        indices.push_back(first + tris[mirrored ? t + 2 : t + 1]);
        indices.push_back(first + tris[mirrored ? t + 1 : t + 2]);
    }
}

void MeshCollider::RegisterKind() {
    TypeRegistry::Instance()
        .Register<MeshCollider>("MeshCollider")
        .Base<Collider>()
        .Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::SetSharedMesh);
}

}  // namespace engine
