/*
 * Checks which of several stacked views a back key press reaches, that a held key counts once, and
 * that a view without a button runs its bound calls instead. Key events are posted to Input and
 * take effect when a frame is run. The stacking test builds a page, an overlay and a popup anew
 * for each table row, lets the row rearrange them, presses the key and compares the click counters
 * as a string of digits.
 */
#include <string>

#include "UIFixture.h"
#include "engine/core/Input.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/CanvasGroup.h"

namespace {

using engine::BackKey;
using engine::GameObject;
using engine::Input;
using testing_support::UITest;

// A full-screen view with a BackKey that presses the view's close button.
class BackKeyTest : public UITest {
public:  // the case tables arrange the views
    struct View {
        GameObject* root;
        engine::Button* close;
        int clicks = 0;
    };

    // The button gets the address of this slot's counter, so the views live in a fixed array whose
    // elements stay put. At most four can be made before count goes back to 0.
    View* MakeView(const std::string& name, GameObject* parent) {
        View& v = views[count++];
        v.root = &Box(name, parent, {0, 0}, {1920, 1080})->gameObject();
        v.close = ButtonBox(name + "-Close", v.root, {800, 400}, {100, 100}, &v.clicks);
        v.root->AddComponent<BackKey>()->SetButton(v.close);
        return &v;
    }
    // Down and up are both posted before the one frame, so a tap that begins and ends between two
    // frames has to count as a press.
    void PressBack(const char* key = "Escape") {
        Input::PostKey(key, true);
        Input::PostKey(key, false);
        Frame();
    }
    // Gives one digit per view in the order they were made: "010" means the second view's button
    // was clicked once and the other two not at all.
    std::string Clicks() const {
        std::string s;
        for (int i = 0; i < count; ++i) s += std::to_string(views[i].clicks);
        return s;
    }

    View views[4];
    int count = 0;
};

TEST_F(BackKeyTest, OnlyTheViewOnTopTakesAPress) {
    struct Case {
        const char* what;
        void (*arrange)(BackKeyTest&);
        const char* clicks;  // per view: page, overlay, popup
    };
    const Case cases[] = {
        {"a view inside another, drawn after its first graphic, is above it", [](BackKeyTest&) {}, "010"},
        {"a hidden view lets the press through to the one below",
         [](BackKeyTest& t) {
             auto* group = t.views[1].root->AddComponent<engine::CanvasGroup>();
             group->SetAlpha(0);
             group->SetBlocksRaycasts(false);
         },
         "100"},
        {"an inactive view is not there", [](BackKeyTest& t) { t.views[1].root->SetActive(false); }, "100"},
        {"a canvas sorted above holds the view on top",
         [](BackKeyTest& t) { t.views[2].root->transform().parent()->gameObject().GetComponent<engine::Canvas>()->SetSortingOrder(1); },
         "001"},
        {"a view on top whose button cannot be pressed takes the press and does nothing",
         [](BackKeyTest& t) { t.views[1].close->SetInteractable(false); }, "000"},
    };
    for (const Case& c : cases) {
        // page < overlay (inside the page) ; popup on its own canvas, sorted below until a case lifts it
        for (int i = 0; i < count; ++i) GameObject::Destroy(views[i].root);
        // A frame runs between destroying the old views and clearing their slots, because the old
        // buttons were given pointers to those counters. In the first round count is 0 and there
        // is nothing to destroy.
        Frame();
        count = 0;
        for (View& v : views) v = View{};
        GameObject* popupCanvas = GameObject::Create("PopupCanvas");
        popupCanvas->AddComponent<engine::RectTransform>();
        popupCanvas->AddComponent<engine::Canvas>()->SetSortingOrder(-1);
        View* page = MakeView("Page", nullptr);
        MakeView("Overlay", page->root);
        // The page's own button draws above the overlay, as a pause button over a prompt.
        page->close->transform().SetAsLastSibling();
        MakeView("Popup", popupCanvas);
        c.arrange(*this);
        PressBack();
        EXPECT_EQ(Clicks(), c.clicks) << c.what;
        GameObject::Destroy(popupCanvas);
    }
}

TEST_F(BackKeyTest, EscapeAndTheSystemBackKeyPressOnceWhileHeld) {
    View* page = MakeView("Page", nullptr);
    for (const char* key : {"Escape", "AC Back"}) {
        Input::PostKey(key, true);
        // Three frames with the key down must add one click, not three, so the two keys together
        // make 2.
        Frames(3);
        Input::PostKey(key, false);
        Frame();
    }
    EXPECT_EQ(page->clicks, 2);
    Input::PostKey("Return", true);
    Frame();
    EXPECT_EQ(page->clicks, 2);
}

class Quitter : public engine::Component {
public:
    void Quit() { ++quits; }
    int quits = 0;
};

TEST_F(BackKeyTest, AViewWithNoButtonRunsItsBoundCalls) {
    // The bound call below finds its method by the string "Quit", so that name is registered
    // first.
    engine::TypeRegistry::Instance().Register<Quitter>("BackKeyTestQuitter").Method("Quit", &Quitter::Quit);
    GameObject* root = &Box("Screen", nullptr, {0, 0}, {1920, 1080})->gameObject();
    Quitter* quitter = root->AddComponent<Quitter>();
    root->AddComponent<BackKey>()->onBack().AddPersistentCall({root, "Quit", false, {}});
    PressBack("AC Back");
    EXPECT_EQ(quitter->quits, 1);
}

}  // namespace
