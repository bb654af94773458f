/*
 * Pins down the arithmetic that turns anchors, pivot, position and sizeDelta into rectangles,
 * first in canvas units with y up, then in screen pixels with y down. The tests build small
 * hierarchies under the fixture's canvas, change a field and read the result straight away without
 * running a frame, so a stale cached rectangle would show up as a wrong number. Further tests
 * cover the canvas's scale factor, nested canvases, refused values and how canvas groups combine
 * down the hierarchy.
 */
#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "UIFixture.h"

namespace {

using engine::Rect;
using testing_support::ExpectRect;
using testing_support::UITest;

// One rectangle's layout fields and where it must land. The expected canvasRect is x, y, width,
// height in canvas units, measured from the bottom left.
struct LayoutCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect canvasRect;
};

class UILayoutTest : public UITest {
protected:
    // A 400×200 panel in the middle of the 1920×1080 canvas: canvas rect (760, 440, 400, 200).
    engine::GameObject* Panel() { return &Rect("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200})->gameObject(); }
};

TEST_F(UILayoutTest, AnchorsPivotsAndSizeDeltaPlaceTheRectangleInItsParent) {
    // Size is the anchor box plus sizeDelta, and the pivot sits at the anchor point plus position.
    // For "horizontal stretch, moved" the width is 400 - 100 = 300 and the pivot is at (960 + 25,
    // 540), so the left edge is 985 - 150 = 835 and the bottom 540 - 25 = 515.
    const LayoutCase cases[] = {
        {"centred default", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {910, 490, 100, 100}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {760, 440, 400, 200}},
        {"stretched inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {770, 460, 380, 160}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 30}, {770, 600, 50, 30}},
        {"bottom-right pivot", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {80, 40}, {1080, 440, 80, 40}},
        {"horizontal stretch, moved", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {25, 0}, {-100, 50}, {835, 515, 300, 50}},
        {"anchor box with pivot off centre", {0.25f, 0}, {0.75f, 1}, {0, 0}, {0, 0}, {0, 0}, {860, 440, 200, 200}},
    };
    engine::GameObject* panel = Panel();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RectTransform* rt = Rect(c.name, panel, c.anchorMin, c.anchorMax, c.position, c.sizeDelta, c.pivot);
        ExpectRect(rt->CanvasRect(), c.canvasRect);
        const glm::vec2 size = c.canvasRect.size();
        // rect() has its origin at the pivot: the top-left case, 50×30 with pivot (0, 1), gives
        // (0, -30, 50, 30). The size can be taken from the canvas rectangle because nothing here
        // is scaled.
        ExpectRect(rt->rect(), {-c.pivot.x * size.x, -c.pivot.y * size.y, size.x, size.y});
    }
}

TEST_F(UILayoutTest, ScreenRectIsInPixelsFromTheTopLeft) {
    engine::RectTransform* rt = Rect("TopLeft", Panel(), {0, 1}, {0, 1}, {10, -10}, {50, 30}, {0, 1});
    // Canvas (770, 600)-(820, 630) at half a pixel per unit, y flipped on a 540-pixel screen.
    ExpectRect(rt->ScreenRect(), {385, 225, 25, 15});
    // The top-left screen corner maps back to the rectangle's upper edge, since y is flipped: (540
    // - 225) * 2 = 630, not the 600 of its lower edge.
    const glm::vec2 back = rt->ScreenToCanvas({385, 225});
    EXPECT_NEAR(back.x, 770, 1e-3f);
    EXPECT_NEAR(back.y, 630, 1e-3f);
}

TEST_F(UILayoutTest, LocalScaleScalesTheRectangleAndEverythingBelowAroundThePivot) {
    engine::RectTransform* scaled = Rect("Scaled", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    scaled->transform().SetLocalScale({2, 2, 1});
    ExpectRect(scaled->CanvasRect(), {860, 440, 200, 200});
    // Scale changes the drawn rectangle, while size() stays in the rectangle's own units.
    EXPECT_EQ(scaled->size(), glm::vec2(100, 100));

    // sizeDelta and anchoredPosition below are in the scaled parent's units.
    engine::RectTransform* inner = Rect("Inner", &scaled->gameObject(), {0, 0}, {1, 1}, {5, 0}, {-20, -20});
    // Inner is 100 - 20 = 80 units wide, doubled to 160. Its offset of 5 units becomes 10, so the
    // centre is at x 970 and the left edge at 970 - 80 = 890.
    ExpectRect(inner->CanvasRect(), {890, 460, 160, 160});

    // A scale of zero must collapse the child onto the parent's pivot at (960, 540) and still give
    // finite numbers.
    scaled->transform().SetLocalScale({0, 0, 1});
    ExpectRect(inner->CanvasRect(), {960, 540, 0, 0});
}

TEST_F(UILayoutTest, ParentChangesShowAtOnceAndSizeWithCurrentAnchorsKeepsTheAnchors) {
    engine::GameObject* panel = Panel();
    engine::RectTransform* row = Rect("Row", panel, {0, 1}, {1, 1}, {0, 0}, {0, 40}, {0.5f, 1});
    ExpectRect(row->CanvasRect(), {760, 600, 400, 40});

    engine::RectTransform::Require(*panel).SetSizeDelta({600, 200});
    // Widening the panel about its centre moves its left edge to 960 - 300 = 660, and the
    // stretched row follows without a frame in between.
    ExpectRect(row->CanvasRect(), {660, 600, 600, 40});

    row->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 500);
    row->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, 70);
    EXPECT_EQ(row->anchorMin(), glm::vec2(0, 1));
    // The anchors span 600 units across, so a width of 500 needs a sizeDelta of 500 - 600 = -100.
    // They coincide vertically, so there sizeDelta is the height itself, 70. With the pivot on the
    // top edge the row grows downwards, from 640 to 570.
    EXPECT_EQ(row->sizeDelta(), glm::vec2(-100, 70));
    ExpectRect(row->CanvasRect(), {710, 570, 500, 70});
}

TEST_F(UILayoutTest, RootCanvasCoversTheScreenWhateverItsOwnFieldsSay) {
    auto* own = canvasObject->GetComponent<engine::RectTransform>();
    ASSERT_NE(own, nullptr) << "a canvas brings its RectTransform";
    own->SetSizeDelta({5, 5});
    own->SetAnchoredPosition({300, 300});
    // Neither the size of 5 nor the offset of 300 set above may show: the root rectangle comes
    // from the screen, 960×540 pixels at half a pixel per unit.
    ExpectRect(own->CanvasRect(), {0, 0, 1920, 1080});
    ExpectRect(own->ScreenRect(), {0, 0, 960, 540});
}

struct ScaleCase {
    float match;
    float scale;
};

TEST_F(UILayoutTest, ScaleFactorBlendsWidthAndHeightLogarithmically) {
    // 960×1080 against 1920×1080: by width 0.5, by height 1.
    engine::Platform::SetScreenSize(960, 1080);
    // At match 0.5 the two ratios are averaged as logarithms: sqrt(0.5 * 1) is about 0.707, where
    // a plain average would give 0.75. The canvas is then 960 / 0.707, about 1358 units wide.
    for (const ScaleCase& c : {ScaleCase{0.0f, 0.5f}, ScaleCase{1.0f, 1.0f}, ScaleCase{0.5f, std::sqrt(0.5f)}}) {
        SCOPED_TRACE(c.match);
        canvas->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
        EXPECT_NEAR(canvas->size().x, 960 / c.scale, 1e-2f);
        EXPECT_NEAR(canvas->size().y, 1080 / c.scale, 1e-2f);
    }
}

TEST_F(UILayoutTest, NestedCanvasUsesItsRootsScaleAndIsLaidOutLikeAnyRectangle) {
    engine::RectTransform* nestedRect = Rect("Nested", nullptr, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* nested = nestedRect->gameObject().AddComponent<engine::Canvas>();
    canvas->SetMatchWidthOrHeight(1);
    engine::Platform::SetScreenSize(960, 1080);
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), canvas);
    EXPECT_FLOAT_EQ(nested->scaleFactor(), canvas->scaleFactor());
    // Matching by height gives a scale of 1080 / 1080 = 1, so the root is 960 units wide and the
    // nested canvas, anchored to its left half, gets 480.
    ExpectRect(nestedRect->CanvasRect(), {0, 0, 480, 1080});
}

