// Screens of a scene not loaded yet: laid out without waking anything, and their pictures made
// into the disk cache while the screen shown stands still, at the sizes the scene's own load
// then draws them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

#include "engine/assets/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/documents/DocumentFixture.h"
#include "engine/platform/Platform.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/NextScreens.h"
#include "engine/render/StagedLayout.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/ui/UIKinds.h"

namespace {

namespace fs = std::filesystem;
using engine::Platform;

int g_probesMade = 0;

// Stands for the game's own components, which a staged copy must never make.
class StagingProbe : public engine::Component {
public:
    StagingProbe() { ++g_probesMade; }
};

std::string Svg(int width, int height, const char* fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><rect width=\"100%\" height=\"100%\" fill=\"" + fill + "\"/></svg>";
}

// A camera canvas as the UI root is, a backdrop that covers any screen, and a hidden panel kept
// in the safe area with a fitted picture and one arranged otherwise for portrait screens.
constexpr const char* kNextScreen = R"(<Template>
  <Object name="Root">
    <RectTransform/>
    <Canvas renderMode="ScreenSpaceCamera" worldCamera="#camera" referenceResolution="320 180" screenMatchMode="Expand"/>
    <StagingProbe/>
    <Object name="Camera" id="camera"><Camera orthographic="true"/></Object>
    <Object name="Back">
      <RectTransform anchorMin="0 0" anchorMax="1 1" sizeDelta="0 0"/>
      <Image sprite="Images/wide" envelopeAspect="true"/>
    </Object>
    <Object name="Panel" active="false">
      <RectTransform anchorMin="0 0" anchorMax="1 1" sizeDelta="0 0"/>
      <SafeArea/>
      <Object name="Box">
        <RectTransform anchorMin="0 0" anchorMax="0.5 1" sizeDelta="0 0"/>
        <AspectRatioFitter aspectMode="FitInParent" aspectRatio="1.5"/>
        <Image sprite="Images/tall"/>
        <StagingProbe/>
      </Object>
      <Object name="Side">
        <RectTransform anchorMin="0.6 0.2" anchorMax="0.9 0.8" sizeDelta="0 0"/>
        <OrientationLayout portraitAnchorMin="0.1 0.7" portraitAnchorMax="0.9 0.95"/>
        <Image sprite="Images/side"/>
      </Object>
    </Object>
  </Object>
</Template>)";

class NextScreensTest : public documents_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        engine::RegisterUIKinds();
        engine::TypeRegistry::Instance().Register<StagingProbe>("StagingProbe");
        g_probesMade = 0;
        Put("Images/wide.svg", Svg(64, 20, "#ff0000"));
        Put("Images/tall.svg", Svg(10, 30, "#00ff00"));
        Put("Images/side.svg", Svg(12, 12, "#0000ff"));
        Put("UI/Next.prefab", kNextScreen);
    }
    void TearDown() override {
        Stop();
        engine::NextScreens::Clear();
        Platform::ResetToDefaults();
        DocumentTest::TearDown();
    }

    void Start(int width, int height, Platform::Insets insets) {
        Platform::SetScreenSize(width, height);
        Platform::SetSafeAreaInsets(insets);
        cache = std::make_unique<assets_test::TempFolder>();
        ASSERT_EQ(setenv("VESK_RASTER_CACHE", cache->path().c_str(), 1), 0);
        presenter = engine::SdlPresenter::Headless(width, height, 2);
        unsetenv("VESK_RASTER_CACHE");
        renderer = std::make_unique<engine::CanvasRenderer>(*presenter);
        Eng().AddSystem(renderer.get());
    }
    void Stop() {
        if (renderer) Eng().RemoveSystem(renderer.get());
        renderer.reset();
        presenter.reset();
    }
    std::size_t FilesOnDisk() {
        presenter->rasterPool().Drain();
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(cache->path()), fs::directory_iterator()));
    }

    std::unique_ptr<assets_test::TempFolder> cache;
    std::unique_ptr<engine::SdlPresenter> presenter;
    std::unique_ptr<engine::CanvasRenderer> renderer;
};

TEST_F(NextScreensTest, TheNextScenesPicturesWaitOnDiskAtTheSizesItsLoadDrawsThem) {
    struct Case {
        const char* name;
        int width, height;
        Platform::Insets insets;
    };
    for (const Case& c : {Case{"landscape, notch on the left", 320, 180, {24, 0, 0, 10}},
                          Case{"wide", 400, 180, {0, 0, 0, 0}}, Case{"portrait, bar on top", 180, 320, {0, 30, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        Start(c.width, c.height, c.insets);
        const std::shared_ptr<engine::Template> next = Store().Load<engine::Template>("UI/Next");
        ASSERT_TRUE(next);
        engine::NextScreens::Set("next", [next](engine::StagedLayout& staging) { staging.Place(next->document()); });
        const std::size_t roots = engine::SceneManager::GetActiveScene().rootCount();

        Frames(18);  // 0.3 s of a screen standing still: too soon
        EXPECT_EQ(FilesOnDisk(), 0u);
        Frames(18);
        EXPECT_EQ(FilesOnDisk(), 3u);
        EXPECT_EQ(g_probesMade, 0);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().rootCount(), roots);
        EXPECT_EQ(presenter->rasterPool().readyBytes(), 0u);

        // The scene's own load, woken, with the panel shown: every picture it draws was made.
        engine::GameObject* root = next->Instantiate();
        root->transform().Find("Panel")->gameObject().SetActive(true);
        Frame();
        EXPECT_EQ(g_probesMade, 2);
        EXPECT_EQ(FilesOnDisk(), 3u);
        EXPECT_EQ(presenter->textures().rasterCount(), 3u);

        engine::Object::DestroyImmediate(root);
        Stop();
        g_probesMade = 0;
    }
}

}  // namespace
