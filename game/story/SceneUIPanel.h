#pragma once
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "framework/core/MyAction.h"
#include "framework/ui/BindUIPanelAttribute.h"
#include "framework/ui/PanelRegistration.h"
#include "framework/ui/UIPanel.h"
#include "game/story/SceneNode.h"
#include "game/story/StoryRules.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class ButtonNode;
class SceneCharacterNode;
class SceneEndNode;
class SceneStartNode;
class SceneTimeNode;

// The panel on which the story is played: one node at a time, in the view of its kind (the
// character choice, a narration card, a character dialogue typed out line by line and ending
// in choices, an ending), with a pause overlay above them. It keeps the history of the nodes
// opened since the story was last begun, which the choices' history condition and the go-back
// of an ending read.
//
// One character sequence at a time: opening another node, or leaving for the start panel,
// ends a sequence that is still typing (and silences its typing sound), so a later node never
// shares the label, the text builder and the buttons with an earlier one, and no keyboard
// sound follows the player out of the story. Only the pause overlay leaves it running.
//
// A tap on the character view (or a confirm key) while a line is typing shows the whole line
// at once; the line's pause, the lines after it and the choices then follow as they would had
// its typing just ended.
class SceneUIPanel : public Vesk::Basic::UIPanel {
    friend class Vesk::Basic::PanelRegistration;

public:
    static inline const Vesk::Basic::BindUIPanelAttribute Bind{Vesk::Basic::UIPaneLLayerType::MID, "UI/Panel-SceneUI"};

    // Binds the views, the pause overlay and its buttons; once, when the panel is made.
    void InitData() override;

    // Opens a node: nothing for none or for the key already on screen; otherwise it becomes
    // current, joins the history and is shown in its view. A plain SceneNode throws
    // "SetSceneNodeData() is error!" after joining the history, leaving the view as it was.
    void SetSceneNodeData(const SceneNode* sceneNode);

    // The panel of the story scene while it lives.
    static SceneUIPanel* Live();
    // Whatever follows the play (the story's coverage record) hears here of each node opened
    // and each choice taken (`choice` from 1, the start node's characters its choices 1 and
    // 2); nothing does until it sets itself.
    static inline void (*onNodeOpened)(const SceneNode& node) = nullptr;
    static inline void (*onChoiceTaken)(int index, int line, std::size_t choice, ChoiceWay way) = nullptr;
    // Looks up ahead the clips the node's view plays (its music, the typing sound, its choices'
    // sounds), so the click that opens it or takes a choice reads and decodes none of them.
    static void PrepareSoundsOf(const SceneNode& node);

    // Moves over to the nodes of a story read again: the same history and current node, found
    // by key in the new story. When the current node ends the history (the story is being
    // played) its view opens afresh, replayed from its start.
    void Rebind(StoryRules::History history, const SceneNode* current);

    // The node on screen; none until the first is opened. Leaving the panel keeps it.
    const SceneNode* CurSceneNode = nullptr;
    // Every node opened since the last clearing, oldest first, repeats included.
    StoryRules::History LinkedList;

private:
    SceneUIPanel(const std::string& path, Vesk::Basic::UIPaneLLayerType layer, engine::RectTransform* rect);

    // Has the pictures of every node one move from `node` made ready in the images that will
    // show them, and their sounds, so the click that opens one finds them drawn and decoded
    // already.
    void PrepareNext(const SceneNode& node);
    void PreparePicturesOf(const SceneNode& node);
    void ShowStartView(const SceneStartNode& node);
    void ShowTimeView(const SceneTimeNode& node);
    void ShowEndView(const SceneEndNode& node);
    // The four view roots, set in this order: start, character, time, end.
    void ShowViews(bool start, bool character, bool time, bool end);

    // The node from its set-up; or, with `typedLine`, from the pause after that line, which
    // is on screen whole already.
    engine::Task CharacterSequence(std::shared_ptr<SceneUIPanel> keepAlive, const SceneCharacterNode* node,
                                   std::optional<std::size_t> typedLine = std::nullopt);
    // The line being typed, shown whole, and the sequence moved on to its pause.
    void FinishLine();
    void SetUpCharacterView(const SceneCharacterNode& node);
    void BeginLine(const SceneCharacterNode& node, std::size_t line);
    // Wires an offered choice to its button; false when the button is gone.
    bool WireChoice(const SceneCharacterNode& node, const StoryRules::Offer& offer);
    void StopSequence();

    void OpenNode(int index, int mainCharacterNumber);
    void GoBack();
    void BackToStart();

    // `action` on this panel, for as long as the panel lives.
    std::function<void()> Action(std::function<void(SceneUIPanel&)> action);
    // The button at `path` below `root`, with every run-time action replaced by `action`.
    void Wire(engine::GameObject* root, const std::string& path, std::function<void(SceneUIPanel&)> action);

    engine::Ref<engine::GameObject> m_sceneStartNodeTrans;
    engine::Ref<engine::GameObject> m_sceneCharacterNodeTrans;
    engine::Ref<engine::Image> m_characterBQImage;
    engine::Ref<engine::Text> m_characterDialogText;
    std::vector<engine::Ref<engine::Button>> m_buttons;
    engine::Ref<engine::Text> m_dorvan;
    engine::Ref<engine::Text> m_laoban;
    engine::Ref<engine::GameObject> m_sceneTimeNodeTrans;
    engine::Ref<engine::GameObject> m_sceneEndNodeTrans;
    engine::Ref<engine::GameObject> m_pauseTran;
    // The part of the current line typed so far, whole characters only.
    std::string stringBuilder;
    // Made once and awaited for every code unit and every line.
    engine::WaitForSeconds waitDialog{0.1f};
    engine::WaitForSeconds waitDialog2{0.5f};

    static inline std::weak_ptr<Vesk::Basic::UIPanel> s_live;

    engine::TaskHandle m_sequence;
    // The line the sequence is typing, while it types one.
    struct TypingLine {
        const SceneCharacterNode* node;
        std::size_t line;
    };
    std::optional<TypingLine> m_typing;
    // Stops an ending's music; one value, made on the first ending and reused.
    Vesk::Basic::MyAction<> m_stopEndMusic;
};
