/*
 * Draws small scenes through a headless SdlPresenter and checks the pixels, the cache counts and
 * the log lines that result. A typical test opens a frame, issues draws, ends the frame and only
 * then reads the pixels back. Sample points sit just inside or outside the edges of what was
 * drawn, so a shift or a missing clip shows up. The cache tests instead count rasters across
 * several frames, since entries are reused or dropped from one frame to another.
 */
#include <gtest/gtest.h>

#include <string>

#include <SDL_image.h>

#include <memory>

#include "RenderImages.h"
#include "engine/core/Log.h"
#include "engine/platform/TempFolder.h"
#include "engine/render/sdl/SdlPresenter.h"

namespace {

using engine::Color;
using engine::PixelRect;
using render_test::PixelIs;

class SdlPresenterTest : public ::testing::Test {
protected:
    static constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

    // GoogleTest builds a new fixture object for each test, so caches start empty and the counts
    // below hold no leftovers.
    std::unique_ptr<engine::SdlPresenter> presenter = engine::SdlPresenter::Headless(200, 100);
};

TEST_F(SdlPresenterTest, ClearsFillsAndBlendsByAlpha) {
    presenter->BeginFrame(kGrey);
    presenter->FillRect({10, 10, 20, 20}, {1, 0, 0, 1}, {});
    // Half-transparent blue over grey 128: red and green become 128 / 2 = 64, blue becomes (255 +
    // 128) / 2, about 191.
    presenter->FillRect({50, 10, 20, 20}, {0, 0, 1, 0.5f}, {});
    presenter->EndFrame();
    const engine::PixelImage image = presenter->ReadPixels();
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 100);
    EXPECT_TRUE(PixelIs(image, 0, 0, 128, 128, 128));
    EXPECT_TRUE(PixelIs(image, 15, 15, 255, 0, 0));
    EXPECT_TRUE(PixelIs(image, 30, 15, 128, 128, 128));  // the right edge is outside
    EXPECT_TRUE(PixelIs(image, 60, 20, 64, 64, 191));
}

TEST_F(SdlPresenterTest, StretchesTheSourcePartOfATexture) {
    const auto texture = render_test::SplitSvg(20, 10, "#ff0000", "#0000ff");
    presenter->BeginFrame(Color::Black());
    presenter->DrawTexture(texture, {0, 0, 20, 10}, {0, 0, 100, 50}, Color::White(), {});
    // The source starts at x 10, the seam of the 20 wide image, so no red column is part of it.
    // The tint's red is 0, which would turn a stray red pixel black.
    presenter->DrawTexture(texture, {10, 0, 10, 10}, {100, 50, 100, 50}, {0, 1, 1, 1}, {});
    presenter->EndFrame();
    const engine::PixelImage image = presenter->ReadPixels();
    EXPECT_TRUE(PixelIs(image, 10, 25, 255, 0, 0));
    EXPECT_TRUE(PixelIs(image, 90, 25, 0, 0, 255));
    // Right of the first draw, which ends at x 100, and above the second, which starts at y 50.
    EXPECT_TRUE(PixelIs(image, 150, 25, 0, 0, 0));
    // Only the blue half, tinted cyan: blue stays, red would have gone.
    EXPECT_TRUE(PixelIs(image, 105, 75, 0, 0, 255));
    EXPECT_TRUE(PixelIs(image, 195, 75, 0, 0, 255));
}

TEST_F(SdlPresenterTest, ClipRectCutsEveryKindOfDraw) {
    const auto texture = render_test::SolidSvg(8, 8, "#00ff00");
    // Covers x 40 to 79 and y 20 to 59. The red fill and the green texture both reach past it, so
    // each has parts to lose.
    const engine::ClipRect clip{40, 20, 40, 40};
    presenter->BeginFrame(Color::Black());
    presenter->FillRect({0, 0, 200, 30}, {1, 0, 0, 1}, clip);
    presenter->DrawTexture(texture, {0, 0, 8, 8}, {0, 50, 200, 50}, Color::White(), clip);
    // A clip of zero size is not the same as the {} other tests pass: {} leaves the draw uncut,
    // this one hides it all.
    presenter->FillRect({150, 0, 50, 10}, {1, 1, 1, 1}, engine::ClipRect{0, 0, 0, 0});
    presenter->EndFrame();
    const engine::PixelImage image = presenter->ReadPixels();
    EXPECT_TRUE(PixelIs(image, 45, 25, 255, 0, 0));
    // Inside the red fill but above the clip; the next check lies left of it, and x 90 further
    // down lies right of it.
    EXPECT_TRUE(PixelIs(image, 45, 10, 0, 0, 0));
    EXPECT_TRUE(PixelIs(image, 30, 25, 0, 0, 0));
    EXPECT_TRUE(PixelIs(image, 60, 55, 0, 255, 0));
    EXPECT_TRUE(PixelIs(image, 90, 55, 0, 0, 0));
    EXPECT_TRUE(PixelIs(image, 175, 5, 0, 0, 0));  // an empty clip shows nothing
}

