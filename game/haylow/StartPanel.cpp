/*
 * Turns the start panel's two buttons into a new run of the tale or a return to the selection
 * scene, after playing the click through the shared panel switcher.
 */
#include "game/haylow/StartPanel.h"

#include <stdexcept>

#include "engine/assets/AssetField.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "game/haylow/DialogueNode.h"
#include "game/haylow/GamePanel.h"
#include "game/haylow/UISystem.h"

namespace Haylow {

void StartPanel::AddBtnCallback(const std::string& btnName) {
    Switcher().PlayClickClip();
    if (btnName == "Button-StartGame") StartGame();
    if (btnName == "Button-ExitGame") ExitGame();
}

// ShowPanel comes first because it activates the game panel, on which StartFrom then starts the
// typing task. It throws if no GamePanel is listed, which leaves this panel showing.
void StartPanel::StartGame() { Switcher().ShowPanel<GamePanel>()->StartFrom(FirstDialogue); }

void StartPanel::ExitGame() { engine::SceneManager::LoadScene("00-Start"); }

::Haylow::UISystem& StartPanel::Switcher() const {
    if (!UISystem) throw std::logic_error("Haylow::StartPanel on \"" + gameObject().Path() + "\" has no UISystem");
    return *UISystem;
}

void StartPanel::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<StartPanel>("Haylow.StartPanel")
        .Field("UISystem", &StartPanel::UISystem)
        .Field("FirstDialogue", &StartPanel::FirstDialogue)
        .Method("StartGame", &StartPanel::StartGame)
        .Method("ExitGame", &StartPanel::ExitGame);
}

}  // namespace Haylow
