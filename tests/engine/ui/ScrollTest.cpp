#include <string>

#include "UIFixture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace {

using engine::Button;
using engine::GameObject;
using testing_support::UITest;

// A 400×300 viewport in the middle of the canvas (canvas (760, 390)-(1160, 690), screen
// (380, 195)-(580, 345)) scrolling a 1200-high column of 100-high rows, top first, with a
// vertical bar beside it (canvas (1170, 390)-(1190, 690)).
class UIScrollTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        view = Rect("View", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
        view->gameObject().AddComponent<engine::Image>();
        view->gameObject().AddComponent<engine::RectMask2D>();
        content = Rect("Content", &view->gameObject(), {0, 1}, {1, 1}, {0, 0}, {0, 1200}, {0.5f, 1});
        for (int i = 0; i < 12; ++i) {
            auto* row = Rect("Row" + std::to_string(i), &content->gameObject(), {0, 1}, {1, 1}, {0, -100.0f * i}, {0, 100},
                             {0.5f, 1});
            row->gameObject().AddComponent<engine::Image>();
            row->gameObject().AddComponent<Button>()->onClick().AddListener([this, i] { clicked.push_back(i); });
            rows.push_back(row);
        }
        auto* barRect = Rect("Bar", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {220, 0}, {20, 300});
        barRect->gameObject().AddComponent<engine::Image>();
        bar = barRect->gameObject().AddComponent<engine::Scrollbar>();
        bar->SetDirection(engine::Scrollbar::Direction::BottomToTop);
        handle = Rect("Handle", &barRect->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        handle->gameObject().AddComponent<engine::Image>();
        bar->SetHandleRect(handle);

        scroll = view->gameObject().AddComponent<engine::ScrollRect>();
        scroll->SetHorizontal(false);
        scroll->SetContent(content);
        scroll->SetVerticalScrollbar(bar);
    }

    float Position() const { return scroll->normalizedPosition().y; }
    float ContentBottom() const { return content->CanvasRect().y; }
    bool Drawn(const engine::RectTransform* rt) const {
        for (const engine::UIDrawItem& item : engine::UIDrawList::Build())
            if (&item.graphic->gameObject() == &rt->gameObject()) return true;
        return false;
    }

    engine::RectTransform* view = nullptr;
    engine::RectTransform* content = nullptr;
    engine::RectTransform* handle = nullptr;
    engine::Scrollbar* bar = nullptr;
    engine::ScrollRect* scroll = nullptr;
    std::vector<engine::RectTransform*> rows;
    std::vector<int> clicked;
};

TEST_F(UIScrollTest, TheBarShowsThePartInViewAndTheWheelScrollsWithinBounds) {
    EXPECT_FLOAT_EQ(Position(), 1.0f);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);
    EXPECT_EQ(handle->CanvasRect(), (engine::Rect{1170, 615, 20, 75}));

    input.PointerMove({480, 270});
    input.Wheel({0, -1});  // towards the user: further down the list
    Frame();
    EXPECT_FLOAT_EQ(ContentBottom(), -490.0f);
    EXPECT_NEAR(Position(), 880.0f / 900.0f, 1e-5f);
    EXPECT_NEAR(bar->value(), 880.0f / 900.0f, 1e-5f);

    input.Wheel({0, 5});
    Frame();
    EXPECT_FLOAT_EQ(Position(), 1.0f) << "the top is as far as it goes";

    // A wheel turn away from any scroll view moves nothing.
    input.PointerMove({10, 10});
    input.Wheel({0, -1});
    Frame();
    EXPECT_FLOAT_EQ(Position(), 1.0f);
}

TEST_F(UIScrollTest, DraggingTheContentScrollsItAndCancelsTheClick) {
    input.PointerDown({480, 220});  // on row 0
    input.PointerMove({480, 200});
    input.PointerMove({480, 170});  // 50 pixels up: 100 canvas units
    input.PointerUp({480, 170});
    Frame();
    EXPECT_FLOAT_EQ(ContentBottom(), -410.0f);
    EXPECT_NEAR(bar->value(), 800.0f / 900.0f, 1e-5f);
    EXPECT_TRUE(clicked.empty());

    // A press that moves less than the threshold is still a click.
    input.PointerDown({480, 220});  // now row 1
    input.PointerMove({483, 224});
    input.PointerUp({483, 224});
    Frame();
    EXPECT_EQ(clicked, std::vector<int>{1});

    // Dragging past the end and back keeps the content under the pointer from the limit on.
    input.PointerDown({480, 300});
    input.PointerMove({480, 400});  // down by 200 canvas units: 100 of them beyond the top
    input.PointerMove({480, 350});
    input.PointerUp({480, 350});
    Frame();
    EXPECT_FLOAT_EQ(ContentBottom(), -510.0f);
}

TEST_F(UIScrollTest, TheBarMovesTheContentByValueAndByDraggingItsHandle) {
    bar->SetValue(0);
    EXPECT_FLOAT_EQ(ContentBottom(), 390.0f);
    EXPECT_FLOAT_EQ(Position(), 0.0f);
    EXPECT_EQ(handle->CanvasRect(), (engine::Rect{1170, 390, 20, 75}));

    // The handle sits at screen y 307.5..345; 56.25 pixels up is 0.375 of the track, which
    // with a quarter-length handle is half its travel.
    input.PointerDown({590, 330});
    input.PointerMove({590, 330 - 56.25f});
    input.PointerUp({590, 330 - 56.25f});
    Frame();
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
    EXPECT_NEAR(Position(), 0.5f, 1e-5f);

    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
}

TEST_F(UIScrollTest, TheMaskHidesAndShieldsWhatLiesOutsideTheViewport) {
    EXPECT_TRUE(Drawn(rows[0]));
    EXPECT_FALSE(Drawn(rows[4]));
    ClickAt({480, 420});  // where row 4 would be, below the viewport
    EXPECT_TRUE(clicked.empty());

    // Row 3 straddles the lower edge: only its part inside can be pressed.
    scroll->MoveContent({0, 50});
    ClickAt({480, 357.5f});
    EXPECT_TRUE(clicked.empty());
    ClickAt({480, 335});
    EXPECT_EQ(clicked, std::vector<int>{3});

    view->gameObject().GetComponent<engine::RectMask2D>()->SetEnabled(false);
    ClickAt({480, 357.5f});
    EXPECT_EQ(clicked, (std::vector<int>{3, 3}));
}

TEST_F(UIScrollTest, ContentFittedToItsTextResizesTheBarInTheSameFrame) {
    auto* text = content->gameObject().AddComponent<engine::Text>();
    text->SetFontSize(20);
    auto* fitter = content->gameObject().AddComponent<engine::ContentSizeFitter>();
    fitter->SetVerticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    // 40 ASCII characters of 10 units fill a 400-wide line; 30 lines of 24.
    text->SetText(std::string(40 * 30, 'a'));
    Frame();
    EXPECT_FLOAT_EQ(content->size().y, 720.0f);
    EXPECT_NEAR(bar->size(), 300.0f / 720.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Position(), 1.0f);

    // Shrinking below the viewport leaves nothing to scroll.
    text->SetText("short");
    Frame();
    EXPECT_FLOAT_EQ(content->size().y, 24.0f);
    EXPECT_FLOAT_EQ(bar->size(), 1.0f);
}

}  // namespace
