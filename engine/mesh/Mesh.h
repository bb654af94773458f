#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"
#include "engine/core/Bounds.h"

namespace engine {

class Mesh;

// One piece of a CombineMeshes call: which sub-mesh of which mesh, placed by which matrix. An
// entry without a mesh adds nothing.
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    int subMeshIndex = 0;
    glm::mat4 transform{1.0f};
};

// Triangles over shared vertices: positions, normals and one texture-coordinate set per vertex
// (normals and texture coordinates may be absent, or there for every vertex), and sub-meshes
// that each list triangles as three vertex indices apiece. Front faces wind clockwise seen
// from the front, in the engine's left-handed world (x right, y up, z forward).
//
// Mesh assets ("Mesh": .gltf, .glb) are glTF 2.0 files; the built-in meshes are named
// "Builtin/Cube", "Builtin/Plane", "Builtin/Quad", "Builtin/Sphere", "Builtin/Capsule" and
// "Builtin/Cylinder", and documents reach them by those names.
//
// Every setter checks what it is given and throws std::invalid_argument naming the fault,
// leaving the mesh as it was.
class Mesh : public Asset {
public:
    Mesh() = default;
    // A copy of the geometry, belonging to nobody (an instance made from a shared mesh).
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    static const AssetKind& Kind();
    // The built-in mesh of that name, shared by every caller; null for any other name.
    static std::shared_ptr<Mesh> Builtin(std::string_view name);

    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    const std::vector<glm::vec3>& vertices() const { return m_vertices; }
    // Finite positions. A different count than before resizes the normals and texture
    // coordinates to match (new ones are zero); every triangle must still index a vertex.
    void SetVertices(std::vector<glm::vec3> vertices);
    const std::vector<glm::vec3>& normals() const { return m_normals; }
    // One per vertex, or none.
    void SetNormals(std::vector<glm::vec3> normals);
    // The first texture-coordinate set: one per vertex, or none.
    const std::vector<glm::vec2>& uv() const { return m_uv; }
    void SetUV(std::vector<glm::vec2> uv);

    int subMeshCount() const { return static_cast<int>(m_subMeshes.size()); }
    // Fewer sub-meshes drops the last ones; more adds empty ones.
    void SetSubMeshCount(int count);
    // Throws std::out_of_range for a sub-mesh that is not there.
    const std::vector<int>& GetTriangles(int subMesh) const;
    // A multiple of three indices, each naming a vertex; the bounds follow.
    void SetTriangles(std::vector<int> triangles, int subMesh);
    // Every sub-mesh's triangles, one after the other.
    std::vector<int> triangles() const;
    // Makes it one sub-mesh of these triangles.
    void SetTriangles(std::vector<int> triangles);
    // Replaces every sub-mesh at once, each checked as SetTriangles checks it: a mesh of many
    // parts is set in time linear in its size.
    void SetSubMeshes(std::vector<std::vector<int>> subMeshes);

    // The box around the vertices, in the mesh's own space.
    const Bounds& bounds() const { return m_bounds; }
    void RecalculateBounds();
    // Each vertex's normal becomes the area-weighted mean of the faces around it.
    void RecalculateNormals();
    // No vertices, no sub-meshes.
    void Clear();

    // Replaces this mesh by the entries' geometry: each entry brings its mesh's whole vertex
    // arrays (so the merged vertices line up with the sources' vertex arrays laid end to end)
    // and the triangles of its sub-mesh. With mergeSubMeshes everything is one sub-mesh, else
    // each entry is one; with useMatrices positions and normals are carried by the entry's
    // matrix (a mirroring matrix turns the triangles round so they keep facing out). A channel
    // (normals, texture coordinates) that some sources lack is zero for their vertices, and
    // absent when no source has it. Throws std::out_of_range naming the entry whose sub-mesh
    // index is not one of its mesh's; the mesh is then unchanged. A mesh may combine itself.
    void CombineMeshes(std::span<const CombineInstance> entries, bool mergeSubMeshes = true, bool useMatrices = true);

    // Rises with every change, so what is made from a mesh (a collision shape, a drawing) can
    // tell whether it is still current.
    std::uint64_t version() const { return m_version; }

protected:
    // A mesh filed under a name that is not in the store (the built-in meshes).
    explicit Mesh(std::string name) : Asset(std::move(name)) {}

private:
    void CheckIndices(const std::vector<int>& triangles, std::size_t vertexCount) const;
    void Changed() { ++m_version; }

    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec3> m_normals;
    std::vector<glm::vec2> m_uv;
    std::vector<std::vector<int>> m_subMeshes;
    Bounds m_bounds;
    std::uint64_t m_version = 0;
};

}  // namespace engine
