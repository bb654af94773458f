#include "game/story/SceneUIPanel.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TapArea.h"
#include "engine/ui/Text.h"
#include "framework/assets/AudioSystem2D.h"
#include "framework/assets/ResourceSystem.h"
#include "framework/core/GameManager.h"
#include "framework/core/TimeSystem.h"
#include "framework/ui/Helper.h"
#include "framework/ui/UISystemStatic.h"
#include "game/ads/AdEmpty.h"
#include "game/story/AdRelay.h"
#include "game/story/PATH.h"
#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneNodeMgr.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"
#include "game/story/StoryRules.h"
#include "game/story/Utf16Typing.h"

using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::Text;
using Vesk::Basic::AudioSystem2D;
using Vesk::Basic::Helper;
using Vesk::Basic::MyAction;

namespace {

// A child the template must have; the message names the path as the other lookups do.
GameObject* RequiredChild(GameObject* parent, const std::string& path) {
    GameObject* child = Helper::FindChild(parent, path);
    if (!child) throw std::runtime_error("FindChild() error! path=" + path);
    return child;
}

void SetActive(GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// A path that names no sprite (absent, empty or unknown) leaves the image without one.
void SetSprite(Image* image, const std::optional<std::string>& path) {
    if (!image) return;
    image->SetSprite(path && !path->empty() ? Vesk::Basic::ResourceSystem::LoadAsset<engine::Sprite>(*path) : nullptr);
}

// The sprite at `path` made ready in `image`, if the store has it. Nothing is logged here: a
// picture that cannot be read is reported when its node opens, if it ever does.
void Prepare(Image* image, const std::optional<std::string>& path) {
    if (!image || !path || path->empty()) return;
    try {
        if (auto sprite = engine::ResourcesStore::Instance().Load<engine::Sprite>(*path)) image->Prepare(std::move(sprite));
    } catch (const std::exception&) {
    }
}

std::string KeyOf(const SceneNode& node) {
    return "(" + std::to_string(node.Index) + ", " + std::to_string(node.MainCharacterNumber) + ")";
}

// The choice of character offers entries 0 and 1 of every array. A start node with fewer is
// refused before its view replaces anything: the player keeps the screen that was there (the
// pause overlay still leads back to start) instead of a choice that offers a character with
// no picture, no name or nowhere to go, and the error names the array to fix.
void RequireTwoCharacters(const SceneStartNode& node) {
    const auto shorts = node.ShortCharacterArrays();
    if (shorts.empty()) return;
    const auto& [name, size] = shorts.front();
    throw std::runtime_error("SetSceneNodeData(): the start node " + KeyOf(node) + " has " + std::to_string(size) +
                             " entries in " + name + ", and the choice needs 2");
}

void StopEndMusic() { AudioSystem2D::StopNormal(0); }

}  // namespace

SceneUIPanel::SceneUIPanel(const std::string& path, Vesk::Basic::UIPaneLLayerType layer, engine::RectTransform* rect)
    : UIPanel(path, layer, rect) {}

// --- set-up --------------------------------------------------------------------------------

SceneUIPanel* SceneUIPanel::Live() {
    const std::shared_ptr<UIPanel> live = s_live.lock();
    auto* panel = static_cast<SceneUIPanel*>(live.get());
    // Its objects go with its scene before the panel itself does.
    if (!panel || !panel->m_rectTran) return nullptr;
    return panel;
}

void SceneUIPanel::Rebind(StoryRules::History history, const SceneNode* current) {
    LinkedList = std::move(history);
    CurSceneNode = current;
    if (!current || LinkedList.empty() || LinkedList.back() != current) return;
    // Opened again, it joins the history again.
    LinkedList.pop_back();
    CurSceneNode = nullptr;
    SetSceneNodeData(current);
}

void SceneUIPanel::InitData() {
    UIPanel::InitData();
    s_live = weak_from_this();
    GameObject* root = &m_rectTran->gameObject();

    m_sceneStartNodeTrans = RequiredChild(root, "SceneStartNode-BackgroundBlack");
    m_sceneCharacterNodeTrans = RequiredChild(root, "SceneCharacterNode-Background");
    m_sceneTimeNodeTrans = RequiredChild(root, "SceneTimeNode-BackgroundBlack");
    m_sceneEndNodeTrans = RequiredChild(root, "SceneEndNode-BackgroundBlack");
    m_sceneEndNodeTrans->SetActive(false);
    m_sceneStartNodeTrans->SetActive(false);
    m_sceneCharacterNodeTrans->SetActive(false);
    m_sceneTimeNodeTrans->SetActive(false);

    LinkedList.clear();

    GameObject* character = m_sceneCharacterNodeTrans.get();
    m_characterBQImage = Helper::FindChild<Image>(character, "Empty-Character/Image-CharacterBQ");
    m_characterDialogText = Helper::FindChild<Text>(character, "Empty-Dialog/Text-Dialog");
    m_buttons.clear();
    for (Button* b : Helper::FindChilds<Button>(character)) m_buttons.emplace_back(b);
    character->AddComponent<engine::TapArea>()->onTap().AddListener(Action([](SceneUIPanel& p) { p.FinishLine(); }));
    m_dorvan = Helper::FindChild<Text>(character, "Empty-Button/Text-Dorvan");
    m_laoban = Helper::FindChild<Text>(character, "Empty-Button/Text-LaoBan");

    // Its visibility at start is the template's.
    m_pauseTran = RequiredChild(root, "Image-Pause");

    // On top of the panel's own button handler: these buttons are never rewired.
    Helper::FindChild<Button>(root, "Button-Pause")->onClick().AddListener(Action([](SceneUIPanel& p) {
        RequireAdEmpty("Button-Pause").ADShowNative();
        // A line being typed goes on under the overlay.
        SetActive(p.m_pauseTran.get(), true);
    }));
    GameObject* pause = m_pauseTran.get();
    Helper::FindChild<Button>(pause, "Button-Cancel")->onClick().AddListener(Action([](SceneUIPanel& p) {
        SetActive(p.m_pauseTran.get(), false);
    }));
    Helper::FindChild<Button>(pause, "Button-BacktoStart")->onClick().AddListener(Action([](SceneUIPanel& p) {
        p.BackToStart();
        SetActive(p.m_pauseTran.get(), false);
    }));

    // The start button opens the opening node: its pictures are made while the start panel
    // shows (its sounds were looked up when the start panel opened).
    try {
        PreparePicturesOf(*SceneNodeMgr::Instance()->GetSceneNode(0, -1));
    } catch (const std::exception&) {
        // No story read yet, or none with an opening node: the start button reports it.
    }
}

// --- opening a node ------------------------------------------------------------------------

void SceneUIPanel::SetSceneNodeData(const SceneNode* sceneNode) {
    if (!StoryRules::Opens(CurSceneNode, sceneNode)) return;
    StopSequence();
    CurSceneNode = sceneNode;
    LinkedList.push_back(sceneNode);
    if (onNodeOpened) onNodeOpened(*sceneNode);
    PrepareNext(*sceneNode);

    if (const auto* start = dynamic_cast<const SceneStartNode*>(sceneNode)) {
        ShowStartView(*start);
        return;
    }
    if (const auto* time = dynamic_cast<const SceneTimeNode*>(sceneNode)) {
        ShowTimeView(*time);
        return;
    }
    if (const auto* character = dynamic_cast<const SceneCharacterNode*>(sceneNode)) {
        auto self = std::static_pointer_cast<SceneUIPanel>(shared_from_this());
        m_sequence = Vesk::Basic::GameManager::Instance()->StartTask(CharacterSequence(std::move(self), character));
        return;
    }
    if (const auto* end = dynamic_cast<const SceneEndNode*>(sceneNode)) {
        ShowEndView(*end);
        return;
    }
    throw std::runtime_error("SetSceneNodeData() is error!");
}

void SceneUIPanel::PrepareNext(const SceneNode& node) {
    std::vector<std::pair<int, int>> next;
    const int line = node.MainCharacterNumber;
    if (const auto* start = dynamic_cast<const SceneStartNode*>(&node)) {
        for (std::size_t k = 0; k < 2 && k < start->SelectToIndexs.size() && k < start->SelectToMainCharacterNumbers.size(); ++k)
            next.emplace_back(start->SelectToIndexs[k], start->SelectToMainCharacterNumbers[k]);
    } else if (const auto* time = dynamic_cast<const SceneTimeNode*>(&node)) {
        next.emplace_back(time->ToNextIndex, line);
    } else if (const auto* character = dynamic_cast<const SceneCharacterNode*>(&node)) {
        for (const ButtonNode& choice : character->ButtonNodes) {
            next.emplace_back(choice.ToIndex1, line);
            if (choice.ExistIndex2Random) next.emplace_back(choice.ToIndex2Random, line);
            if (choice.ExistPreIndex) next.emplace_back(choice.ToIndex3, line);
        }
    }
    for (const auto& [index, mainCharacterNumber] : next) {
        const SceneNode* target = nullptr;
        try {
            target = SceneNodeMgr::Instance()->GetSceneNode(index, mainCharacterNumber);
        } catch (const std::exception&) {
            continue;  // a target that names no node fails when it is chosen, with its own error
        }
        if (!target) continue;
        PreparePicturesOf(*target);
        PrepareSoundsOf(*target);
    }
}

// The same paths the views below play for each kind of node.
void SceneUIPanel::PrepareSoundsOf(const SceneNode& node) {
    auto prepare = [](const std::optional<std::string>& path) { AudioSystem2D::PrepareClip(path.value_or("")); };
    if (const auto* start = dynamic_cast<const SceneStartNode*>(&node)) {
        prepare(start->MusicPath);
    } else if (const auto* time = dynamic_cast<const SceneTimeNode*>(&node)) {
        prepare(time->BackgroundMusicPath);
    } else if (const auto* character = dynamic_cast<const SceneCharacterNode*>(&node)) {
        if (!character->CharacterNodes.empty()) AudioSystem2D::PrepareClip(PATH::PATH_MUSIC_CODE);
        for (const ButtonNode& choice : character->ButtonNodes) prepare(choice.BtnMusicPath);
    } else if (const auto* end = dynamic_cast<const SceneEndNode*>(&node)) {
        prepare(end->MusicPath);
    }
}

// The same images and paths the views below show each kind of node with.
void SceneUIPanel::PreparePicturesOf(const SceneNode& node) {
    if (const auto* start = dynamic_cast<const SceneStartNode*>(&node)) {
        GameObject* view = m_sceneStartNodeTrans.get();
        if (!view || start->SelectCharacterImagePaths.size() < 2) return;
        Prepare(Helper::FindChild<Image>(view, "Empty-Character1/Image-Character"), start->SelectCharacterImagePaths[0]);
        Prepare(Helper::FindChild<Image>(view, "Empty-Character2/Image-Character"), start->SelectCharacterImagePaths[1]);
    } else if (const auto* character = dynamic_cast<const SceneCharacterNode*>(&node)) {
        GameObject* view = m_sceneCharacterNodeTrans.get();
        if (!view) return;
        Prepare(view->GetComponent<Image>(), character->BackgroundImagePath);
        for (const CharacterNode& line : character->CharacterNodes) Prepare(m_characterBQImage.get(), line.CharacterBQPath);
    } else if (const auto* end = dynamic_cast<const SceneEndNode*>(&node)) {
        GameObject* view = m_sceneEndNodeTrans.get();
        if (!view) return;
        Prepare(Helper::FindChild<Image>(view, "Image-Character"), end->CharacterImagePath);
        Prepare(Helper::FindChild<Image>(view, "Image-Background"), end->BackgroundImagePath);
    }
}

void SceneUIPanel::ShowViews(bool start, bool character, bool time, bool end) {
    SetActive(m_sceneStartNodeTrans.get(), start);
    SetActive(m_sceneCharacterNodeTrans.get(), character);
    SetActive(m_sceneTimeNodeTrans.get(), time);
    SetActive(m_sceneEndNodeTrans.get(), end);
}

void SceneUIPanel::OpenNode(int index, int mainCharacterNumber) {
    SetSceneNodeData(SceneNodeMgr::Instance()->GetSceneNode(index, mainCharacterNumber));
}

// --- the start, time and end views ---------------------------------------------------------

void SceneUIPanel::ShowStartView(const SceneStartNode& node) {
    RequireTwoCharacters(node);
    ShowViews(true, false, false, false);
    AudioSystem2D::PlayNormal(node.MusicPath.value_or(""), 0);

    GameObject* start = m_sceneStartNodeTrans.get();
    const engine::Ref<GameObject> ad = RequiredChild(start, "Image-Ad");
    ad->SetActive(false);

    SetSprite(Helper::FindChild<Image>(start, "Empty-Character1/Image-Character"), node.SelectCharacterImagePaths[0]);
    SetSprite(Helper::FindChild<Image>(start, "Empty-Character2/Image-Character"), node.SelectCharacterImagePaths[1]);
    Helper::FindChild<Text>(start, "Empty-Character1/Text-Dialog")->SetText(node.SelectCharacterDialogs[0]);
    Helper::FindChild<Text>(start, "Empty-Character2/Text-Dialog")->SetText(node.SelectCharacterDialogs[1]);
    Helper::FindChild<Text>(start, "Button1/Text")->SetText(node.SelectCharacterNames[0]);
    Helper::FindChild<Text>(start, "Button2/Text")->SetText(node.SelectCharacterNames[1]);

    const int paidIndex = node.SelectToIndexs[0], paidLine = node.SelectToMainCharacterNumbers[0];
    const int freeIndex = node.SelectToIndexs[1], freeLine = node.SelectToMainCharacterNumbers[1];
    Wire(start, "Button1", [ad](SceneUIPanel&) { SetActive(ad.get(), true); });
    // Keys, not the node: a story read again (--watch) replaces the nodes.
    const int index = node.Index, line = node.MainCharacterNumber;
    Wire(start, "Button2", [index, line, freeIndex, freeLine](SceneUIPanel& p) {
        if (onChoiceTaken) onChoiceTaken(index, line, 2, ChoiceWay::Normal);
        p.OpenNode(freeIndex, freeLine);
    });
    // The offer stays shown until the next start view hides it.
    Wire(start, "Image-Ad/Button-Ok", [index, line, paidIndex, paidLine](SceneUIPanel& p) {
        MyAction<> success(p.Action([index, line, paidIndex, paidLine](SceneUIPanel& q) {
            if (onChoiceTaken) onChoiceTaken(index, line, 1, ChoiceWay::Normal);
            q.OpenNode(paidIndex, paidLine);
        }));
        RequireAdEmpty("Image-Ad/Button-Ok").ShowRewardPanel("", std::move(success), nullptr);
    });
    Wire(start, "Image-Ad/Button-Cancel", [ad](SceneUIPanel&) { SetActive(ad.get(), false); });
}

void SceneUIPanel::ShowTimeView(const SceneTimeNode& node) {
    ShowViews(false, false, true, false);
    AudioSystem2D::PlayShot(node.BackgroundMusicPath.value_or(""));
    GameObject* time = m_sceneTimeNodeTrans.get();
    Helper::FindChild<Text>(time, "Text-Dialog")->SetText(node.DialogText.value_or(""));
    const int next = node.ToNextIndex, line = node.MainCharacterNumber;
    Wire(time, "Button-Next", [next, line](SceneUIPanel& p) {
        RequireAdEmpty("Button-Next").ADShowNative();
        p.OpenNode(next, line);
    });
}

void SceneUIPanel::ShowEndView(const SceneEndNode& node) {
    RequireAdEmpty("SetSceneNodeData").ADShowNative();
    ShowViews(false, false, false, true);
    AudioSystem2D::PlayNormal(node.MusicPath.value_or(""), 0);
    // Whatever is on screen 1.5 seconds later: a restart within them loses its music too.
    if (!m_stopEndMusic) m_stopEndMusic = MyAction<>(&StopEndMusic);
    Vesk::Basic::TimeSystem::AddCallback(1.5f, m_stopEndMusic, false);

    GameObject* end = m_sceneEndNodeTrans.get();
    Helper::FindChild<Text>(end, "Text-Dialog")->SetText(node.EndDialog.value_or(""));
    SetSprite(Helper::FindChild<Image>(end, "Image-Character"), node.CharacterImagePath);
    SetSprite(Helper::FindChild<Image>(end, "Image-Background"), node.BackgroundImagePath);

    const engine::Ref<GameObject> offer = &Helper::FindChild<Image>(end, "Image-WatchAd")->gameObject();
    Wire(end, "Button-RestartGame", [](SceneUIPanel& p) {
        RequireAdEmpty("Button-RestartGame").ADShowNative();
        p.LinkedList.clear();
        p.OpenNode(0, -1);
    });
    Wire(end, "Button-BacktoStart", [](SceneUIPanel& p) { p.BackToStart(); });
    Wire(end, "Button-WatchAd", [offer](SceneUIPanel&) { SetActive(offer.get(), true); });
    Wire(end, "Image-WatchAd/Button-Cancel", [offer](SceneUIPanel&) { SetActive(offer.get(), false); });
    Wire(end, "Image-WatchAd/Button-Ok", [offer](SceneUIPanel& p) {
        MyAction<> success(p.Action([](SceneUIPanel& q) { q.GoBack(); }));
        RequireAdEmpty("Image-WatchAd/Button-Ok").ShowRewardPanel("", std::move(success), nullptr);
        SetActive(offer.get(), false);
    });
}

void SceneUIPanel::GoBack() {
    // The node before the move that led to the ending is replayed from its start.
    if (const SceneNode* back = StoryRules::GoBack(LinkedList)) OpenNode(back->Index, back->MainCharacterNumber);
}

void SceneUIPanel::BackToStart() {
    LinkedList.clear();
    StopSequence();
    Vesk::Basic::UISystemStatic::PushUIPanel(PATH::PATH_PANEL_START);
}

// --- the character sequence ----------------------------------------------------------------

engine::Task SceneUIPanel::CharacterSequence(std::shared_ptr<SceneUIPanel> keepAlive, const SceneCharacterNode* node,
                                             std::optional<std::size_t> typedLine) {
    (void)keepAlive;  // the panel lives as long as its sequence
    if (!typedLine) SetUpCharacterView(*node);
    for (std::size_t line = typedLine.value_or(0); line < node->CharacterNodes.size(); ++line) {
        if (line != typedLine) {
            BeginLine(*node, line);
            m_typing = TypingLine{node, line};
            const std::string& dialog = *node->CharacterNodes[line].CharacterDialog;
            for (std::size_t at = 0; at < dialog.size();) {
                const Utf16Typing::Character typed = Utf16Typing::Next(dialog, at);
                for (int unit = 1; unit <= typed.codeUnits; ++unit) {
                    // The first half of a surrogate pair adds nothing that could be shown.
                    if (unit == typed.codeUnits) stringBuilder.append(typed.utf8);
                    co_await waitDialog;
                    // The view went with its scene: nothing is left to type into.
                    if (!m_sceneCharacterNodeTrans) co_return;
                    if (Text* label = m_characterDialogText.get()) label->SetText(stringBuilder);
                }
            }
            m_typing.reset();
        }
        co_await waitDialog2;
        if (!m_sceneCharacterNodeTrans) co_return;
    }
    AudioSystem2D::StopNormal(1);
    for (const StoryRules::Offer& offer : StoryRules::Offers(*node, LinkedList))
        if (!WireChoice(*node, offer)) break;
}

void SceneUIPanel::FinishLine() {
    // Only the line of the node on screen: a story read again has replaced the nodes.
    if (!m_typing || !m_sequence || m_typing->node != CurSceneNode) return;
    const TypingLine typing = *std::exchange(m_typing, std::nullopt);
    // The same whole characters the typing would have shown by its end.
    stringBuilder = Utf16Typing::Whole(*typing.node->CharacterNodes[typing.line].CharacterDialog);
    if (Text* label = m_characterDialogText.get()) label->SetText(stringBuilder);
    // The typing sound goes on through the pause, as after a line typed to its end. Stopping
    // drops the sequence's hold on this panel; `self` keeps it and hands it to the next.
    auto self = std::static_pointer_cast<SceneUIPanel>(shared_from_this());
    engine::Engine::Current().StopTask(m_sequence);
    m_sequence = Vesk::Basic::GameManager::Instance()->StartTask(CharacterSequence(std::move(self), typing.node, typing.line));
}

void SceneUIPanel::SetUpCharacterView(const SceneCharacterNode& node) {
    ShowViews(false, true, false, false);
    for (const engine::Ref<Button>& b : m_buttons)
        if (Button* button = b.get()) button->gameObject().SetActive(false);
    if (Text* label = m_characterDialogText.get()) label->SetText("");

    // Shared nodes (-1) keep the labels as the last character node left them.
    if (node.MainCharacterNumber == 0 || node.MainCharacterNumber == 1) {
        if (Text* dorvan = m_dorvan.get()) dorvan->gameObject().SetActive(node.MainCharacterNumber == 0);
        if (Text* laoban = m_laoban.get()) laoban->gameObject().SetActive(node.MainCharacterNumber == 1);
    }

    GameObject* root = m_sceneCharacterNodeTrans.get();
    if (!root) return;
    Image* background = root->GetComponent<Image>();
    if (!background) throw std::runtime_error("SetSceneNodeData(): SceneCharacterNode-Background has no image");
    SetSprite(background, node.BackgroundImagePath);
}

void SceneUIPanel::BeginLine(const SceneCharacterNode& node, std::size_t line) {
    const CharacterNode& current = node.CharacterNodes[line];
    SetSprite(m_characterBQImage.get(), current.CharacterBQPath);
    stringBuilder.clear();
    AudioSystem2D::PlayNormal(PATH::PATH_MUSIC_CODE, 1);
    if (!current.CharacterDialog)
        throw std::runtime_error("SetSceneNodeData(): line " + std::to_string(line) + " of the character node " +
                                 KeyOf(node) + " has no CharacterDialog");
}

bool SceneUIPanel::WireChoice(const SceneCharacterNode& node, const StoryRules::Offer& offer) {
    const std::size_t k = offer.choice;
    if (k >= m_buttons.size())
        throw std::runtime_error("SetSceneNodeData(): the character node " + KeyOf(node) + " has " +
                                 std::to_string(node.ButtonNodes.size()) + " choices, but the panel has " +
                                 std::to_string(m_buttons.size()) + " buttons");
    Button* button = m_buttons[k].get();
    if (!button) return false;
    const ButtonNode* choice = &node.ButtonNodes[k];
    button->gameObject().SetActive(true);
    button->onClick().RemoveAllListeners();
    Helper::FindChild<Text>(&button->gameObject(), "Text")->SetText(choice->BtnText.value_or(""));

    const std::string music = choice->BtnMusicPath.value_or("");
    if (!music.empty()) button->onClick().AddListener([music] { AudioSystem2D::PlayNormal(music, 0); });

    const int line = node.MainCharacterNumber;
    const bool byHistory = offer.byHistory;
    const int index = node.Index;
    button->onClick().AddListener(Action([index, k, choice, music, line, byHistory](SceneUIPanel& p) {
        AudioSystem2D::PlayShot(music);
        const StoryRules::Target target = StoryRules::Take(*choice, byHistory);
        if (onChoiceTaken) onChoiceTaken(index, line, k + 1, target.way);
        p.OpenNode(target.index, line);
    }));
    return true;
}

void SceneUIPanel::StopSequence() {
    if (!m_sequence) return;
    // Stopping drops the sequence's hold on this panel; keep it until this call is done.
    const std::shared_ptr<UIPanel> hold = shared_from_this();
    engine::Engine::Current().StopTask(std::exchange(m_sequence, {}));
    m_typing.reset();
    AudioSystem2D::StopNormal(1);
}

// --- wiring --------------------------------------------------------------------------------

std::function<void()> SceneUIPanel::Action(std::function<void(SceneUIPanel&)> action) {
    // Weak: the buttons belong to the panel's objects and must not keep the panel itself.
    std::weak_ptr<UIPanel> weak = weak_from_this();
    return [weak = std::move(weak), action = std::move(action)] {
        if (const std::shared_ptr<UIPanel> self = weak.lock()) action(static_cast<SceneUIPanel&>(*self));
    };
}

void SceneUIPanel::Wire(GameObject* root, const std::string& path, std::function<void(SceneUIPanel&)> action) {
    Button* button = Helper::FindChild<Button>(root, path);
    button->onClick().RemoveAllListeners();
    button->onClick().AddListener(Action(std::move(action)));
}
