/*
 * Checks the size estimate for text and the layout that depends on it. A table of strings goes
 * straight to the current measurer, while the other tests put a Text on a rectangle and read the
 * result from its preferred size or from a ContentSizeFitter. The measurer is shared by the whole
 * process, so one that a test installs stays in use until the fixture's tear-down removes it.
 */
#include <string>

#include "UIFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Text.h"

namespace {

using testing_support::UITest;

// One row of the measuring table. A wrapWidth of 0 means no wrapping, and lineSpacing multiplies
// the line height: two lines of 12 at 1.5 give 36.
struct MeasureCase {
    const char* name;
    std::string text;
    float wrapWidth;
    float lineSpacing;
    glm::vec2 size;
};

TEST(UITextMeasureTest, TheEstimateCountsCodePointsAndWrapsAtSpacesOrAnywhereWithout) {
    // Font size 10: ASCII 5 wide, anything else 10 wide, lines 12 high.
    const MeasureCase cases[] = {
        {"one line", "abc", 0, 1, {15, 12}},
        {"empty is one line", "", 0, 1, {0, 12}},
        {"wide code points", "中文", 0, 1, {20, 12}},
        {"mixed", "a中", 0, 1, {15, 12}},
        {"line breaks", "ab\ncdef\n", 0, 1, {20, 36}},
        {"wraps at the space", "aaaa bbbb", 30, 1, {20, 24}},
        {"breaks a long word", "aaaaaaaa", 20, 1, {20, 24}},
        {"wraps Chinese anywhere", "一二三四五", 25, 1, {20, 36}},
        {"fits exactly", "aaaa", 20, 1, {20, 12}},
        {"line spacing", "aaaa bbbb", 30, 1.5f, {20, 36}},
        {"broken bytes still take room", "a\xff", 0, 1, {15, 12}},
    };
    engine::TextMeasurer& m = engine::TextMeasurer::Current();
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec2 got = m.Measure(c.text, 10, c.wrapWidth, c.lineSpacing);
        EXPECT_FLOAT_EQ(got.x, c.size.x);
        EXPECT_FLOAT_EQ(got.y, c.size.y);
    }
}

// Ignores the text and answers three times the font size, a height the built-in estimate does not
// give for the text under test, so the result shows which measurer was asked.
class FixedMeasurer : public engine::TextMeasurer {
public:
    glm::vec2 Measure(const std::string&, int fontSize, float wrapWidth, float) override {
        lastWrap = wrapWidth;
        return {1, static_cast<float>(fontSize) * 3};
    }
    float lastWrap = -1;
};

class UITextTest : public UITest {};

TEST_F(UITextTest, PreferredHeightWrapsAtTheRectangleAndUsesTheInstalledMeasurer) {
    auto* rt = Rect("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 10});
    auto* text = rt->gameObject().AddComponent<engine::Text>();
    text->SetFontSize(10);
    text->SetText(std::string(40, 'a'));  // 200 wide: two lines at width 100
    EXPECT_FLOAT_EQ(text->preferredHeight(), 24.0f);
    // Without wrapping the rectangle's width no longer matters: 40 characters of 5 units stay on
    // one line of 200.
    text->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 12.0f);
    EXPECT_FLOAT_EQ(text->preferredWidth(), 200.0f);

    FixedMeasurer fixed;
    engine::TextMeasurer::SetCurrent(&fixed);
    text->SetHorizontalOverflow(engine::HorizontalWrapMode::Wrap);
    // 10 × 3 from the installed measurer, where the estimate would give 24 again.
    EXPECT_FLOAT_EQ(text->preferredHeight(), 30.0f);
    EXPECT_FLOAT_EQ(fixed.lastWrap, 100.0f);
}

TEST_F(UITextTest, FitterSizesTheHeightInLateUpdateOrOnDemand) {
    auto* rt = Rect("Label", nullptr, {0, 1}, {0, 1}, {0, 0}, {100, 10}, {0, 1});
    auto* text = rt->gameObject().AddComponent<engine::Text>();
    text->SetFontSize(10);
    auto* fitter = rt->gameObject().AddComponent<engine::ContentSizeFitter>();
    // 300 units of text, so three lines of 12 once the width of 100 wraps it.
    text->SetText(std::string(60, 'a'));
    Frame();
    EXPECT_FLOAT_EQ(rt->size().y, 10.0f) << "Unconstrained leaves the size alone";

    fitter->SetVerticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    // Takes effect at once, with no frame in between.
    fitter->Apply();
    EXPECT_FLOAT_EQ(rt->size().y, 36.0f);
    EXPECT_EQ(rt->CanvasRect().y, 1080.0f - 36.0f) << "grows down from its top pivot";

    text->SetText("a");
    Frame();
    EXPECT_FLOAT_EQ(rt->size().y, 12.0f);
}

TEST_F(UITextTest, FontSizeMustBePositive) {
    auto* text = Rect("Label", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject().AddComponent<engine::Text>();
    // Caught by hand because the message is checked as well as the type.
    try {
        text->SetFontSize(0);
        FAIL() << "a zero font size was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("font size"), std::string::npos) << e.what();
    }
    // The refused value was not stored; the default is still there.
    EXPECT_EQ(text->fontSize(), 14);
}

}  // namespace
