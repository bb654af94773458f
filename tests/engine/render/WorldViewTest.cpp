// The 3-D view, drawn headless by SDL's software renderer: what lands on which pixel.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Template.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshKinds.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/Texture2D.h"
#include "engine/render/3d/Light.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/null/NullPresenter.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/ui/UIKinds.h"
#include "engine/view/Camera.h"
#include "RenderImages.h"
#include "support/EngineFixture.h"

using namespace engine;
using render_test::PixelIs;

namespace {

// The view's centre is pixel (160, 120); the checks below state their points as offsets from it.
constexpr int kWidth = 320, kHeight = 240;

// Takes degrees, which glm's quaternion constructor needs as radians.
glm::quat Euler(float x, float y, float z) { return glm::quat(glm::radians(glm::vec3(x, y, z))); }

// Gives each test an engine, a headless presenter and a renderer drawing into it. Tests place
// objects in the scene, call Draw and look at pixels or at the number of triangles that were
// submitted.
class WorldView : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The ambient light is static and outlives a test, so it is set to the default both here
        // and in TearDown.
        RenderSettings::SetAmbientLight(RenderSettings::kDefaultAmbient);
        presenter = SdlPresenter::Headless(kWidth, kHeight);
        renderer = std::make_unique<CanvasRenderer>(*presenter);
    }
    void TearDown() override {
        // The renderer was built on a reference to the presenter, so it goes first; the engine
        // underneath both goes last.
        renderer.reset();
        presenter.reset();
        RenderSettings::SetAmbientLight(RenderSettings::kDefaultAmbient);
        EngineTest::TearDown();
    }

    // A perspective camera at (0, 0, -5) looking along +z, or an orthographic one.
    Camera* MakeCamera(bool orthographic = false) {
        auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(1.0f);
        camera->transform().SetPosition({0, 0, -5});
        return camera;
    }
    // The mesh name also names the object. Each shape gets a material of its own, so changing one
    // shape's colour or texture leaves the others alone.
    GameObject* MakeShape(const char* mesh, const Color& color, std::shared_ptr<BaseTexture> texture = nullptr) {
        GameObject* go = GameObject::Create(mesh);
        go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Builtin(mesh));
        auto material = std::make_shared<Material>();
        material->SetColor(color);
        material->SetMainTexture(std::move(texture));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        return go;
    }
    // With no rotation the light shines along +z, the way the camera looks.
    Light* MakeLight(const glm::quat& rotation) {
        auto* light = GameObject::Create("Sun")->AddComponent<Light>();
        light->transform().SetRotation(rotation);
        return light;
    }
    PixelImage Draw() {
        renderer->Draw();
        return presenter->ReadPixels();
    }
    // How many triangles the last frame drew in the 3-D view.
    std::size_t TrianglesDrawn() const {
        std::size_t n = 0;
        // Commands of other shapes are passed over. Geometry carries three vertices for each
        // triangle.
        for (const DrawCommand& c : renderer->lastFrame().commands)
            if (const auto* g = std::get_if<GeometryDraw>(&c.shape)) n += g->vertices.size() / 3;
        return n;
    }

    std::unique_ptr<SdlPresenter> presenter;
    std::unique_ptr<CanvasRenderer> renderer;
};

TEST_F(WorldView, ALitCubeDrawsWhereTheCameraSeesItAndOnlyItsFrontFace) {
    MakeCamera();
    MakeShape("Builtin/Cube", {1, 0, 0, 1});
    MakeLight(Euler(0, 0, 0));  // shining along +z, straight onto the face the camera sees

    const PixelImage image = Draw();
    // 60 degrees up and down over 240 pixels: the face 4.5 ahead, 1 high, spans about 46 pixels.
    EXPECT_TRUE(PixelIs(image, 160, 120, 255, 0, 0, 2)) << "the lit face: red times (ambient + light), capped";
    // Half of the 46 pixel face is 23, so an offset of 20 is still on it and 26 is beside it.
    EXPECT_TRUE(PixelIs(image, 160 + 20, 120 - 20, 255, 0, 0, 2));
    EXPECT_TRUE(PixelIs(image, 160 + 26, 120, 0, 0, 0, 0)) << "beside the cube";
    EXPECT_TRUE(PixelIs(image, 5, 5, 0, 0, 0, 0));
    // One square face is two triangles; the whole cube would be twelve.
    EXPECT_EQ(TrianglesDrawn(), 2u) << "the five faces turned away are culled";
}

