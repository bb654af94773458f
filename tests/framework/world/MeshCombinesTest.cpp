/*
 * Checks how MapHelper::MeshCombines turns a list of children into one mesh, one material and one
 * atlas on a root object. A test fills m_children through Child, makes a root with Root and passes
 * both to the call, then reads the result off the root's filter and renderer. The meshes are
 * single triangles and the textures single colours, so expected vertices, indices and pixels can
 * be worked out by hand. The failure tests at the end also pin how far the root and the children
 * have been changed when the exception arrives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/mesh/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/Texture2D.h"
#include "engine/mesh/Texture3D.h"
#include "framework/FrameworkFixture.h"
#include "framework/world/MapHelper.h"

using engine::GameObject;
using engine::Transform;
using Vesk::Basic::MapHelper;

namespace {

// One triangle in the x-y plane whose corners carry the texture coordinates given.
std::shared_ptr<engine::Mesh> Triangle(std::vector<glm::vec2> uv, int subMeshes = 1) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetUV(std::move(uv));
    mesh->SetSubMeshCount(subMeshes);
    // Only the last sub-mesh gets the order 0, 1, 2; earlier ones get the reversed 0, 2, 1, so the
    // indices in a merged mesh tell which sub-mesh they came from.
    for (int s = 0; s < subMeshes; ++s) mesh->SetTriangles(s == subMeshes - 1 ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2, 1}, s);
    return mesh;
}

// With every pixel alike, one sample anywhere inside the picture is enough to tell which texture
// it came from.
std::shared_ptr<engine::Texture2D> Solid(int side, engine::Color32 colour) {
    auto texture = std::make_shared<engine::Texture2D>(side, side);
    texture->SetPixels32(std::vector<engine::Color32>(static_cast<std::size_t>(side * side), colour));
    return texture;
}

// These run from 0 to 1, so clamping leaves them unchanged, and the triangle touches three corners
// of its picture.
const std::vector<glm::vec2> kCorners{{0, 0}, {1, 0}, {0, 1}};
const engine::Color32 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

class MeshCombinesTest : public framework_test::FrameworkTest {
protected:
    // A child at `position` with a renderer (material of colour #808080 and `texture`) and a
    // filter of `mesh`, both on the child itself or on a grandchild "Body".
    Transform* Child(const std::string& name, const glm::vec3& position, std::shared_ptr<engine::BaseTexture> texture,
                     std::shared_ptr<engine::Mesh> mesh, bool onDescendant = false) {
        // Created without a parent and not under the root, so the position set here is the child's
        // world position.
        GameObject* child = GameObject::Create(name);
        child->transform().SetPosition(position);
        GameObject* holder = child;
        if (onDescendant) holder = GameObject::Create("Body", &child->transform());
        auto material = std::make_shared<engine::Material>();
        material->SetColor((engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
        material->SetMainTexture(std::move(texture));
        holder->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        holder->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
        // The child is listed even when its components sit on "Body", so the call has to look
        // below the listed transform to find them.
        m_children.push_back(&child->transform());
        return &child->transform();
    }
    // glm::quat takes w first, so the default is no rotation. The root starts without filter or
    // renderer, which leaves adding them to the call.
    Transform* Root(const glm::vec3& position = glm::vec3(0.0f), const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
        GameObject* root = GameObject::Create("Walls");
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotation);
        return &root->transform();
    }
    // Dereferences the filter and its mesh unchecked, so it may be used only once the root has
    // both.
    static const engine::Mesh& Merged(Transform* root) { return *root->gameObject().GetComponent<engine::MeshFilter>()->sharedMesh(); }
    static engine::Material& MaterialOf(Transform* root) { return *root->gameObject().GetComponent<engine::MeshRenderer>()->sharedMaterial(); }

    // The order matters: the merged mesh holds the children's vertices in list order. Tests that
    // loop over cases clear the list before each one.
    std::vector<Transform*> m_children;
};

TEST_F(MeshCombinesTest, TwoChildrenDrawAsOneMeshInTheirWorldPlacesWithTheAtlas) {
    engine::LogCapture log;
    const auto red = Solid(256, kRed), blue = Solid(256, kBlue);
    Child("A", {0, 0, 0}, red, Triangle(kCorners));
    Child("B", {5, 0, 2}, blue, Triangle(kCorners));
    Transform* root = Root();
    MapHelper::MeshCombines(root, m_children);

    EXPECT_TRUE(log.Contains("网格合并启动! 父物体=Walls,子物体数目=2"));
    const engine::Mesh& merged = Merged(root);
    ASSERT_EQ(merged.vertexCount(), 6);
    EXPECT_EQ(merged.subMeshCount(), 1);
    EXPECT_EQ(merged.vertices()[1], glm::vec3(1, 0, 0));
    // Vertex 4 is the second corner of B: (1, 0, 0) moved by B's position (5, 0, 2).
    EXPECT_EQ(merged.vertices()[4], glm::vec3(6, 0, 2));
    // B's own indices 0, 1, 2 are shifted by the three vertices of A and become 3, 4, 5.
    EXPECT_EQ(merged.triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The originals are switched off, not destroyed; left on, they would be drawn on top of the
    // merged mesh.
    for (const Transform* child : m_children) EXPECT_FALSE(child->gameObject().activeSelf());

    engine::Material& material = MaterialOf(root);
    EXPECT_EQ(material.color(), (engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    auto atlas = std::dynamic_pointer_cast<engine::Texture2D>(material.mainTexture());
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas, red);
    EXPECT_LE(atlas->width(), 1920);
    EXPECT_LE(atlas->height(), 1920);
    EXPECT_EQ(atlas->width() * atlas->height(), 2 * 256 * 256);  // packed with no gap
    // Each child's triangle lands on its own picture in the atlas.
    const std::vector<glm::vec2>& uv = merged.uv();
    ASSERT_EQ(uv.size(), 6u);
    for (std::size_t child = 0; child < 2; ++child) {
        // The middle of the triangle is sampled because its corners lie on the edge of the
        // rectangle, where rounding could pick a pixel of the neighbouring picture. Scaling by the
        // atlas size turns the 0 to 1 coordinate into a pixel position.
        const glm::vec2 centre = (uv[3 * child] + uv[3 * child + 1] + uv[3 * child + 2]) / 3.0f;
        const engine::Color32 seen = atlas->GetPixel(static_cast<int>(centre.x * static_cast<float>(atlas->width())),
                                                     static_cast<int>(centre.y * static_cast<float>(atlas->height())));
        EXPECT_EQ(seen.b, child == 0 ? 0 : 255) << child;
        EXPECT_EQ(seen.r, child == 0 ? 255 : 0) << child;
    }
}

TEST_F(MeshCombinesTest, TextureCoordinatesAreClampedBeforeTheyMoveIntoTheRectangle) {
    // The first corner lies outside on both axes and clamps to (1, 0), the second stays as it is,
    // and the third clamps from (1, 2) to (1, 1).
    const std::vector<glm::vec2> tiled{{1.5f, -0.5f}, {0.25f, 0.5f}, {1.0f, 2.0f}};
    const std::vector<std::shared_ptr<engine::Texture2D>> textures{Solid(64, kRed), Solid(32, kBlue)};
    Child("A", {0, 0, 0}, textures[0], Triangle(tiled));
    Child("B", {0, 0, 0}, textures[1], Triangle(kCorners));
    Transform* root = Root();
    MapHelper::MeshCombines(root, m_children);
    // The packing is the engine's: the same textures packed alike give the rectangles.
    engine::Texture2D probe(1920, 1920);
    // The order of the textures, the padding of 0 and the limit of 1920 must equal those used by
    // the merge, or the rectangles would differ.
    const std::vector<engine::TextureRect> rects = probe.PackTextures(textures, 0, 1920);
    const std::vector<glm::vec2> clamped{{1.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 1.0f}};
    const std::vector<glm::vec2>& uv = Merged(root).uv();
    ASSERT_EQ(uv.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Three vertices belong to each child: i / 3 gives rectangle 0 for vertices 0 to 2 and
        // rectangle 1 for 3 to 5.
        const engine::TextureRect& r = rects[i / 3];
        const glm::vec2 c = i < 3 ? clamped[i] : kCorners[i - 3];
        // A coordinate is a fraction of the rectangle: 0 gives its low edge, 1 its high edge, and
        // 0.25 a point a quarter of the way across.
        EXPECT_NEAR(uv[i].x, r.xMin() + (r.xMax() - r.xMin()) * c.x, 1e-6f) << i;
        EXPECT_NEAR(uv[i].y, r.yMin() + (r.yMax() - r.yMin()) * c.y, 1e-6f) << i;
    }
}

// The merged vertices are in world coordinates and the root's placement is not taken out of them,
// so drawing applies it once more. Only a root at the origin without rotation shows the children
// where they stood.
TEST_F(MeshCombinesTest, AMovedOrTurnedRootDrawsTheMergedMeshMovedByItsOwnPlacement) {
    Child("A", {2, 0, 0}, Solid(16, kRed), Triangle(kCorners));
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    Transform* root = Root({10, 0, 0}, turn);
    MapHelper::MeshCombines(root, m_children);
    EXPECT_EQ(Merged(root).vertices()[0], glm::vec3(2, 0, 0));  // world coordinates of the child
    const engine::Bounds drawn = root->gameObject().GetComponent<engine::MeshRenderer>()->bounds();
    const glm::vec3 expected = root->TransformPoint(Merged(root).bounds().center);
    EXPECT_NEAR(glm::distance(drawn.center, expected), 0.0f, 1e-4f);
    // The merged bounds centre on x = 2.5; the quarter turn about y brings that to 0 and the
    // root's position adds 10. A placement that was ignored would leave 2.5.
    EXPECT_GT(drawn.center.x, 9.0f);
}

// What gets switched off is the object that holds the filter. The listed child stays active, and
// with it anything else it carries.
TEST_F(MeshCombinesTest, AFilterOnADescendantSwitchesOffThatDescendantOnly) {
    Transform* child = Child("A", {0, 0, 0}, Solid(16, kRed), Triangle(kCorners), true);
    Transform* root = Root();
    MapHelper::MeshCombines(root, m_children);
    EXPECT_TRUE(child->gameObject().activeSelf());
    EXPECT_FALSE(child->Find("Body")->gameObject().activeSelf());
    EXPECT_EQ(Merged(root).vertexCount(), 3);
}

// Triangles in earlier sub-meshes are lost: this child has two triangles and brings one to the
// merged mesh.
TEST_F(MeshCombinesTest, OnlyTheLastSubMeshOfAChildReachesTheMergedMesh) {
    Child("A", {0, 0, 0}, Solid(16, kRed), Triangle(kCorners, 2));
    Transform* root = Root();
    MapHelper::MeshCombines(root, m_children);
    EXPECT_EQ(Merged(root).triangles(), (std::vector<int>{0, 1, 2}));  // the first sub-mesh was 0, 2, 1
}

TEST_F(MeshCombinesTest, TheRootKeepsItsOwnFilterAndRenderer) {
    Child("A", {0, 0, 0}, Solid(16, kRed), Triangle(kCorners));
    Transform* root = Root();
    auto* filter = root->gameObject().AddComponent<engine::MeshFilter>();
    auto* renderer = root->gameObject().AddComponent<engine::MeshRenderer>();
    MapHelper::MeshCombines(root, m_children);
    // Comparing the whole list by pointer catches both a replaced component and a second one added
    // beside it.
    EXPECT_EQ(root->gameObject().GetComponents<engine::MeshFilter>(), std::vector<engine::MeshFilter*>{filter});
    EXPECT_EQ(root->gameObject().GetComponents<engine::MeshRenderer>(), std::vector<engine::MeshRenderer*>{renderer});
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 3);
}

TEST_F(MeshCombinesTest, AChildItCannotUseFailsTheCallNamingIt) {
    // `what` is the trace label and also selects how Bad is built, so the strings compared below
    // must match the table exactly.
    struct Case {
        const char* what;
        const char* message;
    };
    const Case cases[] = {
        {"no renderer", "child=Bad has no MeshRenderer"},
        {"no filter", "child=Bad has no MeshFilter"},
        {"a 3-D main texture", "child=Bad has a main texture that is not a 2D texture"},
        {"a filter without a mesh", "child=Bad has a MeshFilter without a mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_children.clear();
        Child("Good", {0, 0, 0}, Solid(16, kRed), Triangle(kCorners));
        const std::string what = c.what;
        GameObject* bad = GameObject::Create("Bad");
        if (what != "no renderer") {
            auto material = std::make_shared<engine::Material>();
            // The other cases leave the material without a main texture, and the messages they
            // expect show that this is not what gets reported for them.
            if (what == "a 3-D main texture") material->SetMainTexture(std::make_shared<engine::Texture3D>(4, 4, 4));
            bad->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
        }
        if (what != "no filter") bad->AddComponent<engine::MeshFilter>()->SetSharedMesh(what == "a filter without a mesh" ? nullptr : Triangle(kCorners));
        m_children.push_back(&bad->transform());
        // Caught by hand, not with EXPECT_THROW, because the text of the error has to be searched
        // for the child's name and the cause.
        try {
            MapHelper::MeshCombines(Root(), m_children);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Good comes first in the list, so it would already be off if children were checked and
        // switched off one at a time.
        EXPECT_TRUE(m_children[0]->gameObject().activeSelf());  // failed before anything was switched off
    }
}

// The root is set up before the list is looked at, so an empty list throws but still leaves a
// filter, a renderer and a mesh of no vertices behind.
TEST_F(MeshCombinesTest, NoChildrenFailAfterTheRootHasItsFilterRendererAndAnEmptyMesh) {
    Transform* root = Root();
    EXPECT_THROW(MapHelper::MeshCombines(root, m_children), std::out_of_range);
    ASSERT_NE(root->gameObject().GetComponent<engine::MeshFilter>(), nullptr);
    ASSERT_NE(root->gameObject().GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_EQ(Merged(root).vertexCount(), 0);
}

// Nothing is rolled back here. A caller that catches this error and carries on has children that
// are switched off, and must turn them on again itself.
TEST_F(MeshCombinesTest, CoordinatesThatDoNotMatchTheMergedVerticesFailAtTheEndWithWhatWasSwitchedOffLeftOff) {
    struct Case {
        const char* what;
        int subMeshes;              // of child B
        std::vector<glm::vec2> uv;  // of child B
        bool bOff;
    };
    const Case cases[] = {
        // 3 coordinates for 6 merged vertices.
        {"a child without texture coordinates", 1, {}, true},
        // No entry for B: 3 merged vertices for 6 coordinates, and B's object stays on.
        {"a child without sub-meshes", 0, kCorners, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_children.clear();
        Child("A", {0, 0, 0}, Solid(16, kRed), Triangle(kCorners));
        auto mesh = Triangle(c.uv);
        // Triangle built the mesh with one sub-mesh, so a count of 1 changes nothing and 0 takes
        // that sub-mesh away while the vertices and coordinates remain.
        mesh->SetSubMeshCount(c.subMeshes);
        Child("B", {1, 0, 0}, Solid(16, kBlue), mesh);
        EXPECT_THROW(MapHelper::MeshCombines(Root(), m_children), std::invalid_argument);
        EXPECT_FALSE(m_children[0]->gameObject().activeSelf());
        // B goes off only if it contributed a sub-mesh, so its state differs between the two cases
        // while A is off in both.
        EXPECT_EQ(m_children[1]->gameObject().activeSelf(), !c.bOff);
    }
}

}  // namespace
