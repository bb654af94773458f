#pragma once
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "game/haylow/BasePanel.h"

namespace Haylow {

class DialogueNode;
class UISystem;

// The fairy tale's start panel ("Haylow.StartPanel"; not the story game's panel of that name):
// "Button-StartGame" switches to the game panel and shows the first node there at once, with
// its picture (or the node of a revive kept for this start, GamePanel::StartFrom);
// "Button-ExitGame" goes back to the game-selection scene. Every button clicks.
class StartPanel : public BasePanel {
public:
    engine::Ref<::Haylow::UISystem> UISystem;
    std::shared_ptr<DialogueNode> FirstDialogue;

    void StartGame();
    // Loads "00-Start" straight through the engine.
    void ExitGame();

    static void RegisterKind();

protected:
    void AddBtnCallback(const std::string& btnName) override;

private:
    ::Haylow::UISystem& Switcher() const;
};

}  // namespace Haylow
