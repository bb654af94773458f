/*
 * Draws small scenes through the canvas renderer and checks them either as pixels read back from a
 * headless SDL presenter or as the draw commands of a frame description. The fixtures add the
 * renderer to the engine as a system, so running a frame lays out the scene and draws it. A test
 * builds canvases and boxes, runs a frame, then reads the result. The renderer refers to its
 * presenter, and the engine to the renderer, so taking them down goes engine first, then renderer,
 * then presenter.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/null/NullPresenter.h"
#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/FontLibrary.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/view/Camera.h"
#include "engine/view/LandscapeOnly.h"
#include "RenderImages.h"
#include "support/EngineFixture.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Image;
using render_test::PixelIs;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// A 320×180 drawing area under canvases with a 320×180 reference: a canvas unit is a pixel, so
// every expected pixel reads straight off the layout.
class CanvasRendererTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Platform::SetScreenSize(320, 180);
        presenter = engine::SdlPresenter::Headless(320, 180);
        renderer = std::make_unique<engine::CanvasRenderer>(*presenter);
        // The engine gets a plain pointer while the fixture keeps ownership, so the renderer has
        // to be removed from the engine before it is destroyed.
        Eng().AddSystem(renderer.get());
    }
    void TearDown() override {
        Eng().RemoveSystem(renderer.get());
        renderer.reset();
        presenter.reset();
        EngineTest::TearDown();
        engine::Platform::ResetToDefaults();
    }

    GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        auto* canvas = go->AddComponent<engine::Canvas>();
        // The reference equals the fixture's screen, which makes the scale 1. On a screen of
        // another size the same canvas is scaled, as the letterbox test relies on.
        canvas->SetReferenceResolution({320, 180});
        canvas->SetSortingOrder(sortingOrder);
        return go;
    }
    // A rectangle at (x, y) from the parent's top-left corner, y downwards, as on screen.
    static GameObject* Place(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        auto& rt = engine::RectTransform::Require(*go);
        // Anchors and pivot all sit at the top-left corner, (0, 1) with y upwards, so the anchored
        // position is the offset between the two corners. That is why y is negated: a box at (20,
        // 30) gets (20, -30).
        rt.SetAnchors({0, 1}, {0, 1});
        rt.SetPivot({0, 1});
        rt.SetAnchoredPosition({x, -y});
        rt.SetSizeDelta({w, h});
        return go;
    }
    static Image* Box(GameObject* parent, const std::string& name, float x, float y, float w, float h, const Color& color) {
        auto* image = Place(parent, name, x, y, w, h)->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }
    static Image* FullScreen(GameObject* canvas, const Color& color) { return Box(canvas, "Background", 0, 0, 320, 180, color); }

    // Runs a frame before reading, so changes made since the last call are in the picture.
    engine::PixelImage Show() {
        Frame();
        return presenter->ReadPixels();
    }

    std::unique_ptr<engine::SdlPresenter> presenter;
    std::unique_ptr<engine::CanvasRenderer> renderer;
};

TEST_F(CanvasRendererTest, DrawsImagesAndTextAtTheirPlaces) {
    GameObject* canvas = MakeCanvas("Canvas");
    FullScreen(canvas, kBlue);
    Box(canvas, "Red", 20, 30, 60, 40, kRed);
    auto* label = Place(canvas, "Label", 120, 100, 180, 50)->AddComponent<engine::Text>();
    label->SetText("中文 and Latin");
    label->SetFontSize(24);
    label->SetColor(Color::White());

    const engine::PixelImage image = Show();
    // The red box covers x 20 to 79 and y 30 to 69, since 20 + 60 and 30 + 40 are the first pixels
    // past it. The probes take its first and last pixel, then points just outside.
    EXPECT_TRUE(PixelIs(image, 5, 5, 0, 0, 255));
    EXPECT_TRUE(PixelIs(image, 20, 30, 255, 0, 0));
    EXPECT_TRUE(PixelIs(image, 79, 69, 255, 0, 0));
    EXPECT_TRUE(PixelIs(image, 81, 50, 0, 0, 255));
    EXPECT_TRUE(PixelIs(image, 50, 71, 0, 0, 255));

    // Only the white text can be light in both red and green: the background is blue and the box
    // has no green. The threshold of 160 lets in softened glyph edges as well. A count is used
    // because the exact shapes depend on the font, and the zero elsewhere shows that the text
    // stays in its rectangle.
    int lightInLabel = 0, lightElsewhere = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto p = image.At(x, y);
            const bool light = p.r > 160 && p.g > 160;
            const bool inLabel = x >= 120 && x < 300 && y >= 100 && y < 150;
            (inLabel ? lightInLabel : lightElsewhere) += light;
        }
    EXPECT_GT(lightInLabel, 150);
    EXPECT_EQ(lightElsewhere, 0);
}

TEST_F(CanvasRendererTest, ClearsWithTheMainCameraBackgroundOrBlack) {
    MakeCanvas("Canvas");
    EXPECT_TRUE(PixelIs(Show(), 10, 10, 0, 0, 0));
    GameObject::Create("Main Camera")->AddComponent<engine::Camera>()->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
    // The channels are 0.2, 0.4 and 0.6 of 255: 51, 102 and 153.
    EXPECT_TRUE(PixelIs(Show(), 10, 10, 51, 102, 153));
}

// A landscape-only scene on an upright screen: the canvas is drawn whole in a 16:9 band across
// the middle, and the bars above and below keep the clear colour even where a picture reaches
// past the view.
TEST_F(CanvasRendererTest, ALetterboxedViewIsDrawnWholeBetweenPlainBars) {
    // The old renderer leaves the engine before its presenter is replaced, so no frame can run it
    // against a presenter that is gone.
    Eng().RemoveSystem(renderer.get());
    engine::Platform::SetScreenSize(180, 320);
    presenter = engine::SdlPresenter::Headless(180, 320);
    renderer = std::make_unique<engine::CanvasRenderer>(*presenter);
    Eng().AddSystem(renderer.get());
    GameObject* camera = GameObject::Create("Main Camera");
    camera->AddComponent<engine::Camera>()->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1});
    camera->AddComponent<engine::LandscapeOnly>();
    GameObject* canvas = MakeCanvas("Canvas");
    // Scaled by 0.5625 and moved to the band, this box would cover the whole 180×320 screen. Any
    // green in the bars would mean that the view does not clip.
    Box(canvas, "Beyond", -100, -200, 520, 580, kGreen);
    Box(canvas, "Red", 0, 0, 320, 180, kRed);
    Box(canvas, "Corner", 300, 160, 20, 20, kBlue);

    // 180 × 101 at y 109: a canvas unit is 0.5625 px.
    const engine::PixelImage image = Show();
    // The scale is 180 / 320 = 0.5625, so the canvas is 101.25 px high, drawn as 101, and the band
    // takes rows 109 to 209. Rows 110 and 208 lie just inside it, 107 and 211 just outside. The
    // blue corner starts at about (169, 199), so (178, 208) falls in it.
    EXPECT_TRUE(PixelIs(image, 90, 20, 51, 102, 153));
    EXPECT_TRUE(PixelIs(image, 90, 107, 51, 102, 153));
    EXPECT_TRUE(PixelIs(image, 1, 110, 255, 0, 0));
    EXPECT_TRUE(PixelIs(image, 178, 208, 0, 0, 255));
    EXPECT_TRUE(PixelIs(image, 90, 211, 51, 102, 153));
    EXPECT_TRUE(PixelIs(image, 90, 300, 51, 102, 153));

    GameObject::Destroy(camera);
    // The letterbox flag is kept by Platform and not by the camera, so it has to be cleared when
    // the component goes. The frame lets the destruction take effect before the flag is read.
    Frame();
    EXPECT_FALSE(engine::Platform::letterboxedForLandscape()) << "the scene that asked for it is gone";
}

TEST_F(CanvasRendererTest, CanvasGroupAlphaFadesWhatItHolds) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* group = Place(canvas, "Group", 0, 0, 320, 180);
    group->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    Box(group, "White", 10, 10, 50, 50, Color::White());
    const engine::PixelImage image = Show();
    // White at half alpha over the black clear colour: 255 × 0.5 = 127.5, rounded to 128.
    EXPECT_TRUE(PixelIs(image, 30, 30, 128, 128, 128));
}

TEST_F(CanvasRendererTest, SortingOrderPutsTheHigherCanvasOnTop) {
    // The upper canvas is created first, so drawing in order of creation would leave the red one
    // on top and fail the first check. Raising the lower canvas from -1 to 9, past 5, must then
    // take effect in the next frame.
    GameObject* upper = MakeCanvas("Upper", 5);
    FullScreen(upper, kGreen);
    GameObject* lower = MakeCanvas("Lower", -1);
    FullScreen(lower, kRed);
    EXPECT_TRUE(PixelIs(Show(), 100, 100, 0, 255, 0));
    lower->GetComponent<engine::Canvas>()->SetSortingOrder(9);
    EXPECT_TRUE(PixelIs(Show(), 100, 100, 255, 0, 0));
}

TEST_F(CanvasRendererTest, MasksClipTheirChildrenAndNestedMasksIntersect) {
    GameObject* canvas = MakeCanvas("Canvas");
    // The outer mask covers 40 to 139 both ways. The inner one starts 50 further right and covers
    // x 90 to 189, y 40 to 99. Both together leave x 90 to 139 and y 40 to 99, and the red box is
    // far larger, so only the masks shape what is seen.
    GameObject* outer = Place(canvas, "Outer", 40, 40, 100, 100);
    outer->AddComponent<engine::RectMask2D>();
    GameObject* inner = Place(outer, "Inner", 50, 0, 100, 60);  // reaches past the outer mask's right side
    inner->AddComponent<engine::RectMask2D>();
    Box(inner, "Wide", -200, -200, 600, 600, kRed);

    const engine::PixelImage image = Show();
    EXPECT_TRUE(PixelIs(image, 95, 45, 255, 0, 0));    // inside both
    EXPECT_TRUE(PixelIs(image, 85, 45, 0, 0, 0));      // inside the outer only
    EXPECT_TRUE(PixelIs(image, 150, 45, 0, 0, 0));     // inside the inner only
    EXPECT_TRUE(PixelIs(image, 95, 110, 0, 0, 0));     // below the inner
    EXPECT_TRUE(PixelIs(image, 139, 99, 255, 0, 0));   // the last pixel of both
}

// One way of filling, with points that must be red and points that must stay black. The points
// count from the box's top-left corner, y downwards. What an origin means depends on the method: 0
// is the left for Horizontal but the bottom for Vertical and Radial360.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    float amount;
    std::vector<std::pair<int, int>> filled;  // pixels in the 100×100 box at (100, 40)
    std::vector<std::pair<int, int>> empty;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of FillCase.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }


class CanvasRendererFillTest : public CanvasRendererTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(CanvasRendererFillTest, ShowsOnlyTheFilledPart) {
    const FillCase& c = GetParam();
    GameObject* canvas = MakeCanvas("Canvas");
    // A plain box and a sprite must fill alike. The plain box is tinted red, while the sprite is
    // red itself under a white tint, which leaves its colour as it is, so the same pixels are
    // expected of both.
    for (bool withSprite : {false, true}) {
        SCOPED_TRACE(withSprite ? "sprite" : "plain");
        Image* image = Box(canvas, "Fill", 100, 40, 100, 100, withSprite ? Color::White() : kRed);
        if (withSprite) image->SetSprite(std::make_shared<engine::Sprite>(render_test::SolidSvg(16, 16, "#ff0000")));
        image->SetType(Image::Type::Filled);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        const engine::PixelImage shown = Show();
        for (auto [x, y] : c.filled) EXPECT_TRUE(PixelIs(shown, 100 + x, 40 + y, 255, 0, 0));
        for (auto [x, y] : c.empty) EXPECT_TRUE(PixelIs(shown, 100 + x, 40 + y, 0, 0, 0));
        // The box must be gone before the next round: a plain box left behind would show red at
        // the filled points even if the sprite drew nothing there.
        GameObject::DestroyImmediate(&image->gameObject());
    }
}

// The points keep a little away from the edge of the fill. Half of 100 from the left ends at x 50,
// so 48 is red and 52 black; a quarter from the right starts at x 75, so 80 is red and 70 black.
// Three quarters of a turn clockwise from the bottom pass the lower left, upper left and upper
// right, and leave the lower right empty. The last argument names each test, so the names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    CanvasRenderer, CanvasRendererFillTest,
    ::testing::Values(FillCase{"HorizontalFromTheLeft", Image::FillMethod::Horizontal, 0, 0.5f, {{2, 50}, {48, 50}}, {{52, 50}, {98, 50}}},
                      FillCase{"HorizontalFromTheRight", Image::FillMethod::Horizontal, 1, 0.25f, {{80, 10}}, {{70, 10}, {10, 10}}},
                      FillCase{"VerticalFromTheBottom", Image::FillMethod::Vertical, 0, 0.5f, {{50, 60}, {50, 98}}, {{50, 40}, {50, 2}}},
                      // A quarter turn clockwise from the top covers the upper right quarter.
                      FillCase{"RadialQuarterFromTheTop", Image::FillMethod::Radial360, 2, 0.25f, {{80, 10}, {60, 40}},
                               {{20, 10}, {80, 90}, {20, 90}}},
                      FillCase{"RadialThreeQuarters", Image::FillMethod::Radial360, 0, 0.75f, {{20, 90}, {20, 10}, {80, 10}},
                               {{80, 90}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CanvasRendererTest, PreserveAspectFitsTheSpriteInTheMiddle) {
    GameObject* canvas = MakeCanvas("Canvas");
    Image* image = Box(canvas, "Wide", 100, 40, 100, 100, Color::White());
    image->SetSprite(std::make_shared<engine::Sprite>(render_test::SolidSvg(20, 10, "#00ff00")));
    // The 20×10 sprite grows by the smaller of 100 / 20 and 100 / 10, which is 5, to 100×50.
    // Centred in the box it covers y 65 to 114, so 60 and 120 fall outside.
    image->SetPreserveAspect(true);
    const engine::PixelImage shown = Show();
    EXPECT_TRUE(PixelIs(shown, 150, 90, 0, 255, 0));
    EXPECT_TRUE(PixelIs(shown, 150, 60, 0, 0, 0));   // above the 100×50 band
    EXPECT_TRUE(PixelIs(shown, 150, 120, 0, 0, 0));  // below it
}

TEST_F(CanvasRendererTest, EnvelopeAspectCoversTheRectangleWithTheSpritesMiddle) {
    GameObject* canvas = MakeCanvas("Canvas");
    Image* image = Box(canvas, "Cover", 100, 40, 100, 100, Color::White());
    image->SetSprite(std::make_shared<engine::Sprite>(render_test::SolidSvg(20, 10, "#00ff00")));
    // Covering takes the larger scale, 10, which would make the sprite 200×100. The box shows half
    // of that width, 10 of the 20 source pixels, starting at (20 - 10) / 2 = 5.
    image->SetEnvelopeAspect(true);
    const engine::PixelImage shown = Show();
    for (auto [x, y] : {std::pair{102, 42}, {198, 138}, {150, 90}}) EXPECT_TRUE(PixelIs(shown, x, y, 0, 255, 0)) << x << "," << y;
    const engine::FrameDescription frame = renderer->Describe();
    // The image is the only graphic, so its quad is the last command. std::get throws if that
    // command has another shape.
    const auto& quad = std::get<engine::QuadDraw>(frame.commands.back().shape);
    EXPECT_EQ(quad.source, (engine::PixelRect{5, 0, 10, 10})) << "the square middle of the 20×10 sprite";
    EXPECT_EQ(quad.dest, (engine::PixelRect{100, 40, 100, 100}));

    image->SetPreserveAspect(true);  // fitting inside wins
    EXPECT_TRUE(PixelIs(Show(), 150, 60, 0, 0, 0));
}

// A picture that says where its subject lies is cut, to cover a rectangle of another shape,
// as near its middle as keeps the subject whole, or, when nothing can, as near its middle as
// keeps the cut within the subject.
TEST_F(CanvasRendererTest, EnvelopeAspectKeepsThePicturesSubjectInView) {
    // The subject and the expected source are in the picture's own pixels, as x, y, width and
    // height; the box is in canvas units.
    struct Case {
        const char* what;
        engine::ImageHeader::Region subject;
        float boxWidth, boxHeight;
        engine::PixelRect source;
    };
    // The picture is 40×10. A square box cuts 10×10 out of it, from x 15 when centred. To hold the
    // subject at 20, 18 wide, the cut may start anywhere from 20 to 28, and 20 is nearest to 15.
    // The 200×20 box cuts 40×4, from y 3 when centred; a subject at rows 8 and 9 needs a start
    // from 6 to 8, so it takes 6.
    const Case cases[] = {
        {"a subject at the right moves the cut right", {30, 0, 10, 10}, 100, 100, {30, 0, 10, 10}},
        {"a subject the middle holds leaves the middle", {16, 2, 8, 6}, 100, 100, {15, 0, 10, 10}},
        {"a subject wider than the cut holds the middle cut", {4, 0, 24, 10}, 100, 100, {15, 0, 10, 10}},
        {"a subject wider than the cut, off the middle, holds the cut", {20, 0, 18, 10}, 100, 100, {20, 0, 10, 10}},
        {"a wide box cuts the height, down to the subject", {0, 8, 40, 2}, 200, 20, {0, 6, 40, 4}},
    };
    GameObject* canvas = MakeCanvas("Canvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a texture of its own, because the subject is set on the texture and not
        // on the image.
        const auto texture = render_test::SplitSvg(40, 10, "#0000ff", "#ff0000");
        texture->SetSubject(c.subject);
        Image* image = Box(canvas, "Cover", 10, 10, c.boxWidth, c.boxHeight, Color::White());
        image->SetSprite(std::make_shared<engine::Sprite>(texture));
        image->SetEnvelopeAspect(true);
        Frame();
        const engine::FrameDescription frame = renderer->Describe();
        EXPECT_EQ(std::get<engine::QuadDraw>(frame.commands.back().shape).source, c.source);
        // The image is destroyed and a frame run, so the next case starts with an empty canvas.
        GameObject::Destroy(&image->gameObject());
        Frame();
    }
}

TEST_F(CanvasRendererTest, TheRealFontMeasuresWhileThePresenterLives) {
    // The expected size comes from the presenter's own font face, so the test holds whichever font
    // is loaded. The face belongs to the presenter's fonts and must not be used once the presenter
    // is reset below.
    engine::FontFace& face = presenter->fonts().Face(20, engine::TextRun::Style::Normal);
    const glm::vec2 size = engine::TextMeasurer::Current().Measure("AA", 20, 0, 1);
    EXPECT_EQ(size.x, static_cast<float>(2 * face.Advance(U'A')));
    EXPECT_EQ(size.y, static_cast<float>(face.LineHeight()));
    // The renderer goes first, since it must not draw into a presenter that is gone. TearDown
    // removes it a second time, so RemoveSystem has to accept a system it no longer holds.
    Eng().RemoveSystem(renderer.get());
    presenter.reset();
    // Back to the estimate: half the font size per ASCII letter.
    EXPECT_EQ(engine::TextMeasurer::Current().Measure("AA", 20, 0, 1).x, 20.0f);
}

// The frame description, over the null presenter, to see what is presented and when.
class CanvasRendererFramesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Platform::SetScreenSize(320, 180);
        Eng().AddSystem(&renderer);
    }
    void TearDown() override {
        Eng().RemoveSystem(&renderer);
        EngineTest::TearDown();
        engine::Platform::ResetToDefaults();
    }

    // The order of these two members matters: the renderer is built from the presenter, so the
    // presenter has to be declared first, and is then destroyed last.
    engine::NullPresenter presenter{320, 180};
    engine::CanvasRenderer renderer{presenter};
};

TEST_F(CanvasRendererFramesTest, AnUnchangedFrameIsNotPresentedAgain) {
    GameObject* go = GameObject::Create("Canvas");
    go->AddComponent<engine::Canvas>()->SetReferenceResolution({320, 180});
    auto* image = GameObject::Create("Box", &go->transform())->AddComponent<Image>();
    // Of three equal frames only the first is presented, and frameChanged answers for the latest
    // one.
    Frames(3);
    EXPECT_EQ(presenter.framesPresented(), 1u);
    EXPECT_FALSE(renderer.frameChanged());

    image->SetColor(kRed);
    Frame();
    EXPECT_TRUE(renderer.frameChanged());
    EXPECT_EQ(presenter.framesPresented(), 2u);
    ASSERT_EQ(presenter.lastFrame().commands.size(), 1u);
    EXPECT_EQ(presenter.lastFrame().commands[0].color, kRed);

    // The scene stays the same here, but what was presented is lost, so the frame has to be
    // presented again. A new size does the same below, and only once: the frame after it adds
    // nothing to the count.
    presenter.LoseContent();
    Frame();
    EXPECT_EQ(presenter.framesPresented(), 3u);
    presenter.Resize(640, 360);
    Frame();
    EXPECT_EQ(presenter.framesPresented(), 4u);
    Frame();
    EXPECT_EQ(presenter.framesPresented(), 4u);
}

TEST_F(CanvasRendererFramesTest, InactiveDisabledAndClearGraphicsAreLeftOut) {
    GameObject* go = GameObject::Create("Canvas");
    go->AddComponent<engine::Canvas>()->SetReferenceResolution({320, 180});
    // Each of these graphics is left out for one reason alone: an inactive object, a disabled
    // component, a clear colour or, for the last, no canvas above it. Only "Shown" may give a
    // command, so a count of 1 covers all four.
    GameObject::Create("Hidden", &go->transform())->AddComponent<Image>()->gameObject().SetActive(false);
    GameObject::Create("Disabled", &go->transform())->AddComponent<Image>()->SetEnabled(false);
    GameObject::Create("Clear", &go->transform())->AddComponent<Image>()->SetColor(Color::Clear());
    GameObject::Create("Shown", &go->transform())->AddComponent<Image>();
    GameObject::Create("Loose")->AddComponent<Image>();  // outside any canvas
    Frame();
    EXPECT_EQ(presenter.lastFrame().commands.size(), 1u);
}

}  // namespace