TEST_F(UILayoutTest, BadCanvasValuesAreRefusedOrClamped) {
    EXPECT_THROW(
        {
            try {
                canvas->SetReferenceResolution({0, 1080});
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("reference resolution"), std::string::npos);
                // Rethrown so that EXPECT_THROW still sees the exception after its message has
                // been checked.
                throw;
            }
        },
        std::invalid_argument);
    // A refused value must leave the old one in place, whereas the out-of-range match below is
    // clamped to 1 without an error.
    EXPECT_EQ(canvas->referenceResolution(), glm::vec2(1920, 1080));
    canvas->SetMatchWidthOrHeight(3);
    EXPECT_EQ(canvas->matchWidthOrHeight(), 1.0f);
}

TEST_F(UILayoutTest, CanvasGroupsCombineUpToTheFirstThatIgnoresItsParents) {
    engine::GameObject* a = &Rect("A", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    engine::GameObject* b = &Rect("B", a, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    engine::GameObject* c = &Rect("C", b, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    engine::GameObject* d = &Rect("D", c, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    auto* ga = a->AddComponent<engine::CanvasGroup>();
    ga->SetAlpha(0.5f);
    ga->SetInteractable(false);
    auto* gb = b->AddComponent<engine::CanvasGroup>();
    gb->SetAlpha(0.5f);
    gb->SetBlocksRaycasts(false);
    auto* gc = c->AddComponent<engine::CanvasGroup>();
    gc->SetAlpha(0.8f);
    gc->SetIgnoreParentGroups(true);

    using engine::CanvasGroup;
    // Alphas multiply along the chain, 0.5 * 0.5. The two flags show that one refusal is enough
    // wherever it sits: A turns off interaction and B turns off raycasts.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*b), 0.25f);
    EXPECT_FALSE(CanvasGroup::EffectiveInteractable(*b));
    EXPECT_FALSE(CanvasGroup::EffectiveBlocksRaycasts(*b));
    // D has no group of its own and gets C's values. C ignores its parents, so the 0.25 and both
    // refusals above it stop there.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*d), 0.8f);
    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(*d));
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksRaycasts(*d));

    // A disabled group counts for nothing, an ignoring one included.
    gc->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*d), 0.25f);
    EXPECT_FALSE(CanvasGroup::EffectiveInteractable(*d));
    gb->SetAlpha(-1);
    // Had -1 not been clamped to 0, the product with A's 0.5 would be -0.5.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*d), 0.0f);
}

}  // namespace
