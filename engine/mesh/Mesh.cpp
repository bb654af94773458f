/*
 * Keeps a mesh's vertex arrays and triangle lists in step with each other. A setter checks its
 * whole argument before moving it into a member, so a throw leaves nothing half changed, and it
 * ends in Changed(), directly or through RecalculateBounds(), to raise the version. Normals,
 * texture coordinates and triangles are checked against the vertices already held, so a mesh is
 * built vertices first. CombineMeshes follows the same pattern on a larger scale: one pass checks
 * and counts, a second fills local arrays, and the members are replaced last.
 */
#include "engine/mesh/Mesh.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

std::string Count(std::size_t n, const char* what) { return std::to_string(n) + " " + what; }

// Zero values pass whatever the vertex count, because an empty channel means the mesh does not
// have it.
void RequirePerVertex(std::size_t given, std::size_t vertices, const char* channel) {
    if (given != 0 && given != vertices)
        throw std::invalid_argument("Mesh." + std::string(channel) + ": " + Count(given, channel) + " for " +
                                    Count(vertices, "vertices") + " (one per vertex, or none)");
}

template <class V>
void ResizeChannel(std::vector<V>& channel, std::size_t count) {
    // An absent channel stays absent; resizing it would turn "no normals" into a set of zero
    // normals.
    if (!channel.empty()) channel.resize(count, V(0.0f));
}

// Appends `n` values of a channel: the source's own, or zeros where the source has none.
template <class V, class Carry>
void AppendChannel(std::vector<V>& out, const std::vector<V>& source, std::size_t n, Carry carry) {
    if (source.empty()) {
        // The zeros hold the places of this source's vertices. Without them, the values of later
        // sources would slide onto the wrong vertices.
        out.insert(out.end(), n, V(0.0f));
        return;
    }
    for (const V& v : source) out.push_back(carry(v));
}

// Whether the matrix only turns (or mirrors): then it keeps unit normals unit, and the merged
// normals need no normalising.
bool IsRotation(const glm::mat3& m) {
    constexpr float kTolerance = 1e-5f;
    // For a turn or mirror the transpose is the inverse, so the product is the identity. A uniform
    // scale of 0.5 gives 0.25 on the diagonal and fails. The comparison below is negated so that
    // NaN, which compares false, fails as well.
    const glm::mat3 product = glm::transpose(m) * m;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (!(std::abs(product[c][r] - (c == r ? 1.0f : 0.0f)) <= kTolerance)) return false;
    return true;
}

}  // namespace

// The asset part starts fresh instead of being copied, and the version starts again at 0, so
// versions of a copy and its source cannot be compared.
Mesh::Mesh(const Mesh& other)
    : Asset(),
      m_vertices(other.m_vertices),
      m_normals(other.m_normals),
      m_uv(other.m_uv),
      m_subMeshes(other.m_subMeshes),
      m_bounds(other.m_bounds) {}

// The count is a parameter so that SetVertices can test the present triangles against vertices not
// yet stored. Negative indices are ruled out before the cast, which would turn them into huge
// unsigned values.
void Mesh::CheckIndices(const std::vector<int>& triangles, std::size_t vertexCount) const {
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument("Mesh triangles: " + Count(triangles.size(), "indices") + " is not a multiple of 3");
    for (std::size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<std::size_t>(triangles[i]) >= vertexCount)
            throw std::invalid_argument("Mesh triangles: index " + std::to_string(i) + " is " + std::to_string(triangles[i]) +
                                        ", outside the " + Count(vertexCount, "vertices"));
}

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].z))
            throw std::invalid_argument("Mesh.vertices: vertex " + std::to_string(i) + " is not a finite position");
    // Shrinking needs the triangles cut first: going from 4 vertices to 3 throws while a triangle
    // still names index 3.
    for (const auto& sub : m_subMeshes) CheckIndices(sub, vertices.size());
    m_vertices = std::move(vertices);
    ResizeChannel(m_normals, m_vertices.size());
    ResizeChannel(m_uv, m_vertices.size());
    RecalculateBounds();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    RequirePerVertex(normals.size(), m_vertices.size(), "normals");
    m_normals = std::move(normals);
    Changed();
}

