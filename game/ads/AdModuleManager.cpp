/*
 * Gates and times the display of a chest panel. Immediate and delayed shows both test GateAllows
 * first and end in Show, which has ChoosePanel pick the panel by orientation, activates it, and
 * then records the stored "shown" mark and the cool-down that later gate tests read. Hiding works
 * on currentChestPanel, the reference ChoosePanel last set, so it needs an earlier show or reward
 * registration to have any effect. The static s_instance is claimed in Awake, and Start and
 * FixedUpdate compare against it so that a surplus manager stays idle.
 */
#include "game/ads/AdModuleManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/ads/ChestPanel.h"
#include "game/ads/LabelAttribute.h"
#include "engine/core/CharConv.h"

namespace Munsa::AdModule {

using engine::Platform;
using engine::RuntimePlatform;

engine::Ref<AdModuleManager> AdModuleManager::s_instance;

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Seconds as the host writes them: a decimal number with a "." point, blanks around it allowed.
// An infinite or NaN wait would never end (or never make sense), so those count as no number.
bool ParseSeconds(const std::string& text, float& seconds) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    // Calling base() on the reverse iterator gives the position just past the last non-blank
    // character, so " 2.5 " is cut to "2.5". Empty or all-blank text leaves first at or beyond
    // last and is refused before anything is dereferenced.
    auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    if (first >= last) return false;
    const char* begin = &*first;
    const char* end = begin + (last - first);
    if (*begin == '+') ++begin;
    const auto [stop, error] = engine::FromChars(begin, end, seconds);
    // Requiring stop == end refuses trailing text: "3s" parses as 3 but leaves the "s" unread, so
    // it counts as no number.
    return error == std::errc() && stop == end && std::isfinite(seconds);
}

engine::FieldMeta Labelled(const LabelAttribute& label, std::string tooltip = {}, std::string header = {}) {
    engine::FieldMeta meta;
    meta.label = label.Name();
    meta.tooltip = std::move(tooltip);
    meta.header = std::move(header);
    return meta;
}

engine::FieldMeta Header(std::string header) {
    engine::FieldMeta meta;
    meta.header = std::move(header);
    return meta;
}

}  // namespace

// The result is read from s_instance again after the component is added, so this depends on Awake
// having registered the new manager by then.
AdModuleManager* AdModuleManager::Instance() {
    if (AdModuleManager* registered = s_instance.get()) return registered;
    engine::GameObject* bare = engine::GameObject::Create("AdModuleManager");
    bare->AddComponent<AdModuleManager>();
    return s_instance.get();
}

// The early return matters as much as Destroy: without it the later manager would overwrite the
// registration of the first.
void AdModuleManager::Awake() {
    if (s_instance && s_instance.get() != this) {
        Destroy(this);
        return;
    }
    s_instance = this;
}

void AdModuleManager::Start() {
    // A second manager has removed itself by the end of this frame and must not act before.
    if (s_instance.get() != this) return;
    if (Platform::platform() == RuntimePlatform::Android) {
        try {
            // If GetBool throws, the assignment never happens and EnableAD keeps the value it had,
            // true by default.
            EnableAD = engine::Host::Current().GetBool("EnableAD");
            engine::Log::Info(std::string("获取 EnableAD:") + TrueFalse(EnableAD));
        } catch (const std::exception& e) {
            engine::Log::Exception(e);
        }
    }
    engine::Log::Info(std::string("EnableAD : ") + TrueFalse(EnableAD));
    // The delayed call goes through the overload without arguments, so the gate is tested when the
    // 3 seconds are over, not here.
    if (showChestOnGameStart) Invoke([this] { ShowChestPanel(); }, 3.0f);
}

void AdModuleManager::FixedUpdate() {
    if (s_instance.get() != this) return;
    // The last step may take the timer slightly below zero, for example 0.01 - 0.02 = -0.01.
    // GateAllows tests for > 0, so that counts as run out.
    if (chestCDTimer > 0) chestCDTimer -= engine::Time::deltaTime();
}

engine::ScreenOrientation AdModuleManager::ScreenOrientation() const {
    return Platform::isEditor() ? debugScreenOrientation : Platform::orientation();
}

// "TRUE" and "True" turn it on; any other text, including "1", "" or " true", turns it off.
void AdModuleManager::SetEnableAD(const std::string& value) { EnableAD = Lower(value) == "true"; }

// Each condition counts only while its own switch is on, so with all three off the answer is true.
// A preference that was never written reads as the default 0 and does not block.
bool AdModuleManager::GateAllows() const {
    if (activeByEnableAD && !EnableAD) return false;
    if (showChestOnlyOnce && engine::PlayerPrefs::GetInt(kShownPreference, 0) == 1) return false;
    if (showChestHaveCD && chestCDTimer > 0) return false;
    return true;
}