TEST_F(WorldView, FacesAreLitByHowSquarelyTheLightMeetsThemPlusTheAmbientLight) {
    MakeCamera();
    // Turned by 45 degrees, the cube shows the camera an upright edge in the middle, with one face
    // to each side.
    MakeShape("Builtin/Cube", {1, 1, 1, 1})->transform().SetRotation(Euler(0, 45, 0));
    MakeLight(Euler(0, 45, 0));  // along the face that looks left-forward: it gets no light

    const PixelImage image = Draw();
    // The face on the left looks along (-0.71, 0, -0.71) and meets the light square on; the one
    // on the right looks along (0.71, 0, -0.71), side on to the light, with the ambient 0.2 alone.
    EXPECT_TRUE(PixelIs(image, 160 - 15, 120, 255, 255, 255, 2));
    // Ambient alone: 0.2 * 255 = 51. The left face adds the full light to that, 1.2, and is capped
    // at 255.
    EXPECT_TRUE(PixelIs(image, 160 + 15, 120, 51, 51, 51, 2));
}

TEST_F(WorldView, AQuadTurnedAwayIsNotDrawn) {
    MakeCamera();
    GameObject* quad = MakeShape("Builtin/Quad", {0, 1, 0, 1});
    // Full ambient light shows a shape in its plain colour without a Light in the scene, so
    // colours can be compared exactly.
    RenderSettings::SetAmbientLight({1, 1, 1, 1});
    EXPECT_TRUE(PixelIs(Draw(), 160, 120, 0, 255, 0, 0));
    // Half a turn shows the camera the back of the quad, which is culled. The triangle count
    // proves that it wasn't merely drawn in black.
    quad->transform().SetRotation(Euler(0, 180, 0));
    EXPECT_TRUE(PixelIs(Draw(), 160, 120, 0, 0, 0, 0));
    EXPECT_EQ(TrianglesDrawn(), 0u);
}

TEST_F(WorldView, TheTextureIsMultipliedByTheColourTheRightWayUp) {
    MakeCamera(true);
    RenderSettings::SetAmbientLight({1, 1, 1, 1});
    auto texture = std::make_shared<Texture2D>(2, 2);
    // Row 0 of the texture is the bottom row, while y in the image counts down from the top; a
    // flipped texture would swap the colours checked below.
    texture->SetPixel(0, 0, {255, 0, 0, 255});      // lower left
    texture->SetPixel(1, 0, {0, 255, 0, 255});      // lower right
    texture->SetPixel(0, 1, {0, 0, 255, 255});      // upper left
    texture->SetPixel(1, 1, {255, 255, 255, 255});  // upper right
    GameObject* quad = MakeShape("Builtin/Quad", {1, 1, 0.5f, 1}, texture);
    // The quad becomes 240 pixels square, from x 40 to 280. Each of the four texels covers 120 by
    // 120 pixels, and the samples lie near the middle of them.
    quad->transform().SetLocalScale({2, 2, 1});

    PixelImage image = Draw();
    // Orthographic size 1: the quad, 2 high, fills the height; 240 pixels across the middle.
    EXPECT_TRUE(PixelIs(image, 100, 180, 255, 0, 0, 1));
    EXPECT_TRUE(PixelIs(image, 220, 180, 0, 255, 0, 1));
    EXPECT_TRUE(PixelIs(image, 100, 60, 0, 0, 128, 1)) << "blue times the colour's half blue";
    EXPECT_TRUE(PixelIs(image, 220, 60, 255, 255, 128, 1));
    EXPECT_TRUE(PixelIs(image, 20, 120, 0, 0, 0, 0)) << "left of the quad";

    // Changes the texture in place, with the same object and material, so a copy kept from the
    // first frame would show the old red.
    texture->SetPixel(0, 0, {0, 0, 0, 255});
    image = Draw();
    EXPECT_TRUE(PixelIs(image, 100, 180, 0, 0, 0, 1)) << "a changed pixel shows in the next frame";
}

