/*
 * Opens the scene on the start panel, plays the shared click sound and words the error for a
 * failed panel switch. The switching itself is in the header's templates, which match panels by
 * exact class and call NoPanelMessage before hiding anything.
 */
#include "game/haylow/UISystem.h"

#include "engine/assets/AssetField.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/haylow/StartPanel.h"

namespace Haylow {

// Going through ShowPanel also hides the other panels, whatever state the scene left them in.
void UISystem::Start() { ShowPanel<StartPanel>(); }

void UISystem::PlayClickClip() {
    // A missing sound is reported but never stands in the way of what the button does.
    if (!AudioSource || !ClickClip) {
        engine::Log::Error("UISystem on \"" + gameObject().Path() + "\": no " + (AudioSource ? "ClickClip" : "AudioSource") +
                           " for the click sound");
        return;
    }
    AudioSource->PlayOneShot(ClickClip);
}

std::string UISystem::NoPanelMessage(std::type_index panelClass) {
    // A registered class is named as scenes name it; otherwise the compiler's own type name is
    // used, which may be hard to read.
    const engine::ComponentKind* kind = engine::TypeRegistry::Instance().Find(panelClass);
    return "ShowPanel(): UIPanels holds no panel of class " + (kind ? kind->name : std::string(panelClass.name()));
}

void UISystem::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<UISystem>("Haylow.UISystem")
        .Field("UIPanels", &UISystem::UIPanels)
        .Field("AudioSource", &UISystem::AudioSource)
        .Field("ClickClip", &UISystem::ClickClip)
        .Method("PlayClickClip", &UISystem::PlayClickClip);
}

}  // namespace Haylow
