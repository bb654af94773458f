// MeshFilter, MeshRenderer and Material: shared and own instances, world bounds, documents.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "../assets/AssetFiles.h"
#include "engine/assets/DocumentError.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Template.h"
#include "engine/mesh/Material.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshKinds.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/Texture2D.h"
#include "engine/mesh/Texture3D.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Gives each test a running engine, the mesh kinds and an empty store over a folder of its own.
// SetUp runs before every test, so registering the kinds is repeated within a process.
class MeshComponents : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterMeshKinds();
        ResourcesStore::Instance().Reset();
        // The root is set after the reset, so the store begins without resources from an earlier
        // test and reads from this fixture's folder.
        ResourcesStore::Instance().SetRoot(m_temp.Resolve("Resources"));
    }
    void TearDown() override {
        ResourcesStore::Instance().Reset();
        EngineTest::TearDown();
    }
    void Put(std::string_view file, std::string_view text) { m_temp.Write("Resources/" + std::string(file), assets_test::FromText(text)); }

    // A member of the fixture, so it is still there while TearDown runs and goes when the fixture
    // object is destroyed.
    assets_test::TempFolder m_temp;
};

TEST_F(MeshComponents, AFiltersOwnMeshIsACopyThatLeavesTheSharedOneAlone) {
    auto* go = GameObject::Create("Box");
    auto* filter = go->AddComponent<MeshFilter>();
    const auto shared = Mesh::Builtin("Builtin/Cube");
    filter->SetSharedMesh(shared);

    // The first call to mesh() copies the shared mesh and puts the copy in its place; from then on
    // sharedMesh() returns the copy too.
    const auto own = filter->mesh();
    ASSERT_NE(own, shared);
    EXPECT_EQ(filter->mesh(), own) << "made once";
    EXPECT_EQ(filter->sharedMesh(), own);
    // Puts every corner of the copy on one point, which would shrink the shared cube's bounds to
    // nothing if the two still used the same vertices. The count stays the same, so the triangles
    // keep valid indices.
    own->SetVertices(std::vector<glm::vec3>(static_cast<std::size_t>(own->vertexCount()), glm::vec3(7.0f)));
    EXPECT_EQ(shared->bounds().size(), glm::vec3(1.0f));

    // A filter that was given no mesh makes an empty one when asked for its own, so the caller
    // does not get null.
    auto* empty = GameObject::Create("Empty")->AddComponent<MeshFilter>();
    ASSERT_NE(empty->mesh(), nullptr);
    EXPECT_EQ(empty->mesh()->vertexCount(), 0);
}

TEST_F(MeshComponents, ARenderersOwnMaterialIsACopyWithTheSameColourAndTexture) {
    auto shared = std::make_shared<Material>();
    shared->SetColor({1, 0, 0, 1});
    shared->SetMainTexture(std::make_shared<Texture2D>(2, 2));
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    const auto own = a->material();
    ASSERT_NE(own, shared);
    // The pointers are compared: the copied material refers to the same texture object and does
    // not duplicate it.
    EXPECT_EQ(own->mainTexture(), shared->mainTexture());
    EXPECT_EQ(own->color(), shared->color());
    own->SetColor({0, 1, 0, 1});
    EXPECT_EQ(a->sharedMaterial(), own);
    // Taking an own material changes renderer a alone; b still holds the shared one, whose colour
    // must stay red.
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(shared->color(), (Color{1, 0, 0, 1}));

    Material copy(*shared);
    EXPECT_EQ(copy.path(), "");
    EXPECT_EQ(copy.mainTexture()->dimension(), BaseTexture::Dimension::Tex2D);
    // The main texture can be of either kind, so code that reads it has to ask for its dimension
    // first.
    copy.SetMainTexture(std::make_shared<Texture3D>(2, 2, 2));
    EXPECT_EQ(copy.mainTexture()->dimension(), BaseTexture::Dimension::Tex3D);
}

TEST_F(MeshComponents, WorldBoundsFollowTheObjectsPlacement) {
    auto* go = GameObject::Create("Box");
    go->transform().SetLocalPosition({10, 0, 0});
    go->transform().SetLocalScale({2, 4, 2});
    go->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    auto* renderer = go->AddComponent<MeshRenderer>();
    // Without a mesh the bounds are a point at the object's position, given as centre and extents.
    EXPECT_EQ(renderer->bounds(), (Bounds{{10, 0, 0}, {0, 0, 0}})) << "no mesh yet";
    go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Builtin("Builtin/Cube"));
    const Bounds b = renderer->bounds();
    EXPECT_NEAR(glm::length(b.center - glm::vec3(10, 0, 0)), 0.0f, 1e-5f);
    // The cube's half size 0.5 scaled by (2, 4, 2) is (1, 2, 1), and the quarter turn about z
    // swaps x and y to (2, 1, 1). A small tolerance is needed because the rotation is not exact in
    // floats.
    EXPECT_NEAR(glm::length(b.extents - glm::vec3(2, 1, 1)), 0.0f, 1e-5f);
}

