/*
 * Gives a panel its base behaviour: wiring its buttons and switching between shown, hidden, paused
 * and resumed. Build runs once after construction and leaves the panel hidden. The state changes
 * go through the CanvasGroup that Build adds and do nothing when that group is gone; the object
 * itself is not deactivated.
 */
#include "framework/ui/UIPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/Helper.h"

namespace Vesk::Basic {

UIPanel::UIPanel(std::string path, UIPaneLLayerType layer, engine::RectTransform* rect)
    : m_uiPrefabPath(std::move(path)), m_layerType(layer), m_rectTran(rect) {}

void UIPanel::Build() {
    engine::GameObject& root = m_rectTran->gameObject();
    m_canvasGroup = root.AddComponent<engine::CanvasGroup>();
    // Each handler holds the panel: a panel that never made it into the registry (a second
    // binding of a path) lives on as long as its buttons, as its objects do.
    const std::shared_ptr<UIPanel> self = shared_from_this();
    // Covers the buttons present now, inactive ones included; a button added later gets no
    // listener from here.
    for (engine::Button* button : Helper::FindChilds<engine::Button>(&root)) {
        const engine::Ref<engine::GameObject> buttonObject = &button->gameObject();
        button->onClick().AddListener([self, buttonObject] {
            // The name is read at click time, so a renamed button reports its new name. Buttons
            // with equal names cannot be told apart by the handler.
            if (engine::GameObject* go = buttonObject.get()) self->AddCallbackToBtn(go->name());
        });
    }
    // Runs with the group and listeners in place; Hide comes after it and overrides any visibility
    // set there.
    InitData();
    Hide();
}

void UIPanel::Show() {
    engine::CanvasGroup* group = m_canvasGroup.get();
    if (!group) return;
    group->SetAlpha(1.0f);
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
}

void UIPanel::Hide() {
    engine::CanvasGroup* group = m_canvasGroup.get();
    if (!group) return;
    group->SetAlpha(0.0f);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
}

void UIPanel::Pause() {
    // Alpha and raycast blocking stay as they are, so a paused panel remains visible and still
    // blocks what lies beneath.
    if (engine::CanvasGroup* group = m_canvasGroup.get()) group->SetInteractable(false);
}

void UIPanel::Resume() {
    if (engine::CanvasGroup* group = m_canvasGroup.get()) group->SetInteractable(true);
}

void UIPanel::AddCallbackToBtn(const std::string&) {}
void UIPanel::InitData() {}
void UIPanel::ClearData() {}

}  // namespace Vesk::Basic
