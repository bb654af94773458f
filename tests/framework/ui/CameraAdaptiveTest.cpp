/*
 * Checks that CameraAdaptive enlarges an orthographic camera on screens narrower than the 1920 by
 * 1080 design and leaves the initial size on the others. Each case sets the screen size first and
 * then instantiates a camera from a template, because the size is worked out during placement and
 * no frame is run. Further tests cover an edit of the initial size and an object without a camera.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Template.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UIKinds.h"
#include "engine/view/Camera.h"
#include "framework/FrameworkFixture.h"
#include "framework/ui/CameraAdaptive.h"

using Vesk::Basic::CameraAdaptive;

namespace {

struct ScreenCase {
    const char* label;
    int width, height;
    float initSize;
    float expectedSize;
};

// TEST_F tests share this fixture with the parameterised one; they must not call GetParam(), which
// has a value in TEST_P tests only.
class CameraAdaptiveTest : public framework_test::FrameworkTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::RegisterUIKinds();
        // The template names CameraAdaptive by its kind, so the kind is registered before a
        // document is read.
        CameraAdaptive::RegisterKind();
    }
    void TearDown() override {
        FrameworkTest::TearDown();
        // The screen size is platform-wide state and would otherwise carry over into later tests.
        engine::Platform::ResetToDefaults();
    }
    // A camera placed by a document, as scenes place it.
    static engine::GameObject* PlaceCamera(float initSize) {
        // The camera starts at size 1, which no case expects, so a correct result must come from
        // CameraAdaptive.
        const auto camera = engine::Template::FromText(
            "<Template><Object name=\"Main Camera\"><Camera orthographicSize=\"1\"/>"
            "<CameraAdaptive InitOrthograpgicSize=\"" +
                std::to_string(initSize) + "\"/></Object></Template>",
            "Test/Camera.prefab");
        return camera->Instantiate();
    }
    static engine::Camera* CameraOf(engine::GameObject* go) { return go ? go->GetComponent<engine::Camera>() : nullptr; }
};

TEST_P(CameraAdaptiveTest, KeepsTheDesignWidthOnNarrowerScreens) {
    const ScreenCase& c = GetParam();
    engine::Platform::SetScreenSize(c.width, c.height);
    engine::Camera* camera = CameraOf(PlaceCamera(c.initSize));
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->orthographicSize(), c.expectedSize, 1e-5f);
}

// Narrower screens scale the initial size by the design aspect over their own. For 1024 by 768
// that is 1.7778 / 1.3333 = 1.3333, so 5 becomes 6.6667 and 3 becomes 4. Portrait gives 1.7778 /
// 0.5625 = 3.1605, so 5 becomes 15.8025. The wider screen keeps 5.
INSTANTIATE_TEST_SUITE_P(Screens, CameraAdaptiveTest,
                         ::testing::Values(ScreenCase{"Design", 1920, 1080, 5.0f, 5.0f},
                                           ScreenCase{"FourByThree", 1024, 768, 5.0f, 6.666667f},
                                           ScreenCase{"Wider", 2400, 1080, 5.0f, 5.0f},
                                           ScreenCase{"Portrait", 1080, 1920, 5.0f, 15.802469f},
                                           ScreenCase{"OtherSize", 1024, 768, 3.0f, 4.0f}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(CameraAdaptiveTest, AnEditPutsTheSizeBackToTheInitialOne) {
    engine::Platform::SetScreenSize(1024, 768);
    engine::GameObject* go = PlaceCamera(5.0f);
    auto* adaptive = go->GetComponent<CameraAdaptive>();
    ASSERT_NE(adaptive, nullptr);
    const engine::ComponentKind* kind = engine::TypeRegistry::Instance().KindOf(*adaptive);
    ASSERT_NE(kind, nullptr);
    engine::Camera* camera = CameraOf(go);
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->orthographicSize(), 6.666667f, 1e-5f);
    // The edited value is applied as it is: 4.0, not the 5.3333 that the narrow screen would make
    // of it.
    engine::TypeRegistry::Edit(*adaptive, *kind->FindField("InitOrthograpgicSize"), 4.0f);
    EXPECT_EQ(camera->orthographicSize(), 4.0f);
}

TEST_F(CameraAdaptiveTest, WithoutACameraItSaysSo) {
    // AddComponent does not throw here; the complaint goes into the record of caught errors.
    engine::GameObject::Create("NoCamera")->AddComponent<CameraAdaptive>();
    const auto errors = engine::CaughtErrors::Since(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "CameraAdaptive on \"NoCamera\" needs a Camera on its object");
}

}  // namespace