TEST_F(SdlPresenterTest, DrawsMeshTriangles) {
    // The slanted edge runs along x + y = 100: (10, 10) sums to 20 and is inside, (90, 90) sums to
    // 180 and is outside.
    const std::vector<engine::MeshVertex> triangle = {{0, 0, 0, 0}, {100, 0, 1, 0}, {0, 100, 0, 1}};
    presenter->BeginFrame(Color::Black());
    // Without a texture the triangle shows the plain colour.
    presenter->DrawMesh(nullptr, triangle, {1, 1, 0, 1}, {});
    presenter->EndFrame();
    const engine::PixelImage image = presenter->ReadPixels();
    EXPECT_TRUE(PixelIs(image, 10, 10, 255, 255, 0));
    EXPECT_TRUE(PixelIs(image, 90, 90, 0, 0, 0));
}

TEST_F(SdlPresenterTest, TextShowsGlyphPixelsInsideItsBoxOnly) {
    engine::TextRun run;
    run.text = "中文 Latin";
    run.fontSize = 24;
    presenter->BeginFrame(Color::White());
    presenter->DrawText(run, {20, 20, 160, 40}, Color::Black(), {});
    presenter->EndFrame();
    const engine::PixelImage image = presenter->ReadPixels();
    int dark = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Black text on white makes ink dark in every channel, so red alone tells. The faint
            // edge pixels of smoothed glyphs stay above 96 and are not counted.
            const bool isDark = image.At(x, y).r < 96;
            const bool inBox = x >= 20 && x < 180 && y >= 20 && y < 60;
            dark += isDark && inBox;
            outside += isDark && !inBox;
        }
    // A count rather than exact pixels, because glyph shapes depend on the font in use.
    EXPECT_GT(dark, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(SdlPresenterTest, TextTakesItsColourAtDrawTimeFromOneRaster) {
    engine::TextRun run;
    run.text = "中中中";
    run.fontSize = 40;
    presenter->BeginFrame(Color::Black());
    presenter->DrawText(run, {0, 0, 200, 50}, {1, 0, 0, 1}, {});
    presenter->DrawText(run, {0, 50, 200, 50}, {0, 1, 0, 1}, {});
    presenter->EndFrame();
    // Both draws share one entry although their colours differ, so the colour can't be part of
    // what identifies a raster.
    EXPECT_EQ(presenter->texts().size(), 1u);
    const engine::PixelImage image = presenter->ReadPixels();
    int red = 0, green = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.At(x, y);
            // Row 50 is where the second box starts. Testing the other channel too keeps a red
            // pixel from passing as green and the reverse.
            red += y < 50 && p.r > 200 && p.g < 30;
            green += y >= 50 && p.g > 200 && p.r < 30;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 100);
}

TEST_F(SdlPresenterTest, ScreenshotIsALoadablePng) {
    engine::test::TempFolder folder;
    const auto file = folder.path() / "shot.png";
    presenter->BeginFrame(Color::Black());
    presenter->FillRect({0, 0, 100, 100}, {0, 1, 0, 1}, {});
    presenter->EndFrame();
    presenter->SaveScreenshot(file);

    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader may return another pixel format. Converting fixes the byte order to red, green,
    // blue, alpha, which the offsets below rely on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 200);
    EXPECT_EQ(rgba->h, 100);
    const auto* bytes = static_cast<const unsigned char*>(rgba->pixels);
    // Row 50, column 50. The pitch is the length of a row in bytes and may include padding, so it
    // is used instead of width * 4.
    const unsigned char* at = bytes + 50 * rgba->pitch + 50 * 4;
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(at[1], 255);
    // Column 150 is right of the green fill, which ends at 100.
    const unsigned char* outside = bytes + 50 * rgba->pitch + 150 * 4;
    EXPECT_EQ(outside[1], 0);
    SDL_FreeSurface(rgba);
}

