/*
 * Runs a chest that is tapped open. Taps raise fillAmountTarget, and FixedUpdate eases the bar
 * towards it, drains it when tapping stops, asks for an ad at a quarter full and opens the chest
 * near the top. The end of the ad comes back through the relay's RewardVideoEndCallback and sets
 * the target to full. OnEnable resets this state for each showing, while the reward and tip text
 * set from outside are kept.
 */
#include "game/ads/ChestPanel.h"

#include <algorithm>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdEmpty.h"
#include "game/ads/AdModuleManager.h"

namespace Munsa::AdModule {

using engine::Platform;
using engine::RuntimePlatform;
using Vesk::Basic::MyAction;

namespace {

// From empty, 10 taps put the target at about 0.25 and an eleventh, at 0.275, carries the bar past
// the ad mark. Opening by taps alone takes 40, as 39 give only 0.975. One tap is worth 2.5 seconds
// of draining.
constexpr float kTapStep = 0.025f;
constexpr float kFillSpeed = 10.0f;
constexpr float kDrainAfter = 0.3f;
constexpr float kDrainPerSecond = 0.01f;
constexpr float kAdAt = 0.25f;
constexpr float kOpenAt = 0.99f;
constexpr float kTipDelay = 0.5f;

template <class T>
T& Require(const engine::Ref<T>& ref, const engine::GameObject& panel, const char* field) {
    if (!ref) throw std::logic_error("ChestPanel on \"" + panel.Path() + "\" has no " + field);
    return *ref;
}

}  // namespace

// Each bound belongs to the faster band: exactly 0.25 gives 1.5, and 0.6 gives 2.0.
float ChestPanel::ShakeSpeed(float fill) {
    if (fill < 0.25f) return 1.0f;
    if (fill < 0.5f) return 1.5f;
    if (fill < 0.75f) return 2.0f;
    return 2.5f;
}

void ChestPanel::OnEnable() {
    // The references are checked before anything is changed, so a panel that lacks one raises its
    // error with its state untouched.
    engine::Button& open = Require(openChestButton, gameObject(), "openChestButton");
    engine::Button& ok = Require(okButton, gameObject(), "okButton");
    engine::Image& bar = Require(progressBar, gameObject(), "progressBar");
    const engine::Ref<ChestPanel> self(this);
    // This runs at every showing, so old listeners are removed first; otherwise a reopened panel
    // would count each tap twice.
    open.onClick().RemoveAllListeners();
    open.onClick().AddListener([self] {
        if (ChestPanel* p = self.get()) p->OpenChest();
    });
    ok.onClick().RemoveAllListeners();
    ok.onClick().AddListener([self] {
        if (ChestPanel* p = self.get()) p->ClosePanel();
    });

    bar.SetFillAmount(0);
    chestIsOpen = false;
    rewardVideoPlayed = false;
    fillAmountTarget = 0;
    hitTimer = 0;
    // Without the relay there is nobody to ask for an ad: taps alone open the chest then.
    if (Platform::isEditor())
        adTag = AdModuleManager::Instance()->debugAdTag;
    else
        adTag = AdEmpty::Instance() && AdEmpty::Instance()->AdTag;
}

void ChestPanel::OpenChest() {
    // Each tap restarts the 0.3-second grace period before draining.
    hitTimer = 0;
    fillAmountTarget = std::min(fillAmountTarget + kTapStep, 1.0f);
}

// The bar still eases up: with steps of 0.02 s it goes from 0.25 to the opening mark in a little
// under half a second.
void ChestPanel::SetFillAmountTarget() { fillAmountTarget = 1; }

void ChestPanel::ClosePanel() {
    if (engine::GameObject* tip = TipRewardPanel.get()) tip->SetActive(false);
    gameObject().SetActive(false);
}

void ChestPanel::FixedUpdate() {
    engine::Image* bar = progressBar.get();
    if (!bar) return;  // reported when the panel was enabled
    const float dt = engine::Time::deltaTime();
    const float fill = bar->fillAmount();
    // Covers a share of the remaining gap: at 0.02 s the share is 0.2, so a target of 0.025 moves
    // an empty bar to 0.005. The clamp stops steps longer than 0.1 s from overshooting. As the gap
    // only shrinks, the opening mark lies below 1.
    bar->SetFillAmount(fill + (fillAmountTarget - fill) * std::clamp(dt * kFillSpeed, 0.0f, 1.0f));
    const float filled = bar->fillAmount();
    if (engine::Animator* anim = chestAnim.get()) anim->SetSpeed(ShakeSpeed(filled));

    hitTimer += dt;
    if (hitTimer > kDrainAfter && !chestIsOpen) fillAmountTarget = std::max(fillAmountTarget - dt * kDrainPerSecond, 0.0f);

    if (filled >= kAdAt && !rewardVideoPlayed && adTag) AskForRewardedAd();

    if (filled >= kOpenAt && !chestIsOpen) {
        // Set before the reward runs, so a reward that throws is not run again on the next step.
        chestIsOpen = true;
        if (videoRewardAction) videoRewardAction.Invoke();
        StartTask(ShowTip());
    }
}

void ChestPanel::AskForRewardedAd() {
    AdEmpty* relay = AdEmpty::Instance();
    if (!relay) return;  // only the editor's stand-in ad mode gets here without a relay
    const MyAction<> fill(this, &ChestPanel::SetFillAmountTarget);
    // Removed before being added, because this method can run on many steps while no ad is
    // requested, and repeated adding would pile up entries.
    relay->RewardVideoEndCallback -= fill;
    relay->RewardVideoEndCallback += fill;
    const RuntimePlatform platform = Platform::platform();
    const bool enableAD = AdModuleManager::Instance()->EnableAD;
    // Android needs the host's consent in EnableAD; the Windows editor does not. On other
    // platforms no ad is requested and taps go on filling the bar.
    if ((platform == RuntimePlatform::Android && enableAD) || platform == RuntimePlatform::EditorWindows) {
        // Set before the request because the answer can arrive inside it: with the relay's own
        // AdTag off, the end callback has already set the target to 1 when ADShowReward returns.
        rewardVideoPlayed = true;
        relay->ADShowReward("宝箱激励");
        return;
    }
    engine::Log::Info(std::string("未启用广告 EnableAD:") + (enableAD ? "True" : "False"));
}

engine::Task ChestPanel::ShowTip() {
    co_await engine::WaitForSeconds{kTipDelay};
    // Looked up after the wait, as the tip could be gone by then. An empty rewardString leaves the
    // label's text as it is.
    engine::GameObject* tip = TipRewardPanel.get();
    if (!tip) throw std::logic_error("ChestPanel on \"" + gameObject().Path() + "\" has no TipRewardPanel");
    tip->SetActive(true);
    if (rewardString.empty()) co_return;
    engine::Transform* label = tip->transform().Find("RewardText");
    engine::Text* text = label ? label->gameObject().GetComponent<engine::Text>() : nullptr;
    if (!text) throw std::logic_error("TipRewardPanel \"" + tip->Path() + "\" has no text label \"RewardText\"");
    text->SetText(rewardString);
}

void ChestPanel::OnDestroy() {
    // The relay outlives this scene; a later ad's end must not reach a panel that is gone.
    if (AdEmpty* relay = AdEmpty::Instance()) relay->RewardVideoEndCallback -= MyAction<>(this, &ChestPanel::SetFillAmountTarget);
}

void ChestPanel::RegisterKind() {
    // videoRewardAction and rewardString are not registered; they are set at run time by
    // AddChestPanelReward.
    engine::TypeRegistry::Instance()
        .Register<ChestPanel>("Munsa.AdModule.ChestPanel")
        .Field("chestAnim", &ChestPanel::chestAnim)
        .Field("openChestButton", &ChestPanel::openChestButton)
        .Field("okButton", &ChestPanel::okButton)
        .Field("progressBar", &ChestPanel::progressBar)
        .Field("TipRewardPanel", &ChestPanel::TipRewardPanel)
        .Method("OpenChest", &ChestPanel::OpenChest)
        .Method("SetFillAmountTarget", &ChestPanel::SetFillAmountTarget)
        .Method("ClosePanel", &ChestPanel::ClosePanel);
}

}  // namespace Munsa::AdModule
