// Fitting layouts to screens of every shape: the canvas's match modes, pictures that keep their
// proportions, the safe area, and a second arrangement for portrait screens.
#include <cmath>

#include "engine/ui/AspectRatioFitter.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/ui/OrientationLayout.h"
#include "engine/ui/SafeArea.h"
#include "UIFixture.h"

namespace {

using engine::Platform;
using engine::Rect;
using engine::ScreenOrientation;
using testing_support::UITest;

// Screen rectangles here come out of several float steps.
void ExpectRect(const Rect& got, const Rect& want) { testing_support::ExpectRect(got, want, 1e-2f); }

// Adds nothing to UITest. The numbers below start from a canvas with a 1920×1080 reference on a
// 960×540 screen, so one canvas unit is half a pixel. Canvas rectangles measure y upwards from the
// lower edge, screen rectangles measure it downwards from the top.
class ScreenFitTest : public UITest {};

struct MatchModeCase {
    int screenW, screenH;
    engine::ScreenMatchMode mode;
    float scale;
};

TEST_F(ScreenFitTest, ExpandKeepsTheWholeReferenceOnScreenAndShrinkNeverExceedsIt) {
    using M = engine::ScreenMatchMode;
    // Expand takes the smaller of width / 1920 and height / 1080, Shrink the larger. At 2400×1080
    // the two are 1.25 and 1: Expand picks 1 and the canvas is 2400×1080 units, Shrink picks 1.25
    // and it is 1920×864.
    const MatchModeCase cases[] = {
        {2400, 1080, M::Expand, 1.0f},      // 20:9: the canvas widens to 2400 units
        {1024, 768, M::Expand, 1024 / 1920.0f},  // 4:3: it grows taller instead
        {720, 1280, M::Expand, 0.375f},     // portrait: bound by the width
        {1920, 1080, M::Expand, 1.0f},
        {2400, 1080, M::Shrink, 1.25f},     // 20:9: the height is cut to 864 units
        {1024, 768, M::Shrink, 768 / 1080.0f},
    };
    for (const MatchModeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " mode " +
                     std::to_string(static_cast<int>(c.mode)));
        Platform::SetScreenSize(c.screenW, c.screenH);
        canvas->SetScreenMatchMode(c.mode);
        canvas->SetMatchWidthOrHeight(0.3f);  // ignored by both modes
        // Read without a Frame in between, so the scale has to be right as soon as the screen size
        // and mode are set.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
        const glm::vec2 size = canvas->size();
        // The size is the screen divided by the scale, so the side that should equal the reference
        // may be off by a rounding error; the 1e-2 margin allows for that.
        if (c.mode == M::Expand) {
            EXPECT_GE(size.x, 1920 - 1e-2f);
            EXPECT_GE(size.y, 1080 - 1e-2f);
        } else {
            EXPECT_LE(size.x, 1920 + 1e-2f);
            EXPECT_LE(size.y, 1080 + 1e-2f);
        }
    }
}

struct AspectCase {
    const char* name;
    engine::AspectRatioFitter::AspectMode mode;
    float ratio;
    Rect canvasRect;  // in the 400×200 panel at (760, 440)
};