TEST_F(MeshComponents, LiveRenderersAreTheEnabledOnesOfActiveObjects) {
    auto* go = GameObject::Create("Box");
    auto* renderer = go->AddComponent<MeshRenderer>();
    EXPECT_EQ(MeshRenderer::Live(), std::vector<MeshRenderer*>{renderer});
    renderer->SetEnabled(false);
    EXPECT_TRUE(MeshRenderer::Live().empty());
    // Enabled again before the object is switched off, so the second empty list can come only from
    // the inactive object.
    renderer->SetEnabled(true);
    go->SetActive(false);
    EXPECT_TRUE(MeshRenderer::Live().empty());
}

TEST_F(MeshComponents, LiveRenderersKeepTheOrderTheyBecameSoWhileOthersLeaveAndReturn) {
    std::vector<MeshRenderer*> r;
    for (const char* name : {"A", "B", "C", "D"}) r.push_back(GameObject::Create(name)->AddComponent<MeshRenderer>());
    r[1]->SetEnabled(false);
    r[3]->gameObject().SetActive(false);
    r[1]->SetEnabled(true);
    // B leaves and D leaves, which gives A, C; B then returns at the end and not to its old place,
    // hence A, C, B.
    EXPECT_EQ(MeshRenderer::Live(), (std::vector<MeshRenderer*>{r[0], r[2], r[1]}));
    // Destroying an object takes its renderer out of the list at once. r[2] dangles from here on
    // and must not be used again.
    Object::DestroyImmediate(&r[2]->gameObject());
    r[0]->SetEnabled(false);
    r[3]->gameObject().SetActive(true);
    // With C destroyed and A disabled only B is left, and D joins behind it when its object
    // becomes active.
    EXPECT_EQ(MeshRenderer::Live(), (std::vector<MeshRenderer*>{r[1], r[3]}));
    r[1]->SetEnabled(false);
    EXPECT_EQ(MeshRenderer::Live(), std::vector<MeshRenderer*>{r[3]});
}

TEST_F(MeshComponents, DocumentsNameBuiltinMeshesAndMaterialFiles) {
    Put("Textures/Wall.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"><rect width="2" height="2" fill="#00FF00"/></svg>)");
    // Names the picture by its resource path without the extension, so both files must be written
    // before the template that leads to them is instantiated.
    Put("Materials/Wall.mat", R"(<Material color="#FF8000" mainTexture="Textures/Wall"/>)");
    const auto prefab = Template::FromText(R"(<Template>
  <Object name="Wall" position="0 1 0">
    <MeshFilter sharedMesh="Builtin/Cylinder"/>
    <MeshRenderer sharedMaterial="Materials/Wall"/>
  </Object>
</Template>)",
                                           "Wall.prefab");
    GameObject* wall = Instantiate(prefab);
    ASSERT_NE(wall, nullptr);
    // Equality of pointers: the document and the direct call must get the same built-in mesh
    // object, not two equal ones.
    EXPECT_EQ(wall->GetComponent<MeshFilter>()->sharedMesh(), Mesh::Builtin("Builtin/Cylinder"));
    const auto material = wall->GetComponent<MeshRenderer>()->sharedMaterial();
    ASSERT_NE(material, nullptr);
    // 80 in hex is 128, so green is 128 / 255; a colour written without alpha is opaque.
    EXPECT_EQ(material->color(), (Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    // The material returns its texture by the base type, and the cast gives null if it is not a
    // Texture2D.
    const auto texture = std::dynamic_pointer_cast<Texture2D>(material->mainTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetPixel(1, 1), (Color32{0, 255, 0, 255}));
}

TEST_F(MeshComponents, AMalformedMaterialFileIsAnErrorNamingItsLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<Material\n colour=\"#FFFFFF\"/>", "Materials/Bad.mat:2: unknown attribute \"colour\" (a material has color and mainTexture)"},
        {"<Material color=\"pink\"/>", "Materials/Bad.mat:1: color: "},
        {"<Material><Pass/></Material>", "Materials/Bad.mat:1: a material holds no elements or text"},
        {"<Shader/>", "Materials/Bad.mat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The text is passed in directly and no file is written; the path serves the error
            // messages.
            Material::FromText(c.text, "Materials/Bad.mat");
            ADD_FAILURE() << "no error";
        } catch (const DocumentError& e) {
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the expected text and leaves the rest open.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