TEST_F(SdlPresenterTest, ScreenshotIntoAMissingFolderNamesTheFile) {
    presenter->BeginFrame(Color::Black());
    presenter->EndFrame();
    try {
        presenter->SaveScreenshot("/nonexistent-folder/shot.png");
        // Records the failure and returns from the test, so a silent success of the save can't
        // pass.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/shot.png"), std::string::npos) << e.what();
    }
}

TEST_F(SdlPresenterTest, AnUndecodableImageIsLoggedOnceByNameAndSkipped) {
    const std::string junk = "not a picture";
    const auto broken = std::make_shared<engine::Texture>("Sprites/broken.png", std::vector<unsigned char>(junk.begin(), junk.end()),
                                                          engine::Texture::FileType::Png, 4, 4);
    // Has to exist before the first draw, or the error would be logged without being captured.
    engine::LogCapture log;
    // The second frame draws the same broken texture again; still only one line may be in the log.
    for (int frame = 0; frame < 2; ++frame) {
        presenter->BeginFrame(Color::Black());
        presenter->DrawTexture(broken, {0, 0, 4, 4}, {0, 0, 50, 50}, Color::White(), {});
        presenter->FillRect({60, 0, 10, 10}, {1, 1, 1, 1}, {});
        presenter->EndFrame();
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Error);
    EXPECT_NE(log.Lines()[0].text.find("Sprites/broken.png"), std::string::npos) << log.Lines()[0].text;
    const engine::PixelImage image = presenter->ReadPixels();
    EXPECT_TRUE(PixelIs(image, 10, 10, 0, 0, 0));
    EXPECT_TRUE(PixelIs(image, 65, 5, 255, 255, 255));  // the rest of the frame still draws
}

TEST_F(SdlPresenterTest, ReleasedAssetsFreeTheirRasters) {
    auto texture = render_test::SolidSvg(10, 10, "#ffffff");
    presenter->BeginFrame(Color::Black());
    presenter->DrawTexture(texture, {0, 0, 10, 10}, {0, 0, 10, 10}, Color::White(), {});
    presenter->EndFrame();
    EXPECT_EQ(presenter->textures().rasterCount(), 1u);
    // Gives up the test's own reference. The count is checked after another whole frame has run,
    // not straight after this line.
    texture.reset();
    presenter->BeginFrame(Color::Black());
    presenter->EndFrame();
    EXPECT_EQ(presenter->textures().rasterCount(), 0u);
}

TEST_F(SdlPresenterTest, ImagesAreKeptAtTheSizesTheyAreDrawnAt) {
    // The software renderer copies an image made for its size instead of scaling it.
    const auto texture = render_test::SplitSvg(10, 10, "#ff0000", "#0000ff");
    // Each call is a complete frame showing the same texture as a square of the given size.
    const auto drawAt = [&](float size) {
        presenter->BeginFrame(Color::Black());
        presenter->DrawTexture(texture, {0, 0, 10, 10}, {0, 0, size, size}, Color::White(), {});
        presenter->EndFrame();
    };
    drawAt(40);
    drawAt(40);
    // Drawing at 40 twice reuses one raster.
    EXPECT_EQ(presenter->textures().rasterCount(), 1u);
    const engine::PixelImage image = presenter->ReadPixels();
    // At size 40 the seam falls at x 20, so 19 is the last red column. Tolerance 0 lets no blended
    // colour through.
    EXPECT_TRUE(PixelIs(image, 19, 20, 255, 0, 0, 0));  // sharp at the seam: no scaling blur
    EXPECT_TRUE(PixelIs(image, 20, 20, 0, 0, 255, 0));
    drawAt(60);
    EXPECT_EQ(presenter->textures().rasterCount(), 2u);
    // With 40 and 60 this makes six different sizes, yet the count must stop at the cache's limit
    // for one asset.
    for (float size : {70.0f, 80.0f, 90.0f, 100.0f}) drawAt(size);
    EXPECT_EQ(presenter->textures().rasterCount(), engine::TextureCache::kMaxRastersPerAsset);
}