void Mesh::SetUV(std::vector<glm::vec2> uv) {
    RequirePerVertex(uv.size(), m_vertices.size(), "uv");
    m_uv = std::move(uv);
    Changed();
}

void Mesh::SetSubMeshCount(int count) {
    if (count < 0) throw std::invalid_argument("Mesh.subMeshCount: " + std::to_string(count) + " is negative");
    // The vertices are untouched, so the bounds still hold and only the version has to move.
    m_subMeshes.resize(static_cast<std::size_t>(count));
    Changed();
}

const std::vector<int>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw std::out_of_range("Mesh.GetTriangles: sub-mesh " + std::to_string(subMesh) + " of a mesh with " +
                                Count(m_subMeshes.size(), "sub-meshes"));
    return m_subMeshes[static_cast<std::size_t>(subMesh)];
}

// Fills an existing sub-mesh and never adds one: on a new mesh even sub-mesh 0 throws until
// SetSubMeshCount has made it.
void Mesh::SetTriangles(std::vector<int> triangles, int subMesh) {
    if (subMesh < 0 || subMesh >= subMeshCount())
        throw std::out_of_range("Mesh.SetTriangles: sub-mesh " + std::to_string(subMesh) + " of a mesh with " +
                                Count(m_subMeshes.size(), "sub-meshes"));
    CheckIndices(triangles, m_vertices.size());
    m_subMeshes[static_cast<std::size_t>(subMesh)] = std::move(triangles);
    RecalculateBounds();
}

std::vector<int> Mesh::triangles() const {
    std::vector<int> all;
    // Indices need no offset, since all sub-meshes index the same vertex array.
    for (const auto& sub : m_subMeshes) all.insert(all.end(), sub.begin(), sub.end());
    return all;
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    CheckIndices(triangles, m_vertices.size());
    // Drops whatever sub-meshes there were, and also works when there were none.
    m_subMeshes.assign(1, std::move(triangles));
    RecalculateBounds();
}

void Mesh::SetSubMeshes(std::vector<std::vector<int>> subMeshes) {
    for (const auto& sub : subMeshes) CheckIndices(sub, m_vertices.size());
    m_subMeshes = std::move(subMeshes);
    RecalculateBounds();
}

// Takes in every vertex, including those no triangle uses. Callers here rely on it to raise the
// version too.
void Mesh::RecalculateBounds() {
    m_bounds = Bounds::Around(m_vertices);
    Changed();
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> normals(m_vertices.size(), glm::vec3(0.0f));
    // Sums run across all sub-meshes, so a vertex shared by two of them is shaded smoothly over
    // the seam.
    for (const auto& sub : m_subMeshes)
        for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
            // With clockwise fronts the cross product points out of the front: (0,0,0), (0,1,0),
            // (1,0,0) gives (0,0,-1), towards a viewer looking along +z.
            const glm::vec3 &a = m_vertices[sub[i]], &b = m_vertices[sub[i + 1]], &c = m_vertices[sub[i + 2]];
            // Unnormalised, the cross product weighs each face by its area.
            const glm::vec3 face = glm::cross(b - a, c - a);
            for (std::size_t k = 0; k < 3; ++k) normals[sub[i + k]] += face;
        }
    for (glm::vec3& n : normals) {
        const float length = glm::length(n);
        // A vertex in no face, or whose faces cancel out, has a zero sum that cannot be
        // normalised; it gets straight up instead.
        n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    m_normals = std::move(normals);
    Changed();
}

void Mesh::Clear() {
    m_vertices.clear();
    m_normals.clear();
    m_uv.clear();
    m_subMeshes.clear();
    RecalculateBounds();
}