// Two triangles in a row that share an edge and have a square corner, but make no rectangle:
// SDL's software renderer would take them for one and lose the first. Both must show.
TEST_F(WorldView, TrianglesThatShareAnEdgeWithoutMakingARectangleBothDraw) {
    GeometryDraw g;
    const auto at = [](float x, float y) { ShadedVertex v; v.x = x, v.y = y, v.r = 200, v.g = 10, v.b = 10; return v; };
    g.vertices = {at(160, 120), at(280, 120), at(280, 240),   // below the edge from (160, 120) to (280, 120)
                  at(160, 0), at(280, 120), at(160, 120)};    // above it, with a square corner at (160, 120)
    presenter->BeginFrame(Color::Black());
    presenter->DrawGeometry(g, std::nullopt);
    presenter->EndFrame();
    const PixelImage image = presenter->ReadPixels();
    EXPECT_TRUE(PixelIs(image, 260, 200, 200, 10, 10, 1)) << "the first triangle";
    EXPECT_TRUE(PixelIs(image, 180, 60, 200, 10, 10, 1)) << "the second";
}

// Without perspective a box face seen square-on lands as an upright rectangle: it is handed
// on as two triangles cut along the diagonal from the top left, which SDL copies whole.
TEST_F(WorldView, AnUprightQuadIsCutFromItsTopLeftCorner) {
    MakeCamera(true)->transform().SetPosition({0, 0, -50});  // far enough that nothing is halved
    RenderSettings::SetAmbientLight({1, 1, 1, 1});
    MakeShape("Builtin/Quad", {0, 1, 0, 1});
    const PixelImage image = Draw();
    EXPECT_TRUE(PixelIs(image, 160, 120, 0, 255, 0, 0));
    const auto* g = std::get_if<GeometryDraw>(&renderer->lastFrame().commands.back().shape);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->vertices.size(), 6u);
    const ShadedVertex& topLeft = g->vertices[0];
    for (const ShadedVertex& v : g->vertices) EXPECT_GE(v.x + v.y, topLeft.x + topLeft.y);
    EXPECT_EQ(g->vertices[3], topLeft) << "both halves start at the top left corner";
    EXPECT_EQ(g->vertices[2], g->vertices[4]) << "and share the opposite one";
}