TEST_F(ScreenFitTest, AspectRatioFitterFitsInsideOrCoversTheParentAtItsRatio) {
    using A = engine::AspectRatioFitter::AspectMode;
    // The results stay centred on the panel's centre, (960, 540). Fitting ratio 4 into 400×200 is
    // bound by the width: 400 / 4 = 100 high, from y = 540 - 50 = 490. Enveloping with the same
    // ratio is bound by the height: 200 * 4 = 800 wide, from x = 960 - 400 = 560.
    const AspectCase cases[] = {
        {"fit a square into a wide parent", A::FitInParent, 1.0f, {860, 440, 200, 200}},
        {"fit a wide picture into a wider parent", A::FitInParent, 4.0f, {760, 490, 400, 100}},
        {"envelope with a square", A::EnvelopeParent, 1.0f, {760, 340, 400, 400}},
        {"envelope with a very wide picture", A::EnvelopeParent, 4.0f, {560, 440, 800, 200}},
        {"the parent's own ratio fills it exactly", A::EnvelopeParent, 2.0f, {760, 440, 400, 200}},
        {"width sets the height", A::WidthControlsHeight, 2.5f, {910, 520, 100, 40}},
        {"height sets the width", A::HeightControlsWidth, 0.5f, {935, 490, 50, 100}},
    };
    engine::GameObject* panel = &Rect("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200})->gameObject();
    for (const AspectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting 100×100 matters only to the last two modes, which keep one side and derive
        // the other: 100 / 2.5 = 40 high, or 100 * 0.5 = 50 wide. A new child per case keeps one
        // fitter's result out of the next.
        engine::RectTransform* rt = Rect(c.name, panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
        auto* fitter = rt->gameObject().AddComponent<engine::AspectRatioFitter>();
        fitter->SetAspectRatio(c.ratio);
        fitter->SetAspectMode(c.mode);
        // Applies the fit at once, so the rectangle can be read without running a frame.
        fitter->Apply();
        ExpectRect(rt->CanvasRect(), c.canvasRect);
    }
}

TEST_F(ScreenFitTest, AnEnvelopingBackgroundFollowsTheScreenBeforeTheNextFrameIsDrawn) {
    engine::RectTransform* bg = Rect("Background", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* fitter = bg->gameObject().AddComponent<engine::AspectRatioFitter>();
    fitter->SetAspectRatio(16.0f / 9.0f);
    fitter->SetAspectMode(engine::AspectRatioFitter::AspectMode::EnvelopeParent);
    canvas->SetScreenMatchMode(engine::ScreenMatchMode::Expand);
    Frame();
    ExpectRect(bg->ScreenRect(), {0, 0, 960, 540});

    Platform::SetScreenSize(540, 960);  // turned upright: covers the height, centred across
    // A single frame must carry the new screen size through to the fitted rectangle; a fitter
    // lagging one frame behind would still show the landscape size here.
    Frame();
    // The type is qualified because plain Rect inside a test body names the fixture's helper
    // function.
    const engine::Rect r = bg->ScreenRect();
    EXPECT_NEAR(r.height, 960, 1e-2f);
    // About 1706.7 pixels, far wider than the 540 pixel screen, so the picture overhangs equally
    // on both sides of x = 270. The looser tolerance suits the larger number.
    EXPECT_NEAR(r.width, 960 * 16.0f / 9.0f, 1e-1f);
    EXPECT_NEAR(r.center().x, 270, 1e-2f);
}

TEST_F(ScreenFitTest, AspectRatioMustBePositive) {
    auto* fitter = Rect("R", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject().AddComponent<engine::AspectRatioFitter>();
    // NAN needs its own case: it compares false with everything, so a plain "ratio <= 0" test
    // would let it through. INFINITY is positive and has to be refused as well.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) {
        EXPECT_THROW(fitter->SetAspectRatio(bad), std::invalid_argument) << bad;
        // A refused value leaves the previous ratio in place, here the initial 1.
        EXPECT_EQ(fitter->aspectRatio(), 1.0f);
    }
}

struct OrientationCase {
    int width, height;
    // Empty means that the orientation is left to follow the width and height.
    std::optional<ScreenOrientation> set;
    ScreenOrientation seen;
};

TEST_F(ScreenFitTest, OrientationFollowsTheScreensShapeUntilOneIsSet) {
    using O = ScreenOrientation;
    const OrientationCase cases[] = {
        {1280, 720, std::nullopt, O::LandscapeLeft},
        {720, 1280, std::nullopt, O::Portrait},
        {800, 800, std::nullopt, O::LandscapeLeft},  // square: as wide as tall is not portrait
        {720, 1280, O::LandscapeRight, O::LandscapeRight},
        {1280, 720, O::PortraitUpsideDown, O::PortraitUpsideDown},
    };
    for (const OrientationCase& c : cases) {
        // Goes back to deriving the orientation from the size, so a case without a value of its
        // own does not inherit one set earlier.
        Platform::FollowScreenShape();
        Platform::SetScreenSize(c.width, c.height);
        // The last case shows that a set orientation wins over the shape: 1280×720 is wide, yet it
        // reports PortraitUpsideDown.
        if (c.set) Platform::SetOrientation(*c.set);
        EXPECT_EQ(Platform::orientation(), c.seen) << c.width << "x" << c.height;
    }
    Platform::FollowScreenShape();
    Platform::SetScreenSize(600, 900);
    EXPECT_TRUE(Platform::isPortrait());
}

TEST_F(ScreenFitTest, SafeAreaKeepsPanelsAndCornersClearOfTheInsets) {
    canvas->SetScreenMatchMode(engine::ScreenMatchMode::Expand);
    // The order is left, top, right, bottom, in screen pixels. The safe part is therefore 960 - 60
    // - 30 = 870 wide and 540 - 20 = 520 high, starting at (60, 0).
    Platform::SetSafeAreaInsets({60, 0, 30, 20});
    engine::RectTransform* panel = Rect("Panel", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel->gameObject().AddComponent<engine::SafeArea>();
    engine::RectTransform* corner = Rect("Pause", nullptr, {1, 1}, {1, 1}, {-20, -20}, {100, 50}, {1, 1});
    corner->gameObject().AddComponent<engine::SafeArea>();
    // Has no SafeArea, so it must go on filling the whole screen, insets included.
    engine::RectTransform* backdrop = Rect("Backdrop", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    ExpectRect(panel->ScreenRect(), {60, 0, 870, 520});
    // The safe right edge is at 930. The 20 unit offset is 10 pixels and the 100 unit width is 50,
    // which puts the left edge at 930 - 10 - 50 = 870.
    ExpectRect(corner->ScreenRect(), {870, 10, 50, 25});  // 10 px in from the safe corner
    ExpectRect(backdrop->ScreenRect(), {0, 0, 960, 540});

    Platform::SetScreenSize(540, 960);  // turned, the notch on top
    Platform::SetSafeAreaInsets({0, 80, 0, 40});
    Frame();
    ExpectRect(panel->ScreenRect(), {0, 80, 540, 840});
    // The offset stays in canvas units, so its pixel size changes with the scale. Expand on
    // 540×960 gives 540 / 1920 = 0.28125, and the corner sits 5.625 pixels below the notch.
    EXPECT_NEAR(corner->ScreenRect().y, 80 + 20 * corner->pixelsPerUnit(), 1e-2f);
}

TEST_F(ScreenFitTest, SafeAreaRefusesNegativeInsetsAndNeverGoesEmpty) {
    EXPECT_THROW(Platform::SetSafeAreaInsets({0, -1, 0, 0}), std::invalid_argument);
    // The throw must come before anything is stored: the insets are still the default ones.
    EXPECT_EQ(Platform::safeAreaInsets(), Platform::Insets{});
    // Left and right together take 1200 of the 960 pixels, which by plain subtraction would give a
    // width of -240. The area must stay at least one pixel wide and end within the screen.
    Platform::SetSafeAreaInsets({600, 0, 600, 0});
    const auto area = Platform::safeArea();
    EXPECT_GE(area.width, 1);
    EXPECT_LE(area.x + area.width, Platform::screenWidth());
}

TEST_F(ScreenFitTest, OrientationLayoutSwapsArrangementsAndKeepsWhatPortraitLeavesUnset) {
    engine::RectTransform* card = Rect("Card", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {-400, 0}, {600, 300});
    auto* layout = card->gameObject().AddComponent<engine::OrientationLayout>();
    layout->SetPortraitAnchoredPosition({0, 300});
    layout->SetPortraitAnchorMin({0.5f, 0});
    layout->SetPortraitAnchorMax({0.5f, 0});
    // Giving portrait values while the screen is wide moves nothing. The card is still centred at
    // (960 - 400, 540), so its left edge is 560 - 300 = 260.
    ExpectRect(card->CanvasRect(), {260, 390, 600, 300});

    Platform::SetScreenSize(540, 960);  // portrait: 1920 units across, by the width
    Frame();
    EXPECT_EQ(card->anchoredPosition(), glm::vec2(0, 300));
    EXPECT_EQ(card->sizeDelta(), glm::vec2(600, 300)) << "an unset portrait field keeps the landscape value";
    // With a safe area beside it, the portrait anchors are the ones kept clear of the notch.
    card->gameObject().AddComponent<engine::SafeArea>();
    Platform::SetSafeAreaInsets({0, 0, 0, 96});
    Frame();
    // The bottom inset is 96 of 960 pixels, a tenth of the height, so the portrait anchor at 0 is
    // lifted to 0.1.
    EXPECT_NEAR(card->anchorMin().y, 0.1f, 1e-5f);

    // The screen is still 540×960; the set orientation alone brings the landscape arrangement
    // back.
    Platform::SetOrientation(ScreenOrientation::LandscapeRight);
    Frame();
    EXPECT_EQ(card->anchoredPosition(), glm::vec2(-400, 0));
}

// A picture drawn for upright screens shows while the screen is upright, and the image's own
// (whatever code last gave it) comes back when it turns.
TEST_F(ScreenFitTest, OrientationLayoutShowsItsPortraitPictureOnlyUpright) {
    // The texture gets a size but no image bytes, which is enough because the test compares only
    // which sprite object is shown.
    const auto picture = [](int w, int h) {
        return std::make_shared<engine::Sprite>(std::make_shared<engine::Texture>("p.svg", std::vector<unsigned char>{},
                                                                                 engine::Texture::FileType::Svg, w, h));
    };
    const auto wide = picture(192, 108), tall = picture(108, 192), later = picture(100, 100);
    engine::Image* background = Box("Background", nullptr, {0, 0}, {1920, 1080});
    background->SetSprite(wide);
    background->gameObject().AddComponent<engine::OrientationLayout>()->SetPortraitSprite(tall);
    EXPECT_EQ(background->sprite(), wide);

    Platform::SetScreenSize(540, 960);
    Frame();
    EXPECT_EQ(background->sprite(), tall);
    Platform::SetScreenSize(960, 540);
    Frame();
    EXPECT_EQ(background->sprite(), wide);

    // Replaces the picture after the layout was added and has already swapped once. Had the layout
    // remembered the first one for good, the next turn upright and back would bring wide back
    // instead of later.
    background->SetSprite(later);
    Platform::SetScreenSize(540, 960);
    Frame();
    Platform::SetScreenSize(960, 540);
    Frame();
    EXPECT_EQ(background->sprite(), later);
}

}  // namespace