// A text far longer than what shows of it, as a privacy text in its scroll view: only the lines
// inside the drawing area and the clip are rendered, and they land where drawing the whole
// block would put them.
TEST_F(SdlPresenterTest, ALongTextRendersOnlyTheLinesItShowsWhereTheWholeBlockWouldPutThem) {
    engine::TextRun few;
    few.text = "一行\n二行\n三行";
    few.fontSize = 20;
    presenter->BeginFrame(Color::Black());
    presenter->DrawText(few, {10, 10, 180, 90}, Color::White(), {});
    presenter->EndFrame();
    const engine::PixelImage whole = presenter->ReadPixels();

    // Keeps the same three opening lines, so the second line should land on the same pixels as in
    // the short text.
    engine::TextRun many = few;
    for (int i = 0; i < 5000; ++i) many.text += "\n第" + std::to_string(i) + "行";
    const engine::ClipRect secondLine{0, 36, 200, 20};
    // A presenter of its own starts with no cached text; the first one already holds rasters of
    // the short text.
    const auto fresh = engine::SdlPresenter::Headless(200, 100);
    // Drawing the same frame twice also shows that a repeat adds no further rasters.
    for (int frame = 0; frame < 2; ++frame) {
        fresh->BeginFrame(Color::Black());
        fresh->DrawText(many, {10, 10, 180, 90}, Color::White(), secondLine);
        fresh->EndFrame();
    }
    EXPECT_GE(fresh->texts().size(), 1u);
    EXPECT_LE(fresh->texts().size(), 2u) << "lines outside the clip were rendered";
    const engine::PixelImage clipped = fresh->ReadPixels();
    int lit = 0, outside = 0, moved = 0;
    for (int y = 0; y < clipped.height; ++y)
        for (int x = 0; x < clipped.width; ++x) {
            const bool inside = y >= secondLine.y && y < secondLine.y + secondLine.height;
            const int shown = clipped.At(x, y).r;
            outside += !inside && shown != 0;
            lit += inside && shown > 128;
            // Each pixel inside the clip must equal the unclipped drawing exactly, so a line
            // shifted by a single pixel is noticed.
            moved += inside && shown != whole.At(x, y).r;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(moved, 0);
}

TEST_F(SdlPresenterTest, TextsUnusedForAWhileAreDropped) {
    engine::TextRun run;
    run.text = "一时";
    presenter->BeginFrame(Color::Black());
    presenter->DrawText(run, {0, 0, 100, 30}, Color::White(), {});
    presenter->EndFrame();
    EXPECT_EQ(presenter->texts().size(), 1u);
    // The <= makes this kIdleFrames + 1 frames without the text, one more than the idle limit.
    for (long long i = 0; i <= engine::TextCache::kIdleFrames; ++i) {
        presenter->BeginFrame(Color::Black());
        presenter->EndFrame();
    }
    EXPECT_EQ(presenter->texts().size(), 0u);
}

// A line typing on: each frame draws the text one character longer, which is a new line raster.
TEST_F(SdlPresenterTest, TextRastersStayWithinTheirBoundAndTheFrameOnScreenIsKept) {
    engine::TextRun run;
    run.fontSize = 40;
    std::string typed;
    for (int i = 0; i < 60; ++i) {
        typed += "风";
        run.text = typed;
        presenter->BeginFrame(Color::Black());
        presenter->DrawText(run, {0, 0, 4000, 60}, Color::White(), {});
        presenter->EndFrame();
    }
    // The slack is 60 glyphs * 40 wide * 60 high * 4 bytes = 576000 bytes, about the longest line,
    // so the total may pass the limit by one line.
    EXPECT_LE(presenter->texts().byteCount(), engine::TextCache::kMaxBytes + 60u * 40 * 60 * 4);
    // Sixty different strings were drawn, so fewer entries means that some were dropped along the
    // way.
    EXPECT_LT(presenter->texts().size(), 60u);
    // The line drawn last is still there: drawing it again renders nothing new.
    const std::size_t kept = presenter->texts().size();
    presenter->BeginFrame(Color::Black());
    presenter->DrawText(run, {0, 0, 4000, 60}, Color::White(), {});
    presenter->EndFrame();
    EXPECT_EQ(presenter->texts().size(), kept);
}

// Uses no fixture, as no presenter comes into being here.
TEST(SdlPresenter, HeadlessNeedsAPositiveSize) {
    EXPECT_THROW(engine::SdlPresenter::Headless(0, 10), std::invalid_argument);
}

}  // namespace
