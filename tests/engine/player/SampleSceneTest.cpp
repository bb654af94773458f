#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Platform.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/ui/UIKinds.h"
#include "support/EngineFixture.h"

namespace {

// The player's fixture scene, drawn headless as a screenshot draws it: known colours at known
// pixels (the scene's comments place them).
class SampleSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::Platform::ResetToDefaults();
        engine::Platform::SetScreenSize(1920, 1080);
        engine::ResourcesStore::Instance().Reset();
        engine::ResourcesStore::Instance().SetRoot(VESK_SOURCE_DIR "/tests/fixtures/player/Resources");
        engine::RegisterUIKinds();
        engine::AudioSource::RegisterKind();
        engine::SceneDocuments::InstallBuildList(VESK_SOURCE_DIR "/tests/fixtures/player");
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::ResourcesStore::Instance().Reset();
    }
};

void ExpectNear(engine::PixelImage::Rgba got, int r, int g, int b, const char* where) {
    EXPECT_NEAR(got.r, r, 3) << where;
    EXPECT_NEAR(got.g, g, 3) << where;
    EXPECT_NEAR(got.b, b, 3) << where;
}

TEST_F(SampleSceneTest, TheScreenshotShowsKnownColoursAtKnownPixels) {
    engine::SceneManager::LoadScene("Sample");
    Frames(2);
    auto presenter = engine::SdlPresenter::Headless(1920, 1080);
    engine::CanvasRenderer renderer(*presenter);
    renderer.Draw();
    const engine::PixelImage px = presenter->ReadPixels();
    ASSERT_EQ(px.width, 1920);

    ExpectNear(px.At(1850, 40), 0x20, 0x40, 0x60, "background");
    ExpectNear(px.At(120, 190), 0xE0, 0x40, 0x40, "play button");
    // Under the overlay, black at half alpha: the covered button at half brightness.
    ExpectNear(px.At(520, 190), 0x20, 0x70, 0x20, "covered button");
    ExpectNear(px.At(470, 140), 0x10, 0x20, 0x30, "overlay over the background");
    // A button that is not interactable takes the disabled tint (grey 0.78 at alpha 0.5), and
    // its group halves that again: a quarter of grey over the background.
    ExpectNear(px.At(920, 190), 74, 98, 122, "locked button");
    ExpectNear(px.At(1350, 230), 0x20, 0xC0, 0x40, "star sprite");

    // The Chinese label draws glyph pixels (white) inside its box and background between lines.
    int bright = 0;
    for (int y = 500; y < 580; ++y)
        for (int x = 100; x < 400; ++x) bright += px.At(x, y).r > 200 ? 1 : 0;
    EXPECT_GT(bright, 200);
}

}  // namespace