// 40 x 40 unit squares facing a camera on -z, x and y from -20 + shiftX to 20 + shiftX: 3,200
// triangles, a mesh big enough to be culled in parts and kept from frame to frame.
std::shared_ptr<Mesh> Squares(float shiftX) {
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    for (int y = -20; y < 20; ++y)
        for (int x = -20; x < 20; ++x) {
            const int first = static_cast<int>(vertices.size());
            const float l = static_cast<float>(x) + shiftX, b = static_cast<float>(y);
            vertices.insert(vertices.end(), {{l, b, 0}, {l, b + 1, 0}, {l + 1, b + 1, 0}, {l + 1, b, 0}});
            triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

// A big mesh is culled in parts; what is drawn of it follows the mesh when it changes.
TEST_F(WorldView, ABigMeshShowsWhatTheCameraSeesOfItAndFollowsItsChanges) {
    MakeCamera(true)->SetOrthographicSize(2.0f);
    RenderSettings::SetAmbientLight({1, 1, 1, 1});
    const auto squares = [](float shiftX) { return Squares(shiftX); };
    GameObject* go = MakeShape("Builtin/Quad", {0, 0, 1, 1});
    auto mesh = squares(0.0f);
    go->GetComponent<MeshFilter>()->SetSharedMesh(mesh);
    EXPECT_TRUE(PixelIs(Draw(), 160, 120, 0, 0, 255, 0));
    // Taken whole, every square within the guard band round the view would be handed on (866
    // triangles); in parts, only those of the parts the view reaches (512).
    EXPECT_LE(TrianglesDrawn(), 800u);
    EXPECT_GT(TrianglesDrawn(), 0u);

    // Moved 30 to the right in place: the view's middle is empty now, the left part still seen.
    const auto moved = squares(30.0f);
    mesh->SetVertices(moved->vertices());
    EXPECT_TRUE(PixelIs(Draw(), 160, 120, 0, 0, 0, 0));
    EXPECT_EQ(TrianglesDrawn(), 0u);
}

// A big mesh's triangles are kept while nothing they come from changes; each thing that does
// change shows in the next frame.
TEST_F(WorldView, WhateverABigMeshIsDrawnFromShowsItsChangeInTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(Camera&, GameObject&)> change;
        std::uint8_t r, g, b;  // the middle pixel after it
    };
    const std::vector<Case> cases = {
        {"nothing", [](Camera&, GameObject&) {}, 0, 0, 255},
        {"the material's colour", [](Camera&, GameObject& go) { go.GetComponent<MeshRenderer>()->sharedMaterial()->SetColor({1, 0, 0, 1}); }, 255, 0, 0},
        {"the ambient light", [](Camera&, GameObject&) { RenderSettings::SetAmbientLight({0.5f, 0.5f, 0.5f, 1}); }, 0, 0, 128},
        {"the object's place", [](Camera&, GameObject& go) { go.transform().SetPosition({30, 0, 0}); }, 0, 0, 0},
        {"the camera's place", [](Camera& c, GameObject&) { c.transform().SetPosition({-30, 0, -5}); }, 0, 0, 0},
        {"the material", [](Camera&, GameObject& go) {
             auto green = std::make_shared<Material>();
             green->SetColor({0, 1, 0, 1});
             go.GetComponent<MeshRenderer>()->SetSharedMaterial(green);
         }, 0, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderSettings::SetAmbientLight({1, 1, 1, 1});
        Camera* camera = MakeCamera(true);
        camera->SetOrthographicSize(2.0f);
        GameObject* go = MakeShape("Builtin/Quad", {0, 0, 1, 1});
        go->GetComponent<MeshFilter>()->SetSharedMesh(Squares(0.0f));
        EXPECT_TRUE(PixelIs(Draw(), 160, 120, 0, 0, 255, 0));
        EXPECT_TRUE(PixelIs(Draw(), 160, 120, 0, 0, 255, 0)) << "kept";
        c.change(*camera, *go);
        EXPECT_TRUE(PixelIs(Draw(), 160, 120, c.r, c.g, c.b, 1));
        Object::DestroyImmediate(&camera->gameObject());
        Object::DestroyImmediate(go);
    }
}

// What a big mesh's triangles were kept for goes with the camera or the renderer it was kept
// for: a round's maze is let go when the next round's camera draws, wherever that camera lives,
// and when the next scene draws no mesh at all.
TEST_F(WorldView, ABigMeshDrawnByACameraThatIsGoneIsLetGo) {
    for (const bool nextHasShapes : {true, false}) {
        SCOPED_TRACE(nextHasShapes ? "the next round has shapes" : "the next scene has none");
        RenderSettings::SetAmbientLight({1, 1, 1, 1});
        Camera* first = MakeCamera(true);
        first->SetOrthographicSize(2.0f);
        GameObject* go = MakeShape("Builtin/Quad", {0, 0, 1, 1});
        std::shared_ptr<Mesh> squares = Squares(0.0f);
        const std::weak_ptr<Mesh> mesh = squares;
        go->GetComponent<MeshFilter>()->SetSharedMesh(std::move(squares));
        EXPECT_TRUE(PixelIs(Draw(), 160, 120, 0, 0, 255, 0));
        // Made while the first still stands, so it is not where the first was.
        Camera* next = MakeCamera(true);
        GameObject* shape = nextHasShapes ? MakeShape("Builtin/Cube", {1, 0, 0, 1}) : nullptr;
        Object::DestroyImmediate(&first->gameObject());
        Object::DestroyImmediate(go);
        Draw();
        EXPECT_TRUE(mesh.expired());
        Object::DestroyImmediate(&next->gameObject());
        if (shape) Object::DestroyImmediate(shape);
    }
}

TEST_F(WorldView, AFloorReachingBehindTheCameraIsCutAtTheNearPlane) {
    Camera* camera = MakeCamera();
    // One unit above the floor and looking level, so the horizon is at row 120.
    camera->transform().SetPosition({0, 1, 0});
    GameObject* floor = MakeShape("Builtin/Plane", {0, 0, 1, 1});
    // Stretched around the origin, the floor runs both ahead of the camera and behind it. Corners
    // behind the camera can't be projected, so the triangles have to be cut first.
    floor->transform().SetLocalScale({100, 1, 100});
    RenderSettings::SetAmbientLight({1, 1, 1, 1});

    const PixelImage image = Draw();
    // Row 235 looks down at the floor about 1.8 units ahead: 115 / 120 * tan(30 degrees) is 0.55
    // down for each unit forward.
    EXPECT_TRUE(PixelIs(image, 160, 235, 0, 0, 255, 0)) << "the floor just ahead";
    EXPECT_TRUE(PixelIs(image, 5, 235, 0, 0, 255, 0));
    EXPECT_TRUE(PixelIs(image, 160, 100, 0, 0, 0, 0)) << "the sky above the horizon";
}

TEST_F(WorldView, NearerShapesCoverFartherOnesWhateverTheirOrder) {
    MakeCamera();
    RenderSettings::SetAmbientLight({1, 1, 1, 1});
    // The nearer quad is created first; painting in order of creation would let the blue one cover
    // it.
    MakeShape("Builtin/Quad", {1, 0, 0, 1})->transform().SetPosition({0, 0, -1});
    MakeShape("Builtin/Quad", {0, 0, 1, 1})->transform().SetLocalScale({3, 3, 1});
    const PixelImage image = Draw();
    EXPECT_TRUE(PixelIs(image, 160, 120, 255, 0, 0, 0));
    // The red quad, 4 ahead, reaches about 26 pixels from the centre and the blue one, 5 ahead and
    // 3 wide, about 62, so at 40 only blue is left.
    EXPECT_TRUE(PixelIs(image, 160 + 40, 120, 0, 0, 255, 0));
}

TEST_F(WorldView, OnlyEnabledRenderersOfActiveObjectsDrawAndNothingOutsideTheClipPlanes) {
    Camera* camera = MakeCamera();
    RenderSettings::SetAmbientLight({1, 1, 1, 1});
    GameObject* cube = MakeShape("Builtin/Cube", {1, 1, 1, 1});
    Draw();
    // The baseline: the cube does draw with these settings, so each 0 below comes from the one
    // thing changed before it.
    EXPECT_EQ(TrianglesDrawn(), 2u);
    cube->GetComponent<MeshRenderer>()->SetEnabled(false);
    Draw();
    EXPECT_EQ(TrianglesDrawn(), 0u);
    cube->GetComponent<MeshRenderer>()->SetEnabled(true);
    camera->SetFarClipPlane(4.0f);
    Draw();
    EXPECT_EQ(TrianglesDrawn(), 0u) << "the cube's face is 4.5 ahead";
    // Restores the far plane first, so that only the sideways move can hide the cube.
    camera->SetFarClipPlane(100.0f);
    // At 5 units ahead the view reaches about 3.9 to either side, far short of 30.
    cube->transform().SetPosition({30, 0, 0});
    Draw();
    EXPECT_EQ(TrianglesDrawn(), 0u) << "wholly off to the side";
    // Back in view, so the missing camera is the only reason left for an empty frame.
    cube->transform().SetPosition({0, 0, 0});
    camera->gameObject().SetActive(false);
    Draw();
    EXPECT_EQ(TrianglesDrawn(), 0u) << "no camera, no view";
}

TEST_F(WorldView, ASceneDocumentPlacesTheCameraTheLightAndTheShapes) {
    // The kinds are registered before the text is read, as its elements name mesh and UI
    // components.
    RegisterMeshKinds();
    RegisterUIKinds();
    const auto scene = Template::FromText(R"(<Template>
  <Object name="World">
    <Object name="Eye" position="0 0 -5"><Camera orthographic="false" fieldOfView="90" nearClipPlane="1" farClipPlane="50"/></Object>
    <Object name="Sun"><Light color="#FF0000" intensity="0.5"/></Object>
    <Object name="Box" position="1 0 0"><MeshFilter sharedMesh="Builtin/Cube"/><MeshRenderer/></Object>
  </Object>
</Template>)",
                                          "World.prefab");
    GameObject* world = Instantiate(scene);
    // The document gives the box no material, so it gets a default one here; the expected colour
    // below holds for a white material.
    world->transform().Find("Box")->gameObject().GetComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());

    const PixelImage image = Draw();
    // 90 degrees up and down: the face 4.5 ahead spans 240 / 4.5 / 2 = 27 pixels a unit; it
    // gets the ambient 0.2 and half of the red light.
    EXPECT_TRUE(PixelIs(image, 160 + 27, 120, 179, 51, 51, 2));
    // The box spans x 0.5 to 1.5, which is about 13 to 40 pixels right of the centre, so a point
    // left of the centre stays empty.
    EXPECT_TRUE(PixelIs(image, 160 - 5, 120, 0, 0, 0, 0));
    // The middle of the box's front face, converted by the camera itself, must agree with where
    // the renderer drew it: 1 * 26.7 pixels right of 160.
    EXPECT_NEAR(world->transform().Find("Eye")->gameObject().GetComponent<Camera>()->WorldToScreenPoint({1, 0, -0.5f}, kWidth, kHeight).x,
                160 + 27, 0.5f);
}