void Mesh::CombineMeshes(std::span<const CombineInstance> entries, bool mergeSubMeshes, bool useMatrices) {
    std::size_t vertexTotal = 0, indexTotal = 0;
    bool anyNormals = false, anyUv = false;
    // Checks every entry before anything is built. A mesh named by two entries counts twice, as
    // its vertices are appended once per entry.
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const CombineInstance& entry = entries[e];
        if (!entry.mesh) continue;
        if (entry.subMeshIndex < 0 || entry.subMeshIndex >= entry.mesh->subMeshCount())
            throw std::out_of_range("CombineMeshes: entry " + std::to_string(e) + " asks for sub-mesh " +
                                    std::to_string(entry.subMeshIndex) + " of a mesh with " +
                                    Count(entry.mesh->m_subMeshes.size(), "sub-meshes"));
        vertexTotal += entry.mesh->m_vertices.size();
        indexTotal += entry.mesh->m_subMeshes[static_cast<std::size_t>(entry.subMeshIndex)].size();
        anyNormals = anyNormals || !entry.mesh->m_normals.empty();
        anyUv = anyUv || !entry.mesh->m_uv.empty();
    }

    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec2> uv;
    // Merging yields one sub-mesh even when no entry has a mesh; it is then empty.
    std::vector<std::vector<int>> subMeshes(mergeSubMeshes ? 1 : 0);
    vertices.reserve(vertexTotal);
    if (anyNormals) normals.reserve(vertexTotal);
    if (anyUv) uv.reserve(vertexTotal);
    if (mergeSubMeshes) subMeshes[0].reserve(indexTotal);

    for (const CombineInstance& entry : entries) {
        if (!entry.mesh) continue;
        const Mesh& source = *entry.mesh;
        // Vertices merged so far, added to each of this entry's indices: after a 24-vertex source,
        // index 0 becomes 24.
        const int base = static_cast<int>(vertices.size());
        const std::size_t n = source.m_vertices.size();
        const glm::mat4 m = useMatrices ? entry.transform : glm::mat4(1.0f);
        // The inverse transpose keeps normals square to the surface under uneven scaling. With x
        // scaled by 2, the edge (1,-1,0) becomes (2,-1,0) and the normal (1,1,0) becomes
        // (0.5,1,0), whose dot product is still 0.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
        for (const glm::vec3& p : source.m_vertices) vertices.emplace_back(m * glm::vec4(p, 1.0f));
        if (anyNormals && IsRotation(normalMatrix)) {
            AppendChannel(normals, source.m_normals, n, [&](const glm::vec3& v) { return normalMatrix * v; });
        } else if (anyNormals) {
            // A matrix that flattens (a scale of 0) has no normals to give: they stay zero.
            AppendChannel(normals, source.m_normals, n, [&](const glm::vec3& v) {
                const glm::vec3 carried = normalMatrix * v;
                const float length = glm::length(carried);
                return length > 0.0f && std::isfinite(length) ? carried / length : glm::vec3(0.0f);
            });
        }
        if (anyUv) AppendChannel(uv, source.m_uv, n, [](const glm::vec2& v) { return v; });

        // An entry without a mesh gets no sub-mesh, so later ones move down: if entry 1 has none,
        // entry 2 becomes sub-mesh 1.
        if (!mergeSubMeshes) subMeshes.emplace_back();
        std::vector<int>& out = subMeshes.back();
        const auto& triangles = source.m_subMeshes[static_cast<std::size_t>(entry.subMeshIndex)];
        // A negative determinant means the matrix mirrors, which reverses the winding. Swapping
        // the last two corners, (0,1,2) to (0,2,1), restores it.
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            out.push_back(base + triangles[i]);
            out.push_back(base + triangles[mirrored ? i + 2 : i + 1]);
            out.push_back(base + triangles[mirrored ? i + 1 : i + 2]);
        }
    }

    // Replaced only after the last source is read, because this mesh may be one of them.
    m_vertices = std::move(vertices);
    m_normals = std::move(normals);
    m_uv = std::move(uv);
    m_subMeshes = std::move(subMeshes);
    RecalculateBounds();
}

}  // namespace engine
