#pragma once
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/haylow/BasePanel.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace Haylow {

class DialogueNode;
class UISystem;

// The panel that plays the fairy tale ("Haylow.GamePanel"). A node's text is typed out one
// UTF-16 unit every 0.1 s of game time (a character outside the BMP shows whole after its
// second unit), stays 0.5 s, and gives way to the two choices or the continue button. The left
// choice leads on; the right one ends the game with the game-over picture and, 0.5 s later,
// the chest offer; a revive (by a rewarded ad or the opened chest) plays the current node
// again; the end of the chain shows the success picture. A tap on the panel (or a confirm
// key) while the text types shows it whole at once, and the 0.5 s and what comes after
// follow as they would had the typing just ended.
//
// Buttons, by object name: "Button-返回" and "Button-游戏结束" back to the start panel,
// "Button-左边", "Button-右边", "Button-复活", "Button-继续"; every button clicks.
class GamePanel : public BasePanel {
public:
    engine::Ref<::Haylow::UISystem> UISystem;
    // The choice area, with "Button-左边/Text" and "Button-右边/Text".
    engine::Ref<engine::GameObject> SelectImg;
    engine::Ref<engine::GameObject> GameEndImg;
    engine::Ref<engine::GameObject> GameSuccess;
    engine::Ref<engine::Button> ContinueButton;
    engine::Ref<engine::Text> DialogueText;
    engine::Ref<engine::Image> BackgroundImg;

    // Hides the buttons and pictures and types the node; with isFirst its picture shows at
    // once, else one frame later. A typing still running from an earlier call goes on. No node
    // raises std::invalid_argument("对话数据为Null") and changes nothing.
    void ShowDialogue(std::shared_ptr<DialogueNode> dialogueNode, bool isFirst = false);

    // Both hide the continue button, the choices and the game-over picture as well; the
    // success picture keeps its state.
    GamePanel* Show() override;
    GamePanel* Hide() override;

    // Starts the tale at `first`, or at the node of a revive that came while no game panel was
    // on screen (see GrantRevive), which is then used up.
    void StartFrom(std::shared_ptr<DialogueNode> first);

    void Back();
    void ButtonLeft();
    void ButtonRight();
    void BackToStart();
    void Revive();
    // The next node, or at the end of the chain the success picture. With no node shown it
    // raises std::logic_error("当前对话数据为Null").
    void Continue();

    static void RegisterKind();

protected:
    void AddBtnCallback(const std::string& btnName) override;
    void Awake() override;
    void Start() override;

private:
    // What a revive (by the rewarded ad or the opened chest) does: plays the current node again
    // when the panel is on screen. One that comes after the player left the game-over picture
    // (the reward arrives while the start panel shows, or after the scene is gone) is kept for
    // the next start of the tale, so a video watched is never a revive lost.
    static void GrantRevive(const engine::Ref<GamePanel>& panel, std::shared_ptr<DialogueNode> node);

    engine::Task Typing();
    // The 0.5 s after the text, then OfferNext: the text cleared, the choices or the continue button.
    engine::Task AfterTyping();
    void OfferNext();
    void FinishTyping();
    void HideButtonsAndPictures();
    void ShowChoices(const DialogueNode& node);
    ::Haylow::UISystem& Switcher() const;

    std::shared_ptr<DialogueNode> CurDialogue;
    engine::WaitForSeconds WaitDelay{0.1f};
    engine::WaitForSeconds WaitDelay2{0.5f};
    // The latest typing task, and whether it is typing the text now.
    engine::TaskHandle m_typingTask;
    bool m_typing = false;
};

}  // namespace Haylow