TEST_F(WorldView, ShapesPlacedBeyondReasonDrawNothingAndSpoilNoOther) {
    MakeCamera();
    RenderSettings::SetAmbientLight({1, 1, 1, 1});
    // The one sound shape, created first and in the middle of the view, where damage done by the
    // others would show.
    MakeShape("Builtin/Cube", {0, 1, 0, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three ways to break the arithmetic: a scale that flattens the shape to a point, a position
    // that is not a number, and one so large that products of it can overflow a float.
    MakeShape("Builtin/Sphere", {1, 0, 0, 1})->transform().SetLocalScale({0, 0, 0});
    MakeShape("Builtin/Sphere", {1, 0, 0, 1})->transform().SetPosition({nan, 0, 0});
    MakeShape("Builtin/Capsule", {1, 0, 0, 1})->transform().SetPosition({1e30f, 0, 1});
    const PixelImage image = Draw();
    EXPECT_TRUE(PixelIs(image, 160, 120, 0, 255, 0, 0));
    // Exactly the cube's front face; the three red shapes add no triangles.
    EXPECT_EQ(TrianglesDrawn(), 2u);
}

class WorldViewFrames : public testing_support::EngineTest {};

// A frame is presented only if it differs from the one before. The test changes one thing at a
// time and watches the count of presented frames: first nothing, then the cube's position, then a
// texture pixel.
TEST_F(WorldViewFrames, AnUnchangedViewIsNotPresentedAgain) {
    NullPresenter presenter(160, 90);
    CanvasRenderer renderer(presenter);
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->SetOrthographic(false);
    camera->transform().SetPosition({0, 0, -5});
    GameObject* cube = GameObject::Create("Cube");
    cube->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Builtin("Builtin/Cube"));
    auto texture = std::make_shared<Texture2D>(1, 1);
    auto material = std::make_shared<Material>();
    material->SetMainTexture(texture);
    cube->AddComponent<MeshRenderer>()->SetSharedMaterial(material);

    renderer.Draw();
    renderer.Draw();
    EXPECT_EQ(renderer.framesPresented(), 1u);
    cube->transform().SetPosition({0.5f, 0, 0});
    renderer.Draw();
    EXPECT_EQ(renderer.framesPresented(), 2u);
    // Neither the object nor its material changes here, only the pixels of the texture they
    // already use.
    texture->SetPixel(0, 0, {1, 2, 3, 255});
    renderer.Draw();
    EXPECT_EQ(renderer.framesPresented(), 3u) << "the texture's new pixels make a new frame";
    // A further draw without a change shows that the new pixels count as a change once, not in
    // each later frame.
    renderer.Draw();
    EXPECT_EQ(renderer.framesPresented(), 3u);
}

}  // namespace

