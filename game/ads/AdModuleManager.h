#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/platform/Platform.h"
#include "framework/core/MyAction.h"

namespace Munsa::AdModule {

class ChestPanel;

// Decides when a chest panel may be shown and which of the scene's two it is
// ("Munsa.AdModule.AdModuleManager"). The gate: with activeByEnableAD on, the host's "EnableAD"
// must be true; with showChestOnlyOnce on, the player preference "HasBeenShowChestPanel" must
// not read 1 (showing writes it, so it holds across runs); with showChestHaveCD on, the
// cool-down of showChestCD seconds since the last show must have run out. Upright portrait gets
// chestPanel_V, every other orientation chestPanel_H. The cool-down, like every wait here, runs
// on game time.
//
// One manager is registered at a time, the first of its scene; a later one removes itself.
// The manager belongs to its scene: the next scene's manager registers when that one is gone.
class AdModuleManager : public engine::Component {
public:
    static constexpr const char* kShownPreference = "HasBeenShowChestPanel";

    // The registered manager. When there is none, a bare one with default settings and no
    // panels is made (on an object of its own in the active scene); its panel operations then
    // raise errors, since there is nothing to show.
    static AdModuleManager* Instance();

    // Whether the host allows ads: read from the host on Android at start-up, or sent by it.
    bool EnableAD = true;
    // The panel chosen last (by a show or a reward registration).
    engine::Ref<ChestPanel> currentChestPanel;
    // In the editor: stand-ins for the relay's ad mode and the device's orientation.
    bool debugAdTag = false;
    engine::ScreenOrientation debugScreenOrientation = engine::ScreenOrientation::LandscapeLeft;

    // The orientation that picks the panel: debugScreenOrientation in the editor, else the device's.
    engine::ScreenOrientation ScreenOrientation() const;

    // A host message: EnableAD becomes true exactly when the text is "true" in any letter case.
    void SetEnableAD(const std::string& value);
    // Shows the chosen panel now, if the gate allows.
    void ShowChestPanel();
    // Tests the gate now and, if it allows, shows the panel `delayTime` seconds of game time
    // later, whatever the gate says by then.
    void ShowChestPanel(float delayTime);
    // A host message: hides the current panel after `para` seconds of game time (read with a
    // "." decimal point). Text that is no number is logged as an exception and the panel is
    // hidden at once.
    void HideChestPanel(const std::string& para = "");
    // The panel the orientation chooses gets this reward and tip text (replacing its old ones);
    // the other panel keeps its own.
    void AddChestPanelReward(Vesk::Basic::MyAction<> action, const std::string& rewardText = "");

    static void RegisterKind();

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    bool GateAllows() const;
    ChestPanel& ChoosePanel();
    void Show();
    engine::Task ShowAfter(float seconds);
    engine::Task HideAfter(float seconds);
    void HideCurrent();

    static engine::Ref<AdModuleManager> s_instance;

    bool showChestOnGameStart = false;
    bool showChestOnlyOnce = false;
    bool showChestHaveCD = false;
    float showChestCD = 300.0f;
    bool activeByEnableAD = false;
    engine::Ref<ChestPanel> chestPanel_H;
    engine::Ref<ChestPanel> chestPanel_V;
    float chestCDTimer = 0.0f;
};

}  // namespace Munsa::AdModule
