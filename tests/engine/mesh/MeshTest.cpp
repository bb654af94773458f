// Meshes: their checked setters, combining, and the built-in shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/mesh/Mesh.h"

using namespace engine;

namespace {

// A unit quad in the xy plane facing -z, as two triangles, with normals and texture coordinates.
std::shared_ptr<Mesh> Quad() {
    auto mesh = std::make_shared<Mesh>();
    // Vertices go first: normals and texture coordinates must match their number, and triangles
    // may only name vertices that exist.
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    mesh->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // Both triangles share the diagonal from 0 to 2. For the first, the edges (0, 1, 0) and (1, 1,
    // 0) have the cross product (0, 0, -1), along the stored normals.
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

// The quad's vertices as two sub-meshes, one triangle each.
std::shared_ptr<Mesh> TwoPieces() {
    auto mesh = std::make_shared<Mesh>(*Quad());
    // Must come before the triangles are set, since sub-mesh 1 is refused while the mesh has only
    // one.
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->SetTriangles({0, 2, 3}, 1);
    return mesh;
}

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-5f; }

// Takes i as the place of a triangle's first index in t, not as a triangle number, so callers step
// by 3. The result is not normalised: its length is twice the area, and 0 for a triangle without
// area.
glm::vec3 FaceNormal(const Mesh& m, const std::vector<int>& t, std::size_t i) {
    const auto& v = m.vertices();
    return glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
}

TEST(MeshCombine, EntriesBringTheirWholeVertexArraysAndTheirSubMeshTriangles) {
    const auto pieces = TwoPieces();
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), {10, 0, 0});
    // The first entry uses only the second triangle of its mesh; the second entry brings a whole
    // quad, moved by 10 along x.
    const CombineInstance entries[] = {{pieces, 1, glm::mat4(1.0f)}, {Quad(), 0, moved}};
    struct Case {
        bool merge, matrices;
        int subMeshes;
        glm::vec3 secondFirstVertex;
    };
    // The third case ignores the matrices, so the second quad stays at the origin.
    for (const Case c : {Case{true, true, 1, {10, 0, 0}}, Case{false, true, 2, {10, 0, 0}}, Case{true, false, 1, {0, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << "merge " << c.merge << " matrices " << c.matrices);
        Mesh out;
        out.CombineMeshes(entries, c.merge, c.matrices);

        // Four vertices from each entry, although the first entry's triangle uses only three of
        // its own.
        ASSERT_EQ(out.vertexCount(), 8);
        ASSERT_EQ(out.uv().size(), 8u);
        EXPECT_EQ(out.uv()[5], glm::vec2(0, 1));
        EXPECT_TRUE(Near(out.vertices()[4], c.secondFirstVertex));
        ASSERT_EQ(out.subMeshCount(), c.subMeshes);
        // The second entry's indices are shifted by the 4 vertices before them: 0, 1, 2, 0, 2, 3
        // become 4, 5, 6, 4, 6, 7.
        const std::vector<int> expected{0, 2, 3, 4, 5, 6, 4, 6, 7};
        EXPECT_EQ(out.triangles(), expected);
        if (!c.merge) {
            // Unmerged, each entry keeps a sub-mesh of its own, but its indices still count
            // through the combined vertices.
            EXPECT_EQ(out.GetTriangles(1), std::vector<int>({4, 5, 6, 4, 6, 7}));
        }
        // The quad's right edge is at x = 1, and at 11 once moved.
        EXPECT_EQ(out.bounds().max().x, c.matrices ? 11.0f : 1.0f);
    }
}

TEST(MeshCombine, MatricesTurnNormalsAndAMirrorKeepsFacesPointingOut) {
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 1, 0});
    // The negative scale turns the winding round, and the factor 2 makes normals need rescaling to
    // unit length.
    const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), {-2, 1, 1});
    for (const glm::mat4& m : {turned, mirrored}) {
        const CombineInstance entry{Quad(), 0, m};
        Mesh out;
        out.CombineMeshes(std::span(&entry, 1));
        const glm::vec3 normal = out.normals()[0];
        EXPECT_NEAR(glm::length(normal), 1.0f, 1e-5f);
        // Normals go through the inverse transpose of the matrix, which keeps them at right angles
        // to the surface under uneven scaling.
        EXPECT_TRUE(Near(normal, glm::normalize(glm::vec3(glm::transpose(glm::inverse(glm::mat3(m))) * glm::vec3(0, 0, -1)))));
        const auto& t = out.GetTriangles(0);
        // The mirror passes only if its triangles are reversed: with the old order the first face
        // would point along +z while the normal points along -z.
        for (std::size_t i = 0; i < t.size(); i += 3) EXPECT_GT(glm::dot(FaceNormal(out, t, i), normal), 0.0f);
    }
}