namespace {

// Each case calls one setter with a value outside its range, and expects the exact message and a
// camera left as it was. The limits themselves are refused too: 180 degrees for the angle, 0 for
// the near distance.
TEST(CameraProjection, SettersRefuseAnglesAndDistancesThatMakeNoView) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::function<void(Camera&)> set;
        const char* message;
    };
    const Case cases[] = {
        {[](Camera& c) { c.SetFieldOfView(180.0f); }, "Camera fieldOfView must lie between 0 and 180 degrees, not 180.000000"},
        {[nan](Camera& c) { c.SetFieldOfView(nan); }, "Camera fieldOfView must lie between 0 and 180 degrees, not nan"},
        {[](Camera& c) { c.SetNearClipPlane(0.0f); }, "Camera nearClipPlane must be a finite distance above 0, not 0.000000"},
        {[](Camera& c) { c.SetFarClipPlane(-1.0f); }, "Camera farClipPlane must be a finite distance above 0, not -1.000000"},
    };
    // This test has no engine fixture, so it keeps an engine alive itself while the cameras are
    // created and used.
    engine::Engine eng;
    for (const Case& c : cases) {
        // A new camera for each case, so one case can't affect the values checked in the next.
        auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
        try {
            c.set(*camera);
            // Records a failure but doesn't leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused value must not have been stored: all three settings still have their defaults.
        EXPECT_EQ(camera->fieldOfView(), 60.0f);
        EXPECT_EQ(camera->nearClipPlane(), 0.3f);
        EXPECT_EQ(camera->farClipPlane(), 1000.0f);
    }
}

}  // namespace
