#include "UIFixture.h"
#include "engine/core/Input.h"
#include "engine/ui/TapArea.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::TapArea;
using testing_support::UITest;

// A full-screen view with a TapArea, a label inside it, and a button of its own in a corner.
class TapAreaTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        view = &Box("View", nullptr, {0, 0}, {1920, 1080})->gameObject();
        view->AddComponent<TapArea>()->onTap().AddListener([this] { ++taps; });
        label = Box("Label", view, {0, -300}, {1200, 200});
        button = ButtonBox("Pause", view, {850, 450}, {100, 100}, &clicks);
    }
    void Key(const char* name) {
        Input::PostKey(name, true);
        Input::PostKey(name, false);
        Frame();
    }

    GameObject* view = nullptr;
    engine::Image* label = nullptr;
    engine::Button* button = nullptr;
    int taps = 0, clicks = 0;
};

TEST_F(TapAreaTest, APressAndReleaseOnTheAreaTapItAndOnlyThere) {
    ClickAt(Center(*label));
    ClickAt({20, 520});  // the area's own graphic, beside the label
    EXPECT_EQ(taps, 2);

    ClickAt(Center(*button));
    EXPECT_EQ(taps, 2) << "a button inside the area takes its press for itself";
    EXPECT_EQ(clicks, 1);

    input.PointerDown(Center(*label));
    input.PointerUp(Center(*button));
    Frame();
    EXPECT_EQ(taps, 2) << "a press that ends on the button is no tap";
    EXPECT_EQ(clicks, 1) << "nor a click";
}

TEST_F(TapAreaTest, AConfirmKeyTapsTheAreaUnlessSomethingCoversItsMiddle) {
    for (const char* key : {"Space", "Return", "Keypad Enter"}) Key(key);
    Key("A");
    EXPECT_EQ(taps, 3);

    // An overlay above the view, as a pause screen: the key reaches nothing.
    Box("Overlay", nullptr, {0, 0}, {800, 600});
    Key("Space");
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(clicks, 0) << "a key presses no button";
}

TEST_F(TapAreaTest, AnInactiveAreaTakesNothing) {
    view->GetComponent<TapArea>()->SetEnabled(false);
    ClickAt(Center(*label));
    Key("Space");
    EXPECT_EQ(taps, 0);
}

}  // namespace
