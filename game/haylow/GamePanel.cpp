/*
 * Plays a branching tale node by node, typing each text and then offering two choices or a
 * continue button. ShowDialogue stores the node in CurDialogue and starts Typing, which ends in
 * OfferNext; a tap cuts the typing short and goes through AfterTyping to the same place. Button
 * clicks arrive by object name in AddBtnCallback and lead to another node, the game-over picture,
 * a revive or the start panel. A revive replays CurDialogue, or waits in a static slot until
 * StartFrom takes it. Awake must run before taps are heard, and Show before StartFrom.
 */
#include "game/haylow/GamePanel.h"

#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/assets/AssetField.h"
#include "engine/assets/Sprite.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TapArea.h"
#include "engine/ui/Text.h"
#include "framework/core/MyAction.h"
#include "game/ads/AdEmpty.h"
#include "game/ads/AdModuleManager.h"
#include "game/haylow/DialogueNode.h"
#include "game/haylow/StartPanel.h"
#include "game/haylow/UISystem.h"
#include "game/story/Utf16Typing.h"

namespace Haylow {

using Vesk::Basic::MyAction;

namespace {

// What the label gains when UTF-16 unit `unit` of `line` is typed: the whole character at its
// last unit, nothing at the first half of a surrogate pair; none past the end of the line.
std::optional<std::string_view> TypedAt(std::string_view line, int unit) {
    // `start` is the UTF-16 index at which the current character begins, so the walk restarts from
    // the front on each call. For "a" followed by an emoji of two units, unit 0 gives "a", unit 1
    // an empty view, unit 2 the emoji and unit 3 none.
    int start = 0;
    for (std::size_t at = 0; at < line.size();) {
        const Utf16Typing::Character c = Utf16Typing::Next(line, at);
        if (unit < start + c.codeUnits) return unit == start + c.codeUnits - 1 ? c.utf8 : std::string_view();
        start += c.codeUnits;
    }
    return std::nullopt;
}

// A revive granted while no game panel could play it; taken by the next start of the tale,
// in this scene or a later one.
std::shared_ptr<DialogueNode>& KeptRevive() {
    // A single static slot, so it outlives the panel and its scene; a second revive kept before
    // the next start replaces the first.
    static std::shared_ptr<DialogueNode> node;
    return node;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}

void SetActive(const engine::Ref<engine::Button>& button, bool active) {
    if (engine::Button* b = button.get()) b->gameObject().SetActive(active);
}

}  // namespace

void GamePanel::Awake() {
    BasePanel::Awake();
    // A missing reference is reported once here; the panel then does what it still can.
    const char* missing = !UISystem          ? "UISystem"
                          : !SelectImg       ? "SelectImg"
                          : !GameEndImg      ? "GameEndImg"
                          : !GameSuccess     ? "GameSuccess"
                          : !ContinueButton  ? "ContinueButton"
                          : !DialogueText    ? "DialogueText"
                          : !BackgroundImg   ? "BackgroundImg"
                                             : nullptr;
    // Only the first missing reference is named. The buttons are already wired by BasePanel::Awake
    // at this point, but the tap area below is not added, so typing then cannot be cut short.
    if (missing) throw std::logic_error("GamePanel on \"" + gameObject().Path() + "\" has no " + missing);
    const engine::Ref<GamePanel> self(this);
    gameObject().AddComponent<engine::TapArea>()->onTap().AddListener([self] {
        if (GamePanel* p = self.get()) p->FinishTyping();
    });
}

void GamePanel::Start() {
    const engine::Ref<GamePanel> self(this);
    // There is no node to pass along yet, so GrantRevive has to read the panel's CurDialogue when
    // the chest opens; with the panel gone by then, nothing is kept.
    MyAction<> revive([self] { GrantRevive(self, nullptr); });
    Munsa::AdModule::AdModuleManager::Instance()->AddChestPanelReward(std::move(revive), "恭喜你获得一次复活机会");
}

GamePanel* GamePanel::Show() {
    BasePanel::Show();
    HideButtonsAndPictures();
    return this;
}

GamePanel* GamePanel::Hide() {
    BasePanel::Hide();
    m_typing = false;  // hiding ends the typing task
    HideButtonsAndPictures();
    return this;
}

void GamePanel::HideButtonsAndPictures() {
    SetActive(ContinueButton, false);
    SetActive(SelectImg, false);
    SetActive(GameEndImg, false);
}

void GamePanel::ShowDialogue(std::shared_ptr<DialogueNode> dialogueNode, bool isFirst) {
    // Checked before anything is touched, so a refused call leaves the shown node and its buttons
    // as they were.
    if (!dialogueNode) throw std::invalid_argument("对话数据为Null");
    HideButtonsAndPictures();
    SetActive(GameSuccess, false);
    CurDialogue = std::move(dialogueNode);
    // Typing sets the picture only after a frame; setting it here as well keeps the first node
    // from showing a frame of the old one.
    if (isFirst && BackgroundImg) BackgroundImg->SetSprite(CurDialogue->Background);
    // Taps are ignored until Typing has passed its first frame and set the flag again.
    m_typing = false;
    m_typingTask = StartTask(Typing());
}

engine::Task GamePanel::Typing() {
    co_await engine::NextFrame{};
    if (DialogueText) DialogueText->SetText("");
    if (BackgroundImg) BackgroundImg->SetSprite(CurDialogue->Background);
    // The node is looked up again at every step: a newer ShowDialogue changes what is typed.
    m_typing = true;
    // Each unit costs one WaitDelay, even one that adds no text: "ab" takes 0.2 s, and so does a
    // single surrogate pair. An empty text leaves the loop at unit 0 without waiting.
    for (int unit = 0;; ++unit) {
        const std::optional<std::string_view> typed = TypedAt(CurDialogue->Dialog, unit);
        if (!typed) break;
        if (DialogueText && !typed->empty()) DialogueText->SetText(DialogueText->text() + std::string(*typed));
        co_await WaitDelay;
    }
    m_typing = false;
    co_await WaitDelay2;
    OfferNext();
}

void GamePanel::FinishTyping() {
    if (!m_typing || !CurDialogue) return;
    m_typing = false;
    if (DialogueText) DialogueText->SetText(Utf16Typing::Whole(CurDialogue->Dialog));
    // Typing must be stopped before AfterTyping starts, or both would reach OfferNext and the rest
    // of the text would be appended to the full line.
    StopTask(m_typingTask);
    m_typingTask = StartTask(AfterTyping());
}

engine::Task GamePanel::AfterTyping() {
    co_await WaitDelay2;
    OfferNext();
}

void GamePanel::OfferNext() {
    if (DialogueText) DialogueText->SetText("");
    // A node without choices gets the continue button even when nothing follows it; Continue finds
    // out that the chain has ended.
    if (CurDialogue->SelelctButtons.empty()) {
        SetActive(ContinueButton, true);
        return;
    }
    ShowChoices(*CurDialogue);
}

void GamePanel::ShowChoices(const DialogueNode& node) {
    // Documents cannot hold a single choice; a node made in code could.
    if (node.SelelctButtons.size() < 2)
        throw std::logic_error("dialogue node \"" + node.path() + "\" has one choice; a node with choices needs a left and a right one");
    engine::GameObject* area = SelectImg.get();
    if (!area) return;
    area->SetActive(true);
    // Labels are found by path below the choice area, so renaming those objects in the scene makes
    // this throw.
    const auto caption = [area](const char* path, const std::string& text) {
        engine::Transform* label = area->transform().Find(path);
        engine::Text* t = label ? label->gameObject().GetComponent<engine::Text>() : nullptr;
        if (!t) throw std::logic_error("SelectImg \"" + area->Path() + "\" has no text label \"" + path + "\"");
        t->SetText(text);
    };
    caption("Button-左边/Text", node.SelelctButtons[0].ButtonText);
    caption("Button-右边/Text", node.SelelctButtons[1].ButtonText);
}

void GamePanel::AddBtnCallback(const std::string& btnName) {
    static const std::pair<std::string_view, void (GamePanel::*)()> kButtons[] = {
        {"Button-返回", &GamePanel::Back},           {"Button-左边", &GamePanel::ButtonLeft},
        {"Button-右边", &GamePanel::ButtonRight},    {"Button-游戏结束", &GamePanel::BackToStart},
        {"Button-复活", &GamePanel::Revive},         {"Button-继续", &GamePanel::Continue},
    };
    // The click sounds before the lookup, so a button whose name is not in the table still clicks
    // and does nothing else.
    Switcher().PlayClickClip();
    for (const auto& [name, operation] : kButtons)
        if (btnName == name) return (this->*operation)();
}

void GamePanel::Back() { Switcher().ShowPanel<StartPanel>(); }

void GamePanel::BackToStart() { Switcher().ShowPanel<StartPanel>(); }

void GamePanel::ButtonLeft() {
    if (!CurDialogue) throw std::logic_error("ButtonLeft(): no dialogue node is shown");
    if (CurDialogue->SelelctButtons.empty())
        throw std::logic_error("ButtonLeft(): dialogue node \"" + CurDialogue->path() + "\" offers no choices");
    // The reference is resolved only now. A choice that leads nowhere gives a null node, which
    // ShowDialogue refuses with the choices still up.
    ShowDialogue(CurDialogue->SelelctButtons[0].NextDialogue.get());
}

// CurDialogue stays as it is, so a revive from the game-over picture or the chest returns to the
// node where the wrong choice was made.
void GamePanel::ButtonRight() {
    SetActive(SelectImg, false);
    SetActive(ContinueButton, false);
    SetActive(GameEndImg, true);
    Munsa::AdModule::AdModuleManager::Instance()->ShowChestPanel(0.5f);
}

void GamePanel::Revive() {
    AdEmpty* relay = AdEmpty::Instance();
    if (!relay) throw std::logic_error("Revive(): no AdEmpty to ask for the rewarded ad");
    const engine::Ref<GamePanel> self(this);
    // The node is captured when the ad is asked for, as a fallback for a panel that no longer
    // exists when the reward arrives.
    MyAction<> success([self, node = CurDialogue] { GrantRevive(self, node); });
    relay->ShowRewardPanel("观看视频复活", std::move(success), nullptr);
}

// Three outcomes: a panel on screen replays its node now; a hidden one has its own CurDialogue
// kept in preference to the passed node; without a panel the passed node is kept, if there is one.
void GamePanel::GrantRevive(const engine::Ref<GamePanel>& panel, std::shared_ptr<DialogueNode> node) {
    GamePanel* p = panel.get();
    if (p && p->gameObject().activeInHierarchy()) return p->ShowDialogue(p->CurDialogue, false);
    if (p && p->CurDialogue) node = p->CurDialogue;
    if (!node) return;
    KeptRevive() = std::move(node);
    engine::Log::Info("复活已保留，下次开始游戏时使用");
}

void GamePanel::StartFrom(std::shared_ptr<DialogueNode> first) {
    // The slot is emptied as it is read, so a kept revive serves one start: with node 07 kept and
    // 01 as `first`, this start plays 07 and the next one 01.
    std::shared_ptr<DialogueNode> kept = std::exchange(KeptRevive(), nullptr);
    ShowDialogue(kept ? std::move(kept) : std::move(first), true);
}

void GamePanel::Continue() {
    if (!CurDialogue) throw std::logic_error("当前对话数据为Null");
    // A reference that names no node counts as the end of the chain, as the log line says it
    // may be, so the player is never stuck on the continue button; the lost reference is still
    // recorded as an error naming both nodes.
    std::shared_ptr<DialogueNode> next;
    // Stays empty at a true end of the chain, where get() returns null without throwing; that is
    // how the two cases are told apart below.
    std::string lost;
    try {
        next = CurDialogue->NextDialogue.get();
    } catch (const std::exception& e) {
        lost = e.what();
    }
    if (next) {
        ShowDialogue(std::move(next), false);
        return;
    }
    engine::Log::Error("下一对话数据为Null,可能是引用丢失或者是大结局!");
    if (!lost.empty()) engine::CaughtErrors::Record("Continue of Haylow.GamePanel", lost);
    HideButtonsAndPictures();
    // Shown after the hiding call, which does not cover this picture; the next ShowDialogue is
    // what takes it down.
    SetActive(GameSuccess, true);
}

::Haylow::UISystem& GamePanel::Switcher() const {
    if (!UISystem) throw std::logic_error("GamePanel on \"" + gameObject().Path() + "\" has no UISystem");
    return *UISystem;
}

void GamePanel::RegisterKind() {
    // The names are plain strings, independent of the C++ members, so renaming a member leaves its
    // registered name unchanged.
    engine::TypeRegistry::Instance()
        .Register<GamePanel>("Haylow.GamePanel")
        .Field("UISystem", &GamePanel::UISystem)
        .Field("SelectImg", &GamePanel::SelectImg)
        .Field("GameEndImg", &GamePanel::GameEndImg)
        .Field("GameSuccess", &GamePanel::GameSuccess)
        .Field("ContinueButton", &GamePanel::ContinueButton)
        .Field("DialogueText", &GamePanel::DialogueText)
        .Field("BackgroundImg", &GamePanel::BackgroundImg)
        .Method("Back", &GamePanel::Back)
        .Method("ButtonLeft", &GamePanel::ButtonLeft)
        .Method("ButtonRight", &GamePanel::ButtonRight)
        .Method("BackToStart", &GamePanel::BackToStart)
        .Method("Revive", &GamePanel::Revive)
        .Method("Continue", &GamePanel::Continue);
}

}  // namespace Haylow
