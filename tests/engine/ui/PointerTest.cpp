/*
 * Drives pointer input through hit testing to button clicks, tints and click handlers. Positions
 * are screen pixels; a press or move is handed to the input object and its effects are checked
 * after a frame. The fixture sets up two buttons that don't overlap, with a click counter for
 * each, and the tests then cover, disable, reparent or rebind them. Later tests look at the click
 * event itself: the order of bound calls and listeners, changes made while it runs, and handlers
 * that throw.
 */
#include <stdexcept>
#include <vector>

#include "UIFixture.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace {

using engine::Button;
using engine::GameObject;
using engine::Graphic;
using engine::UIInput;
using testing_support::UITest;

// A component with registered methods, as game code binds to in documents.
class Recorder : public engine::Component {
public:
    void Count() { log.push_back("count"); }
    void Say(const std::string& what) { log.push_back("say " + what); }
    // Tests may append to this from their own listeners too, so one list shows the order of bound
    // calls and listeners together.
    std::vector<std::string> log;
};

class UIPointerTest : public UITest {
protected:
    // The base setup runs first, since the buttons are placed on the canvas it provides. Recorder
    // is registered under a string name, and its methods too, because bound calls look methods up
    // by name.
    void SetUp() override {
        UITest::SetUp();
        engine::TypeRegistry::Instance().Register<Recorder>("UITestRecorder").Method("Count", &Recorder::Count).Method("Say", &Recorder::Say);
        // Canvas (860, 490)-(1060, 590): screen (430, 220)-(530, 270).
        ok = ButtonBox("Ok", nullptr, {0, 0}, {200, 100}, &okClicks);
        // Centred at canvas (960, 240), which is screen (480, 420), well below the first button
        // and clear of it.
        other = ButtonBox("Other", nullptr, {0, -300}, {200, 100}, &otherClicks);
    }

    int okClicks = 0;
    int otherClicks = 0;
    Button* ok = nullptr;
    Button* other = nullptr;
};

TEST_F(UIPointerTest, RaycastListsTopmostFirstAcrossCanvasesAndHierarchy) {
    Graphic* label = Box("Label", &ok->gameObject(), {0, 0}, {50, 20});
    Graphic* cover = Box("Cover", nullptr, {0, 0}, {400, 400});
    // A second canvas made first but sorted above the first one.
    GameObject* popupCanvas = GameObject::Create("Popup");
    // Being first in the hierarchy would put this canvas underneath, so its place on top can come
    // only from the sorting order.
    popupCanvas->transform().SetAsFirstSibling();
    popupCanvas->AddComponent<engine::Canvas>()->SetSortingOrder(5);
    Graphic* popup = Box("Dialog", popupCanvas, {0, 0}, {100, 100});
    Graphic* ignored = Box("Decoration", popupCanvas, {0, 0}, {100, 100});
    ignored->SetRaycastTarget(false);

    // The popup's canvas sorts highest. Then come the siblings, last made first, so the cover
    // precedes the button, and the label precedes its parent's graphic. The decoration lies over
    // the dialog yet is missing, as it is no raycast target.
    const std::vector<Graphic*> want = {popup, cover, label, ok->targetGraphic()};
    EXPECT_EQ(UIInput::Raycast(Center(*ok)), want);

    // Overlay canvases draw over camera canvases whatever their order.
    popupCanvas->GetComponent<engine::Canvas>()->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(UIInput::GraphicAt(Center(*ok)), cover);
}