// The choice is stored before it is checked, so when the needed reference is empty the throw
// leaves currentChestPanel empty too, and a later HideCurrent does nothing. PortraitUpsideDown is
// not equal to Portrait and therefore takes chestPanel_H.
ChestPanel& AdModuleManager::ChoosePanel() {
    const bool portrait = ScreenOrientation() == engine::ScreenOrientation::Portrait;
    currentChestPanel = portrait ? chestPanel_V : chestPanel_H;
    if (!currentChestPanel)
        throw std::logic_error(std::string("AdModuleManager has no ") + (portrait ? "portrait panel (chestPanel_V)" : "landscape panel (chestPanel_H)"));
    return *currentChestPanel;
}

// ChoosePanel comes first because it can throw: a show that fails for lack of a panel then neither
// uses up the single showing nor starts the cool-down.
void AdModuleManager::Show() {
    ChoosePanel().gameObject().SetActive(true);
    if (showChestOnlyOnce) engine::PlayerPrefs::SetInt(kShownPreference, 1);
    if (showChestHaveCD) chestCDTimer = showChestCD;
}

void AdModuleManager::ShowChestPanel() {
    if (!GateAllows()) return;
    Show();
}

void AdModuleManager::ShowChestPanel(float delayTime) {
    if (!GateAllows()) return;
    StartTask(ShowAfter(delayTime));
}

// The panel is chosen after the wait, so the orientation at that moment decides, not the one at
// the time of the call.
engine::Task AdModuleManager::ShowAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    Show();
}

// The default argument "" is no number either, so a call without text takes the logging path and
// hides at once.
void AdModuleManager::HideChestPanel(const std::string& para) {
    float seconds = 0;
    if (ParseSeconds(para, seconds)) {
        StartTask(HideAfter(seconds));
        return;
    }
    engine::Log::Exception(std::invalid_argument("HideChestPanel(): \"" + para + "\" is no number of seconds"));
    HideCurrent();
}

// Hides whichever panel is current when the wait ends, which may differ from the one current when
// the wait began.
engine::Task AdModuleManager::HideAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    HideCurrent();
}

void AdModuleManager::HideCurrent() {
    // Before any panel was chosen there is nothing on screen to hide.
    if (ChestPanel* panel = currentChestPanel.get()) panel->gameObject().SetActive(false);
}

// ChoosePanel also makes this panel the current one without showing it, so HideCurrent acts on it
// from here on. If the orientation changes before the next show, the other panel may appear, with
// its own reward.
void AdModuleManager::AddChestPanelReward(Vesk::Basic::MyAction<> action, const std::string& rewardText) {
    ChestPanel& panel = ChoosePanel();
    panel.videoRewardAction = std::move(action);
    panel.rewardString = rewardText;
}

void AdModuleManager::RegisterKind() {
    engine::EnumNames::Register<engine::ScreenOrientation>(
        {"Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "AutoRotation", "Unknown"});
    // ShowChestPanel is overloaded, so its address needs the static_cast to select the version
    // without arguments; the delayed version is not registered here.
    engine::TypeRegistry::Instance()
        .Register<AdModuleManager>("Munsa.AdModule.AdModuleManager")
        .Field("showChestOnGameStart", &AdModuleManager::showChestOnGameStart,
               Labelled(LabelAttribute("开始时显示"), "在游戏开始时自动弹出宝箱面板", "----------宝箱面板设置----------"))
        .Field("showChestOnlyOnce", &AdModuleManager::showChestOnlyOnce,
               Labelled(LabelAttribute("只显示一次"), "勾选后宝箱面板只会显示一次"))
        .Field("showChestHaveCD", &AdModuleManager::showChestHaveCD,
               Labelled(LabelAttribute("设置冷却时间"), "勾选后宝箱面板显示会有冷却时间"))
        .Field("showChestCD", &AdModuleManager::showChestCD, Labelled(LabelAttribute("冷却时间(秒)")))
        .Field("activeByEnableAD", &AdModuleManager::activeByEnableAD,
               Labelled(LabelAttribute("由EnableAD控制"), "勾选后会根据安卓端的EnableAD值判断是否可以弹出宝箱面板"))
        .Field("chestPanel_H", &AdModuleManager::chestPanel_H, Header("----------引用----------"))
        .Field("chestPanel_V", &AdModuleManager::chestPanel_V)
        .Field("debugAdTag", &AdModuleManager::debugAdTag, Header("----------调试----------"))
        .Field("debugScreenOrientation", &AdModuleManager::debugScreenOrientation)
        .Field("chestCDTimer", &AdModuleManager::chestCDTimer)
        .Method("SetEnableAD", &AdModuleManager::SetEnableAD)
        .Method("ShowChestPanel", static_cast<void (AdModuleManager::*)()>(&AdModuleManager::ShowChestPanel))
        .Method("HideChestPanel", &AdModuleManager::HideChestPanel);
}

}  // namespace Munsa::AdModule
