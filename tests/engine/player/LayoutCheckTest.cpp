/*
 * Builds small canvases from buttons, labels and boxes and compares LayoutCheck's answers with
 * positions and fault texts worked out by hand. Single controls are checked for where a press
 * lands and how far they leave the screen, colours for their contrast, and whole views for the
 * list of faults. CheckView() gets a plain grey image as the ground beneath the labels. The
 * wording of the faults is part of what is tested, so changing a message means changing it here
 * too.
 */
#include "engine/player/LayoutCheck.h"

#include <algorithm>

#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFixture.h"

namespace {

using engine::LayoutCheck;
using engine::Platform;
using testing_support::UITest;

// The 960×540 screen of UITest: canvas units are half pixels.
class LayoutCheckTest : public UITest {
protected:
    engine::GameObject& Button(const std::string& name, glm::vec2 position, glm::vec2 size = {200, 100}) {
        return ButtonBox(name, nullptr, position, size, &clicks)->gameObject();
    }
    engine::Text* Label(const std::string& name, engine::GameObject* parent, const std::string& text, int fontSize,
                        bool faint = false) {
        // Anchors from 0 to 1 with no extra size stretch the label over its parent, so the
        // parent's size is the room the text has.
        engine::RectTransform* rt = Rect(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        auto* t = rt->gameObject().AddComponent<engine::Text>();
        t->SetText(text);
        t->SetFontSize(fontSize);
        t->SetAlignment(engine::TextAnchor::MiddleCenter);
        // The label must not take presses, or it would catch those meant for the button it lies
        // on.
        t->SetRaycastTarget(false);
        t->SetColor(faint ? engine::Color{0.6f, 0.6f, 0.6f, 1} : engine::Color::Black());
        return t;
    }
    // What lies beneath the labels, as the frame drawn without text would show it.
    static engine::PixelImage Plain(std::uint8_t grey) {
        // The value fills all four bytes of a pixel, alpha included.
        engine::PixelImage image{960, 540, std::vector<std::uint8_t>(960 * 540 * 4, grey)};
        return image;
    }
    static bool Mentions(const LayoutCheck::Report& r, const std::string& what) {
        return std::any_of(r.faults.begin(), r.faults.end(), [&](const std::string& f) { return f.find(what) != std::string::npos; });
    }
    int clicks = 0;
};

struct PressCase {
    const char* name;
    glm::vec2 position;  // from the canvas centre, canvas units
    glm::vec2 at;        // pixels
    // Part of the expected message; empty means that the press must succeed, and only then is the
    // point compared.
    const char* fault;
};

TEST_F(LayoutCheckTest, APressLandsAtTheCentreOfWhatShowsOrNamesWhyNothingDoes) {
    // A button of 200×100 units is 100×50 pixels. Centred at x = 960 units it spans pixels 910 to
    // 1010, of which 910 to 960 show, so the press goes to 935. At y = -700 its lower edge is at
    // 270 + 350 + 25 = 645, 105 past the 540 of the screen.
    const PressCase cases[] = {
        {"in the middle", {0, 0}, {480, 270}, ""},
        {"half past the right edge", {960, 0}, {935, 270}, ""},
        {"wholly past the bottom edge", {0, -700}, {}, "\"Canvas/wholly past the bottom edge\" is off screen: 105 px past the bottom edge"},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutCheck::Press press = LayoutCheck::PressPoint(Button(c.name, c.position));
        EXPECT_NE(press.fault.find(c.fault), std::string::npos) << press.fault;
        // Searching for an empty string always succeeds, so this second check is what makes an
        // unexpected fault fail.
        EXPECT_EQ(press.fault.empty(), std::string(c.fault).empty()) << press.fault;
        if (press.fault.empty()) {
            EXPECT_NEAR(press.at.x, c.at.x, 0.01f);
            EXPECT_NEAR(press.at.y, c.at.y, 0.01f);
        }
    }

    // A mask keeps the press in what it lets show, and names itself when it hides everything.
    engine::GameObject& viewport = Rect("Viewport", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200})->gameObject();
    viewport.AddComponent<engine::RectMask2D>();
    engine::GameObject& peeking = ButtonBox("Peeking", &viewport, {0, 150}, {200, 200}, &clicks)->gameObject();
    // The mask reaches 50 px above the centre and the button spans 25 to 125 px above it. The
    // strip from 25 to 50 shows, and its middle is 270 - 37.5 = 232.5.
    EXPECT_NEAR(LayoutCheck::PressPoint(peeking).at.y, 232.5f, 0.01f) << "the middle of the strip inside the mask";
    // At 200 px below the centre the button is still on screen, so the mask alone hides it.
    engine::GameObject& hidden = ButtonBox("Hidden", &viewport, {0, -400}, {200, 100}, &clicks)->gameObject();
    EXPECT_EQ(LayoutCheck::PressPoint(hidden).fault,
              "\"Canvas/Viewport/Hidden\" is clipped away by the mask of \"Canvas/Viewport\"");
}

TEST_F(LayoutCheckTest, OnScreenMeansInsideTheScreenAndTheSafeArea) {
    struct Case {
        const char* name;
        glm::vec2 position;
        engine::Platform::Insets insets;
        const char* fault;
    } cases[] = {
        {"inside", {0, 0}, {}, ""},
        {"low", {0, -500}, {}, "it reaches 5 px past the bottom edge of the 960×540 screen"},
        {"corner", {-900, 500}, {}, "it reaches 20 px past the left edge and 5 px past the top edge of the 960×540 screen"},
        {"under a notch", {-800, 0}, {100, 0, 0, 0}, "it reaches 70 px past the left edge of the safe area"},
        {"beside a notch", {0, 0}, {100, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::SetSafeAreaInsets(c.insets);
        EXPECT_EQ(LayoutCheck::OffScreenFault(Button(c.name, c.position)), c.fault);
    }
}

TEST_F(LayoutCheckTest, ContrastFollowsTheWcagFormula) {
    struct Case {
        engine::Color a, b;
        double ratio;
    } cases[] = {
        {engine::Color::White(), engine::Color::Black(), 21.0},
        {engine::Color::White(), engine::Color::White(), 1.0},
        {{0x77 / 255.0f, 0x77 / 255.0f, 0x77 / 255.0f, 1}, engine::Color::White(), 4.48},  // the classic just-too-light grey
        {{1, 0, 0, 1}, engine::Color::White(), 4.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LayoutCheck::ContrastRatio(c.a, c.b), c.ratio, 0.01);
        EXPECT_NEAR(LayoutCheck::ContrastRatio(c.b, c.a), c.ratio, 0.01) << "either way round";
    }
}

TEST_F(LayoutCheckTest, AViewIsFaultedForWhatCoversCutsOrFadesItsControls) {
    engine::GameObject& play = Button("Play", {-400, 0});
    Label("Label", &play, "Play", 40);
    Button("Under", {400, 0});
    // The sticker covers part of the button but lets presses through, so the only fault expected
    // here is that something lies over it.
    Box("Sticker", nullptr, {450, 20}, {100, 100})->SetRaycastTarget(false);
    engine::GameObject& note = Rect("Note", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {600, 40})->gameObject();
    // Three lines at 48 units each need 144, while the parent is 40 high.
    Label("Cut", &note, "one\ntwo\nthree", 40);
    engine::GameObject& hint = Rect("Hint", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {600, 60})->gameObject();
    // Grey 0.6 is 153 of 255 on a ground of 160, hence 1.09 : 1. Black text on the same ground has
    // about 8 : 1 and passes.
    Label("Faint", &hint, "grey on grey", 40, true);
    engine::GameObject& tiny = Rect("Tiny", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -420}, {600, 60})->gameObject();
    // 20 units are 10 pixels on this screen; the other labels have 20 pixels.
    Label("Small", &tiny, "small", 20);

    const LayoutCheck::Report report = LayoutCheck::CheckView(Plain(160));
    EXPECT_TRUE(Mentions(report, "\"Canvas/Under\" is under \"Canvas/Sticker\"")) << report.faults.size();
    EXPECT_TRUE(Mentions(report, "\"Canvas/Note/Cut\" is cut short: its text needs 144 units of height and has 40"));
    EXPECT_TRUE(Mentions(report, "\"Canvas/Hint/Faint\" is too faint: contrast 1.09 : 1 where 4.5 : 1 is needed"));
    EXPECT_TRUE(Mentions(report, "\"Canvas/Tiny/Small\" is too small to read: 10 px"));
    // The pattern leaves out the closing quote so that it matches the button and the label below
    // it alike.
    EXPECT_FALSE(Mentions(report, "\"Canvas/Play")) << "a label over its own button covers nothing";
    // The exact count shows that none of the controls gets a fault beyond the four named above.
    EXPECT_EQ(report.faults.size(), 4u) << testing::PrintToString(report.faults);
    EXPECT_EQ(report.lowestContrastAt, "Canvas/Hint/Faint");
}

TEST_F(LayoutCheckTest, AFullScreenGraphicThatTakesPressesHidesTheViewBeneathIt) {
    Button("Under", {400, 0});
    // The same pair is a fault in the test before; here it must go unreported because the dialog
    // lies over it.
    Box("Sticker", nullptr, {450, 20}, {100, 100})->SetRaycastTarget(false);
    engine::GameObject& dialog = Rect("Dialog", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    // The colour is see-through, so what hides the view is that the dialog takes presses, not that
    // it is opaque.
    dialog.AddComponent<engine::Image>()->SetColor({0, 0, 0, 0.6f});
    engine::GameObject& ok = ButtonBox("Ok", &dialog, {0, 0}, {200, 100}, &clicks)->gameObject();
    Label("Label", &ok, "OK", 40);
    // So does an opaque tip that takes presses over the whole of a control.
    ButtonBox("Chest", &dialog, {0, 300}, {200, 100}, &clicks);
    // The tip reaches 50 units past the chest at each side and 25 above and below, so nothing of
    // the chest is left to press or to count.
    Box("Tip", &dialog, {0, 300}, {300, 150});

    const LayoutCheck::Report report = LayoutCheck::CheckView(Plain(255));
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(report.faults.empty()) << report.faults.front();
    EXPECT_EQ(report.controls, 2) << "the dialog's button and its label";

    // Half over it, the tip covers it instead of hiding it.
    ButtonBox("Peeking", &dialog, {0, -300}, {200, 100}, &clicks);
    // Peeking spans x from -100 to 100 and Half from 0 to 200. The centre at 0 falls on Half's
    // edge and counts as a hit, so the button is reported both as covered and as taking no press.
    Box("Half", &dialog, {100, -300}, {200, 100});
    EXPECT_EQ(LayoutCheck::CheckView(Plain(255)).faults,
              (std::vector<std::string>{"\"Canvas/Dialog/Peeking\" is under \"Canvas/Dialog/Half\"",
                                        "\"Canvas/Dialog/Peeking\" takes no press: it lands on \"Canvas/Dialog/Half\""}));
}

}  // namespace