TEST_F(UIPointerTest, PressAndReleaseOnTheSameButtonClicksOnce) {
    ClickAt(Center(*ok));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 0);

    // A press on one button and a release on another is no click for either.
    input.PointerDown(Center(*ok));
    input.PointerMove(Center(*other));
    // Both ends of the gesture lie on a usable button, so only the mismatch between them can
    // prevent a click.
    input.PointerUp(Center(*other));
    Frame();
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 0);

    // A press on a child graphic goes to the enclosing button.
    Box("Label", &other->gameObject(), {0, 0}, {50, 20});
    ClickAt(Center(*other));
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(UIPointerTest, ButtonsThatCannotBeUsedDoNotClick) {
    ok->SetInteractable(false);
    ClickAt(Center(*ok));
    EXPECT_EQ(okClicks, 0);
    ok->SetInteractable(true);

    GameObject* group = &Rect("Group", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    group->AddComponent<engine::CanvasGroup>()->SetInteractable(false);
    // The button's own flag is still true from here on. It is refused because of the group above
    // it, and its tint has to show that as well.
    other->transform().SetParent(&group->transform(), false);
    ClickAt(Center(*other));
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(other->CurrentTint(), other->disabledColor());

    // Made inactive, then shown: it clicks like any other.
    GameObject* hidden = GameObject::Create("Hidden", &canvasObject->transform());
    hidden->SetActive(false);
    int lateClicks = 0;
    Button* late = ButtonBox("Late", hidden, {0, 300}, {100, 100}, &lateClicks);
    // Screen (480, 120) is the point 300 units above the canvas centre: (960, 840) halved, with y
    // flipped to 540 - 420.
    ClickAt({480, 120});
    EXPECT_EQ(lateClicks, 0);
    hidden->SetActive(true);
    ClickAt(Center(*late));
    EXPECT_EQ(lateClicks, 1);
}

TEST_F(UIPointerTest, WhatCoversAButtonTakesThePressUnlessItLetsRaysThrough) {
    // Made after the buttons and larger than the first one, so it hides that button completely
    // from the pointer. The steps below switch off one blocking property at a time and restore it
    // before the next, so each click is owed to a single setting.
    Graphic* cover = Box("Cover", nullptr, {0, 0}, {400, 400});
    auto* group = cover->gameObject().AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0);  // invisible, and still in the way
    ClickAt(Center(*ok));
    EXPECT_EQ(okClicks, 0);

    group->SetBlocksRaycasts(false);
    ClickAt(Center(*ok));
    EXPECT_EQ(okClicks, 1);

    group->SetBlocksRaycasts(true);
    cover->SetRaycastTarget(false);
    ClickAt(Center(*ok));
    EXPECT_EQ(okClicks, 2);

    cover->SetRaycastTarget(true);
    cover->SetEnabled(false);
    ClickAt(Center(*ok));
    EXPECT_EQ(okClicks, 3);
}

TEST_F(UIPointerTest, TintFollowsHoverAndPressIntoTheDrawList) {
    // Looks up the colour a button's graphic is really drawn with by building a fresh draw list.
    // Clear means that the graphic isn't in the list.
    auto tintOf = [&](const Button* b) {
        for (const engine::UIDrawItem& item : engine::UIDrawList::Build())
            if (item.graphic == b->targetGraphic()) return item.color;
        return engine::Color::Clear();
    };
    ok->targetGraphic()->SetColor({1, 0.5f, 1, 1});
    input.PointerMove(Center(*ok));
    Frame();
    EXPECT_EQ(ok->CurrentTint(), ok->highlightedColor());
    // The drawn colour is the graphic's own colour times the tint, so a highlight of 0.96 turns
    // the green of 0.5 into 0.48.
    EXPECT_EQ(tintOf(ok), (engine::Color{0.96f, 0.48f, 0.96f, 1}));
    input.PointerDown(Center(*ok));
    Frame();
    EXPECT_EQ(ok->CurrentTint(), ok->pressedColor());
    input.PointerMove({5, 5});  // held, but off the button
    Frame();
    EXPECT_EQ(ok->CurrentTint(), ok->normalColor());
    // The pointer is released where there is no button, so the press that began on the button must
    // end without a click.
    input.PointerUp({5, 5});
    Frame();
    EXPECT_EQ(okClicks, 0);
}

