/*
 * Builds a chest manager with two panels from a template text and gives the chest tests short ways
 * to tap and inspect them. Rig() joins the text from two Panel() parts and instantiates it; the
 * other helpers find the panels by path, so they need a rig to exist. Taps go through the real
 * button and a frame each, so the panel's own per-frame code does the rest.
 */
#pragma once
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ads/AdModuleManager.h"
#include "game/ads/ChestPanel.h"
#include "HaylowFixture.h"

namespace haylow_test {

// A chest manager with a landscape and a portrait panel, wired as the scene wires them but
// without pictures; the manager's settings come as attributes of its element.
class ChestTest : public HaylowTest {
protected:
    using AdModuleManager = Munsa::AdModule::AdModuleManager;
    using ChestPanel = Munsa::AdModule::ChestPanel;

    // The tag is added to each id, because both panels stand in one document and their "#"
    // references must reach their own children. The chest object carries both the Button and the
    // Animator, so two attributes point to the same id. Panels start inactive, which leaves the
    // enabling to the test.
    static std::string Panel(const std::string& name, const std::string& tag) {
        return R"(    <Object name=")" + name + R"(" id="panel)" + tag + R"(" active="false">
      <RectTransform/>
      <Munsa.AdModule.ChestPanel chestAnim="#chest)" + tag + R"(" openChestButton="#chest)" + tag + R"(" okButton="#ok)" +
               tag + R"(" progressBar="#bar)" + tag + R"(" TipRewardPanel="#tip)" + tag + R"("/>
      <Object name="Button-OpenChest" id="chest)" + tag + R"("><RectTransform/><Image/><Button/><Animator/></Object>
      <Object name="Bar" id="bar)" + tag + R"("><RectTransform/><Image type="Filled" fillAmount="0"/></Object>
      <Object name="TipRewardPanel" id="tip)" + tag + R"(" active="false">
        <RectTransform/>
        <Object name="RewardText"><RectTransform/><Text text="奖励"/></Object>
      </Object>
      <Object name="Button-Ok" id="ok)" + tag + R"("><RectTransform/><Image/><Button/></Object>
    </Object>
)";
    }

    // The settings are pasted into the manager's tag after a space, so they must be written as
    // name="value" pairs. Call DropRig() before building a second rig, or two objects would answer
    // to the same path.
    AdModuleManager& Rig(const std::string& settings = "") {
        const std::string xml = R"(<Template>
  <Object name="AdModuleManager">
    <Munsa.AdModule.AdModuleManager chestPanel_H="#panelH" chestPanel_V="#panelV" )" +
                                settings + R"(/>
)" + Panel("ChestPanel-H", "H") + Panel("ChestPanel-V", "V") +
                                R"(  </Object>
</Template>)";
        m_rig = engine::Template::FromText(xml, "ChestRig.prefab")->Instantiate();
        return *m_rig->GetComponent<AdModuleManager>();
    }
    void DropRig() {
        if (m_rig) engine::Object::DestroyImmediate(m_rig.get());
    }

    static ChestPanel& H() { return At<ChestPanel>("AdModuleManager/ChestPanel-H"); }
    static ChestPanel& V() { return At<ChestPanel>("AdModuleManager/ChestPanel-V"); }
    static bool Shown(ChestPanel& p) { return p.gameObject().activeSelf(); }
    // What the bar shows at this moment, which trails behind the value the taps have reached; run
    // some frames before comparing.
    static float Fill(ChestPanel& p) { return p.progressBar->fillAmount(); }
    // The tip's own flag, so it can be true even while the panel around it is inactive.
    static bool TipShown(ChestPanel& p) { return p.TipRewardPanel->activeSelf(); }
    // One tap per frame, as fast as a player taps.
    void Tap(ChestPanel& p, int times) {
        for (int i = 0; i < times; ++i) {
            p.openChestButton->Press();
            Frame();
        }
    }
    static float CoolDownLeft(AdModuleManager& m) {
        // Reads the timer through the type registry, so the field must stay registered under this
        // exact name and hold a float.
        const auto* field = engine::TypeRegistry::Instance().KindOf(m)->FindField("chestCDTimer");
        return field->get(m).as<float>();
    }

    engine::Ref<engine::GameObject> m_rig;
};

}  // namespace haylow_test