TEST(MeshCombine, ChannelsSomeSourcesLackAreZeroAndEmptyEntriesAddNothing) {
    auto bare = std::make_shared<Mesh>();
    bare->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    bare->SetTriangles({0, 2, 1});
    // The middle entry has no mesh. It adds no vertices, so the quad begins at index 3 and the
    // total is 3 + 4 = 7.
    const CombineInstance entries[] = {{bare, 0, glm::mat4(1.0f)}, {}, {Quad(), 0, glm::mat4(1.0f)}};
    Mesh out;
    out.CombineMeshes(entries);
    ASSERT_EQ(out.vertexCount(), 7);
    ASSERT_EQ(out.uv().size(), 7u);
    // The bare mesh has no texture coordinates, but the quad does, so the bare vertices are filled
    // with zeros to keep one per vertex.
    EXPECT_EQ(out.uv()[1], glm::vec2(0, 0));
    // Index 4 is the quad's second vertex, after the 3 bare ones.
    EXPECT_EQ(out.uv()[4], glm::vec2(0, 1));
    EXPECT_EQ(out.normals()[2], glm::vec3(0, 0, 0));

    // Reuses the same target: with no source that has the channels, they are left empty instead of
    // filled with zeros, and the earlier result is gone.
    const CombineInstance onlyBare{bare, 0, glm::mat4(1.0f)};
    out.CombineMeshes(std::span(&onlyBare, 1));
    EXPECT_TRUE(out.uv().empty());
    EXPECT_TRUE(out.normals().empty());
}

TEST(MeshCombine, AFlatteningMatrixLeavesZeroNormalsNotNaN) {
    // A scale of 0 along z leaves a matrix without an inverse, so the usual way to turn normals
    // would divide by zero. NaN equals nothing, itself included, so the comparison below would
    // catch it.
    const CombineInstance entry{Quad(), 0, glm::scale(glm::mat4(1.0f), {1, 1, 0})};
    Mesh out;
    out.CombineMeshes(std::span(&entry, 1));
    for (const glm::vec3& n : out.normals()) EXPECT_EQ(n, glm::vec3(0.0f));
}

TEST(MeshCombine, ASubMeshTheMeshLacksFailsAndLeavesTheTargetAsItWas) {
    auto target = Quad();
    // Entry 0 is valid and entry 1 is not, since its mesh has only sub-meshes 0 and 1. The valid
    // entry must not reach the target before the fault is found.
    const CombineInstance entries[] = {{Quad(), 0, glm::mat4(1.0f)}, {TwoPieces(), 2, glm::mat4(1.0f)}};
    try {
        target->CombineMeshes(entries);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "CombineMeshes: entry 1 asks for sub-mesh 2 of a mesh with 2 sub-meshes");
    }
    EXPECT_EQ(target->vertexCount(), 4);
    EXPECT_EQ(target->triangles().size(), 6u);
}

TEST(MeshCombine, AMeshMayCombineItself) {
    auto mesh = Quad();
    // Both sources are the mesh being written, so their data has to be read before the target is
    // replaced.
    const CombineInstance entries[] = {{mesh, 0, glm::mat4(1.0f)}, {mesh, 0, glm::translate(glm::mat4(1.0f), {0, 0, 5})}};
    mesh->CombineMeshes(entries);
    EXPECT_EQ(mesh->vertexCount(), 8);
    // Vertex 7 is the last of the second copy: (1, 0, 0) moved by 5 along z.
    EXPECT_TRUE(Near(mesh->vertices()[7], {1, 0, 5}));
}