TEST_F(UIPointerTest, BoundCallsRunFirstAndSurviveRemoveAllListeners) {
    GameObject* target = GameObject::Create("Target");
    auto* recorder = target->AddComponent<Recorder>();
    std::vector<std::string>& log = recorder->log;
    ok->onClick().RemoveAllListeners();
    ok->onClick().AddListener([&] { log.push_back("listener"); });
    // Added after the listener, yet expected ahead of it in the log. The third field says whether
    // the last one is passed as an argument: "Count" gets none and "Say" gets "hi".
    ok->onClick().AddPersistentCall({target, "Count", false, ""});
    ok->onClick().AddPersistentCall({target, "Say", true, "hi"});

    ClickAt(Center(*ok));
    EXPECT_EQ(log, (std::vector<std::string>{"count", "say hi", "listener"}));

    ok->onClick().RemoveAllListeners();
    log.clear();
    ClickAt(Center(*ok));
    EXPECT_EQ(log, (std::vector<std::string>{"count", "say hi"}));
}

TEST_F(UIPointerTest, HandlersChangedDuringAClickCountFromTheNextAndAThrowEndsOnlyItself) {
    Button& b = *ok;
    b.onClick().RemoveAllListeners();
    std::vector<std::string> log;
    // Captured by reference, because the first listener is added before the second one's id
    // exists. It is read when the event runs.
    engine::ListenerId second = 0;
    b.onClick().AddListener([&] {
        log.push_back("first");
        b.onClick().RemoveListener(second);
        b.onClick().AddListener([&] { log.push_back("added"); });
    });
    second = b.onClick().AddListener([&] { log.push_back("second"); });
    b.onClick().AddListener([&] { throw std::runtime_error("handler broke"); });
    b.onClick().AddListener([&] { log.push_back("last"); });
    b.onClick().AddPersistentCall({GameObject::Create("NoMethods"), "Missing", false, ""});

    // Caught errors pile up in a shared list, so the test notes the count now and reads just those
    // added later.
    const std::size_t errorsBefore = engine::CaughtErrors::Count();
    b.onClick().Invoke();
    // The set of handlers is fixed when the event starts: "second" still runs although "first" has
    // just removed it, and "added" has to wait. "last" shows that the throw before it didn't stop
    // the rest.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "last"}));
    const auto errors = engine::CaughtErrors::Since(errorsBefore);
    ASSERT_EQ(errors.size(), 2u);
    // The bound call runs before the listeners, so its missing method is the first error and the
    // thrown one the second.
    EXPECT_NE(errors[0].message.find("\"Missing\""), std::string::npos) << errors[0].message;
    EXPECT_EQ(errors[1].message, "handler broke");

    log.clear();
    b.onClick().Invoke();
    // The first listener runs again here and adds another "added", which would count from a third
    // Invoke. Removing the id that is already gone does no harm.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last", "added"}));
}

TEST_F(UIPointerTest, PressMethodIsRegisteredForBoundCalls) {
    GameObject* relay = &other->gameObject();
    ok->onClick().AddPersistentCall({relay, "Press", false, ""});
    ClickAt(Center(*ok));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 1);
    other->SetInteractable(false);
    ClickAt(Center(*ok));
    // A bound "Press" obeys the button's state like a pointer does, so the count stays at 1.
    EXPECT_EQ(otherClicks, 1);
}

TEST_F(UIPointerTest, ScriptHelpersFindButtonsAndSkipDisabledOnes) {
    EXPECT_EQ(UIInput::ButtonAt(Center(*ok)), ok);
    EXPECT_EQ(UIInput::ButtonAt({5, 5}), nullptr);
    // A disabled button passes the press up to an enclosing one.
    int outerClicks = 0;
    Button* outer = ButtonBox("Outer", nullptr, {0, 0}, {600, 600}, &outerClicks);
    // The outer button was made last and would cover this one. As its child, the inner graphic is
    // hit first, and the search then climbs past the disabled button to the outer one.
    ok->transform().SetParent(&outer->transform(), false);
    ok->SetEnabled(false);
    EXPECT_EQ(UIInput::ButtonAt(Center(*ok)), outer);
}

}  // namespace
