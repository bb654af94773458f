/*
 * Switches a panel's object on and off and forwards the clicks of its buttons to AddBtnCallback.
 */
#include "game/haylow/BasePanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace Haylow {

void BasePanel::AddBtnCallback(const std::string&) {}

BasePanel* BasePanel::Show() {
    gameObject().SetActive(true);
    return this;
}

BasePanel* BasePanel::Hide() {
    gameObject().SetActive(false);
    return this;
}

void BasePanel::Awake() {
    const engine::Ref<BasePanel> panel(this);
    for (engine::Button* button : gameObject().GetComponentsInChildren<engine::Button>(true)) {
        const engine::Ref<engine::GameObject> source(&button->gameObject());
        // The listener holds references instead of raw pointers and checks both, so a click after
        // the panel or the button's object is gone does nothing.
        button->onClick().AddListener([panel, source] {
            BasePanel* p = panel.get();
            engine::GameObject* go = source.get();
            if (p && go) p->AddBtnCallback(go->name());
        });
    }
}

}  // namespace Haylow