TEST(MeshSetters, RefuseWhatDoesNotFitAndKeepTheMesh) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(Mesh&)> change;
        const char* message;
    };
    // In "index 2 is 4" the first number is the place in the list and the second the value found
    // there. Shrinking to 2 vertices is refused because the quad's triangles still use vertex 2.
    const Case cases[] = {
        {"index past the vertices", [](Mesh& m) { m.SetTriangles({0, 1, 4}); },
         "Mesh triangles: index 2 is 4, outside the 4 vertices"},
        {"not whole triangles", [](Mesh& m) { m.SetTriangles({0, 1}); }, "Mesh triangles: 2 indices is not a multiple of 3"},
        {"negative index", [](Mesh& m) { m.SetTriangles({0, -1, 2}, 0); },
         "Mesh triangles: index 1 is -1, outside the 4 vertices"},
        {"short uv", [](Mesh& m) { m.SetUV({{0, 0}}); }, "Mesh.uv: 1 uv for 4 vertices (one per vertex, or none)"},
        {"long normals", [](Mesh& m) { m.SetNormals(std::vector<glm::vec3>(5)); },
         "Mesh.normals: 5 normals for 4 vertices (one per vertex, or none)"},
        {"NaN vertex", [nan](Mesh& m) { m.SetVertices({{0, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {0, 0, 0}}); },
         "Mesh.vertices: vertex 1 is not a finite position"},
        {"vertices the triangles outrun", [](Mesh& m) { m.SetVertices({{0, 0, 0}, {1, 0, 0}}); },
         "Mesh triangles: index 2 is 2, outside the 2 vertices"},
        {"sub-mesh not there", [](Mesh& m) { m.SetTriangles({0, 1, 2}, 1); },
         "Mesh.SetTriangles: sub-mesh 1 of a mesh with 1 sub-meshes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mesh = Quad();
        // The version is read before the change, to show that a refused change does not count as
        // one.
        const auto before = mesh->version();
        try {
            c.change(*mesh);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(mesh->version(), before);
        EXPECT_EQ(mesh->vertexCount(), 4);
        EXPECT_EQ(mesh->triangles(), std::vector<int>({0, 1, 2, 0, 2, 3}));
    }
}

TEST(MeshSetters, NewVertexCountsResizeTheOtherChannels) {
    auto mesh = Quad();
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}});
    // Setting other vertices may change their number, and the other channels follow from 4 to 5;
    // setting a channel of the wrong length directly is refused.
    EXPECT_EQ(mesh->uv().size(), 5u);
    EXPECT_EQ(mesh->normals().size(), 5u);
    // The bounds already include the new vertex at x = 2, without a separate call to update them.
    EXPECT_EQ(mesh->bounds().max(), glm::vec3(2, 1, 0));
}

TEST(BuiltinMeshes, HaveTheirSizesAndEveryFaceLooksOut) {
    struct Case {
        const char* name;
        glm::vec3 size;
    };
    // The plane has no height and the quad no depth; the check for closed shapes below relies on
    // these zeros.
    for (const Case c : {Case{"Builtin/Cube", {1, 1, 1}}, Case{"Builtin/Plane", {10, 0, 10}}, Case{"Builtin/Quad", {1, 1, 0}},
                         Case{"Builtin/Sphere", {1, 1, 1}}, Case{"Builtin/Capsule", {1, 2, 1}},
                         Case{"Builtin/Cylinder", {1, 2, 1}}}) {
        SCOPED_TRACE(c.name);
        const auto mesh = Mesh::Builtin(c.name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh, Mesh::Builtin(c.name)) << "one shared instance";
        EXPECT_EQ(mesh->path(), c.name);
        EXPECT_TRUE(Near(mesh->bounds().size(), c.size));
        EXPECT_TRUE(Near(mesh->bounds().center, {0, 0, 0}));
        ASSERT_EQ(mesh->normals().size(), static_cast<std::size_t>(mesh->vertexCount()));
        ASSERT_EQ(mesh->uv().size(), static_cast<std::size_t>(mesh->vertexCount()));
        const auto t = mesh->triangles();
        ASSERT_FALSE(t.empty());
        int faces = 0;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const glm::vec3 face = FaceNormal(*mesh, t, i);
            if (glm::length(face) < 1e-6f) continue;  // the poles of round shapes
            // Counted so that a shape whose triangles were all skipped as having no area cannot
            // pass.
            ++faces;
            // Clockwise seen from outside: the face's cross product runs along its normals, and
            // away from the middle for closed shapes.
            EXPECT_GT(glm::dot(face, mesh->normals()[t[i]]), 0.0f) << "triangle " << i / 3;
            const glm::vec3 centre = (mesh->vertices()[t[i]] + mesh->vertices()[t[i + 1]] + mesh->vertices()[t[i + 2]]) / 3.0f;
            // In a flat shape around the origin the centre lies in the face's own plane, so the
            // product would be 0 and say nothing. In the closed ones the centre points outwards
            // from the middle.
            if (c.size.y > 0 && c.size.z > 0) {
                EXPECT_GT(glm::dot(face, centre), 0.0f) << "triangle " << i / 3;
            }
        }
        EXPECT_GT(faces, 0);
    }
    // An unknown shape gives null rather than an error, and the same goes for a known shape
    // without its "Builtin/" prefix.
    EXPECT_EQ(Mesh::Builtin("Builtin/Teapot"), nullptr);
    EXPECT_EQ(Mesh::Builtin("Cube"), nullptr);
}

TEST(BuiltinMeshes, TheQuadFacesTheCameraThatLooksAlongZ) {
    const auto quad = Mesh::Builtin("Builtin/Quad");
    const auto t = quad->triangles();
    // A negative z means the face looks back at a camera that stands at negative z and looks along
    // +z, as the quad built by hand above does.
    for (std::size_t i = 0; i < t.size(); i += 3) EXPECT_LT(FaceNormal(*quad, t, i).z, 0.0f);
}

}  // namespace
