/*
 * Builds a modal dialog as a tree of UI objects: a root with its own canvas, a dimming image, a
 * card inside that, and a title and two buttons on the card. Show puts it together with three
 * small helpers and then returns; from there the click listeners close the dialog or quit. No
 * pointer to the dialog is kept, so the root's name is what tells whether one is up.
 */
#include "engine/player/HostExitDialog.h"

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Adds the RectTransform and lays it out. Where both anchors are the same point, sizeDelta is the
// size itself; where they span the parent, it is added to the spanned size, so zeros fill the
// parent.
RectTransform* Place(GameObject* go, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position, glm::vec2 sizeDelta) {
    auto* rect = go->AddComponent<RectTransform>();
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(sizeDelta);
    return rect;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, int size, const Color& color) {
    GameObject* go = GameObject::Create(name, &parent->transform());
    Place(go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* label = go->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetColor(color);
    label->SetAlignment(TextAnchor::MiddleCenter);
    // A press on the words must fall through to the button's image behind them.
    label->SetRaycastTarget(false);
    return label;
}

// The colours of a plain system dialog: a light card, dark text, the accepting button filled.
const Color kCard{0.98f, 0.98f, 0.98f, 1.0f};
const Color kInk{0.13f, 0.13f, 0.15f, 1.0f};
const Color kQuiet{0.88f, 0.89f, 0.91f, 1.0f};
const Color kAccent{0.10f, 0.38f, 0.78f, 1.0f};

Button* DialogButton(GameObject* box, const std::string& name, const std::string& text, float x, const Color& fill,
                     const Color& ink) {
    GameObject* go = GameObject::Create(name, &box->transform());
    // Both buttons hang from the middle of the card's bottom edge. At x of -180 and 180 and 300
    // wide, they leave a gap of 60 between them.
    Place(go, {0.5f, 0}, {0.5f, 0}, {x, 90}, {300, 110});
    go->AddComponent<Image>()->SetColor(fill);
    auto* button = go->AddComponent<Button>();
    Label(go, "Text", text, 44, ink);
    return button;
}

}  // namespace

void HostExitDialog::Show() {
    // Once the root is destroyed the name is no longer found, and the next call builds a new
    // dialog.
    if (GameObject::Find(kName)) return;
    GameObject* root = GameObject::Create(kName);
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas->SetSortingOrder(2000);
    // Whole at every shape: the card fits a square of 1080 units.
    canvas->SetReferenceResolution({1080, 1080});
    canvas->SetScreenMatchMode(ScreenMatchMode::Expand);

    // The dim takes every press meant for the game below.
    GameObject* dim = GameObject::Create("Image-Dim", &root->transform());
    Place(dim, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    dim->AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});

    GameObject* box = GameObject::Create("Image-Box", &dim->transform());
    Place(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {820, 420});
    box->AddComponent<Image>()->SetColor(kCard);
    auto* title = Label(box, "Text-Title", "要退出游戏吗？", 52, kInk)->gameObject().GetComponent<RectTransform>();
    // Label made the title fill the card; this moves it to the upper 55 percent, clear of the
    // buttons. On the 820 by 420 card that leaves 740 by 191 units.
    title->SetAnchors({0, 0.45f}, {1, 1});
    title->SetSizeDelta({-80, -40});

    Button* cancel = DialogButton(box, "Button-取消", "取消", -180, kQuiet, kInk);
    Button* quit = DialogButton(box, "Button-退出", "退出", 180, kAccent, Color::White());
    // The listener belongs to a button under the very root it destroys, so it holds a Ref and
    // checks it instead of keeping a bare pointer.
    const Ref<GameObject> self(root);
    cancel->onClick().AddListener([self] {
        if (GameObject* go = self.get()) Object::Destroy(go);
    });
    quit->onClick().AddListener([] { Platform::Quit(); });
    root->AddComponent<BackKey>()->SetButton(cancel);
    Object::DontDestroyOnLoad(root);
}

}  // namespace engine
