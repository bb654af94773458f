#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "framework/core/MyAction.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class Image;
}  // namespace engine

namespace Munsa::AdModule {

// A panel on which the player taps a chest open ("Munsa.AdModule.ChestPanel"). Each tap adds
// a fortieth to the bar's target; the bar follows its target and, once the taps stop for 0.3 s,
// the target drains by a hundredth a second. In ad mode, the first time the bar reaches a
// quarter the panel asks the relay for a rewarded ad, and the ad's end, whatever its outcome,
// fills the bar. At 0.99 the chest opens: the registered reward runs once and the tip with the
// reward text follows 0.5 s later. The chest shakes faster as the bar fills. All of it runs on
// physics steps and game time, so it stands still while an ad holds the time scale at 0.
// Enabling the panel starts it afresh.
class ChestPanel : public engine::Component {
public:
    engine::Ref<engine::Animator> chestAnim;
    engine::Ref<engine::Button> openChestButton;
    engine::Ref<engine::Button> okButton;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::GameObject> TipRewardPanel;

    // The reward granted when the chest opens, and the tip text shown after it (none for none).
    Vesk::Basic::MyAction<> videoRewardAction;
    std::string rewardString;

    // One tap.
    void OpenChest();
    // Fills the bar all the way; the end of the rewarded ad calls it.
    void SetFillAmountTarget();
    // Hides the tip, then the panel.
    void ClosePanel();

    // The chest animation's speed for a bar filled this far.
    static float ShakeSpeed(float fill);

    static void RegisterKind();

protected:
    void OnEnable() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void AskForRewardedAd();
    engine::Task ShowTip();

    float fillAmountTarget = 0.0f;
    float hitTimer = 0.0f;
    bool chestIsOpen = false;
    bool rewardVideoPlayed = false;
    bool adTag = false;
};

}  // namespace Munsa::AdModule
