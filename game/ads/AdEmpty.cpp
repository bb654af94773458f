/*
 * Turns a game's request for a reward into an answer and runs the callbacks left for it.
 * ShowRewardPanel stores the callbacks and either opens the prompt, whose Yes button goes on to
 * ADShowReward, or calls ADShowReward directly. That stops game time and either asks the host or,
 * with AdTag off, answers itself; ReceiveRewardFromAndroid handles the answer, runs the callbacks
 * and starts time again. Requests share the single onReward slot of the registered instance, so it
 * has to be filled before ADShowReward runs, and a newer request replaces an older one.
 */
#include "game/ads/AdEmpty.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdvertisingSystem.h"

using engine::GameObject;
using engine::Log;
using engine::Time;
using Vesk::Basic::MyAction;

engine::Ref<AdEmpty> AdEmpty::s_instance;

AdEmpty* AdEmpty::Instance() { return s_instance.get(); }

// The first object to wake becomes the instance and survives scene loads. A later copy, such as
// one in a scene loaded a second time, destroys its whole object and returns before touching
// s_instance, so callbacks stored on the first stay in force.
void AdEmpty::Awake() {
    Log::Info("awake()...");
    AdEmpty* current = s_instance.get();
    if (current && current != this) {
        Log::Info("销毁自身");
        Destroy(&gameObject());
        return;
    }
    Log::Info("赋值自身instance");
    s_instance = this;
    DontDestroyOnLoad(&gameObject());
}

void AdEmpty::Start() {
    Log::SetEnabled(false);
    Init();
}

void AdEmpty::Init() {
    engine::SceneManager::AddSceneLoaded([](engine::Scene&) {});
}

void AdEmpty::SetAdTagToTrue() { AdTag = true; }

// With ad mode on this returns with time still stopped, and ReceiveRewardFromAndroid starts it
// later. With it off the answer is handled inside this call: ADShowReward("Reward") has already
// run onReward and set the time scale back to 1 when it returns.
void AdEmpty::ADShowReward(const std::string& award) {
    Time::SetTimeScale(0);
    if (AdTag) {
        AdvertisingSystem::ADShowReward(award);
        return;
    }
    Log::Info("ADShowReward:" + award);
    ReceiveRewardFromAndroid(award);
}

// The callbacks run first, while time is still stopped, so a time scale they set is overwritten
// afterwards. The value restored is a fixed 1, not the scale in force before the request.
void AdEmpty::ReceiveRewardFromAndroid(const std::string& rewardIndex) {
    try {
        RunAnswerCallbacks(rewardIndex);
    } catch (...) {
        // A failing callback must not leave the game frozen at time scale 0: the answer still
        // gives the time back and ends the request, and the failure then passes on.
        Time::SetTimeScale(1);
        // A second failure is swallowed here so that the rethrow below passes on the first one.
        try {
            RewardVideoEndCallback.Invoke();
        } catch (...) {
        }
        throw;
    }
    // Time restarts before the end callback, so a failure in that callback cannot leave the game
    // stopped.
    Time::SetTimeScale(1);
    RewardVideoEndCallback.Invoke();
}

// Sorts the answer by its text, case-sensitively. Text containing "fail" runs onFail, so
// "Reward_fail" is a failure; exactly "Reward" runs onReward; other text, such as the chest
// panel's "宝箱激励", runs neither, and the caller still restarts time.
void AdEmpty::RunAnswerCallbacks(const std::string& rewardIndex) {
    if (rewardIndex.find("fail") != std::string::npos) {
        if (onFail) onFail.Invoke();
        return;
    }
    if (rewardIndex != "Reward") return;
    AdEmpty* instance = Instance();
    if (!instance || !instance->onReward) return;
    // A copy is invoked, so the running callback is not replaced under itself when it stores a new
    // onReward.
    const MyAction<> reward = instance->onReward;
    try {
        reward.Invoke();
    } catch (...) {
        // Cleared on failure too, so a reward that threw is not run again by the next answer.
        instance->onReward = nullptr;
        throw;
    }
    // Also clears a callback that the reward itself stored.
    instance->onReward = nullptr;
}

// In ad mode a non-empty text opens the prompt and success waits for Btn_Yes; otherwise the reward
// is requested at once. Without an instance success is dropped and only fail is kept.
void AdEmpty::ShowRewardPanel(const std::string& dialog, MyAction<> success, MyAction<> fail) {
    AdEmpty* instance = Instance();
    if (AdTag && !dialog.empty()) {
        if (engine::Text* text = DialogText()) text->SetText(dialog);
        if (GameObject* prompt = RewardDialog()) prompt->SetActive(true);
        if (instance) instance->onReward = std::move(success);
    } else if (instance) {
        // Stored before the request, because with ad mode off the answer arrives inside
        // ADShowReward and would find no callback.
        instance->onReward = std::move(success);
        instance->ADShowReward("Reward");
    }
    onFail = std::move(fail);
}

// Leaves onFail alone, so a failure answer still runs the one stored by an earlier three-argument
// call.
void AdEmpty::ShowRewardPanel(const std::string& dialog) {
    AdEmpty* instance = Instance();
    if (!instance) return;
    instance->onReward = MyAction<>([dialog] { (void)RewardKindOf(dialog); });
    if (!AdTag || dialog.empty()) {
        instance->ADShowReward("Reward");
        return;
    }
    if (engine::Text* text = DialogText()) text->SetText(dialog);
    if (GameObject* prompt = RewardDialog()) prompt->SetActive(true);
}

// Matches by substring, so text around the phrase does not matter: a prompt containing "观看广告解锁地图"
// gives UnlockMap. Empty or unknown text gives None.
AdRewardKind AdEmpty::RewardKindOf(const std::string& dialog) {
    static const std::pair<const char*, AdRewardKind> kinds[] = {
        {"观看广告获取免费的皮纳塔", AdRewardKind::FreePinata}, {"观看广告立刻打开皮纳塔", AdRewardKind::OpenPinataNow},
        {"观看广告增加钻石", AdRewardKind::MoreDiamonds},       {"观看广告解锁皮肤", AdRewardKind::UnlockSkin},
        {"观看广告免费复活", AdRewardKind::FreeRevive},         {"观看广告解锁格子", AdRewardKind::UnlockSlot},
        {"观看广告解锁角色", AdRewardKind::UnlockCharacter},    {"观看广告解锁地图", AdRewardKind::UnlockMap},
    };
    for (const auto& [text, kind] : kinds)
        if (dialog.find(text) != std::string::npos) return kind;
    return AdRewardKind::None;
}

// With ad mode on, quitting is left to the host activity; nothing here closes the program itself.
void AdEmpty::ADShowQuit() {
    if (AdTag)
        AdvertisingSystem::ADShowQuit();
    else
        engine::Platform::Quit();
}

// An ordinary member in spite of its name, since the choice depends on this object's AdTag.
void AdEmpty::ADShowQuit_Static() { ADShowQuit(); }

// Unlike the reward and quit calls, these forwards go to the host whatever AdTag says and leave
// the time scale alone. The _Static twins below take the same route without needing an instance.
void AdEmpty::ADShowKaiPing() { AdvertisingSystem::ADShowKaiPing(); }
void AdEmpty::ADShowBanner() { AdvertisingSystem::ADShowBanner(); }
void AdEmpty::ADShowNative() { AdvertisingSystem::ADShowNative(); }
void AdEmpty::ADShowNative_IntervalTime() { AdvertisingSystem::ADShowNative_IntervalTime(); }
void AdEmpty::ADShowNative_IntervalNumber() { AdvertisingSystem::ADShowNative_IntervalNumber(); }
void AdEmpty::ADShowChaPing() { AdvertisingSystem::ADShowChaPing(); }
void AdEmpty::ADShowMoreExciting() { AdvertisingSystem::ADShowMoreExciting(); }
void AdEmpty::ADShowMobileType() { AdvertisingSystem::ADShowMobileType(); }
void AdEmpty::YinSiZhengCe() { AdvertisingSystem::YinSiZhengCe(); }
void AdEmpty::ADShowKaiPing_Static() { AdvertisingSystem::ADShowKaiPing(); }
void AdEmpty::ADShowBanner_Static() { AdvertisingSystem::ADShowBanner(); }
void AdEmpty::ADShowNative_Static() { AdvertisingSystem::ADShowNative(); }
void AdEmpty::ADShowNative_IntervalTime_Static() { AdvertisingSystem::ADShowNative_IntervalTime(); }
void AdEmpty::ADShowNative_IntervalNumber_Static() { AdvertisingSystem::ADShowNative_IntervalNumber(); }
void AdEmpty::ADShowChaPing_Static() { AdvertisingSystem::ADShowChaPing(); }
void AdEmpty::ADShowMoreExciting_Static() { AdvertisingSystem::ADShowMoreExciting(); }
void AdEmpty::ADShowMobileType_Static() { AdvertisingSystem::ADShowMobileType(); }
void AdEmpty::YinSiZhengCe_Static() { AdvertisingSystem::YinSiZhengCe(); }

void AdEmpty::Btn_EnableShowBanner() { AdvertisingSystem::CallHost("EnableShowBanner", "EnableShowBanner"); }
void AdEmpty::Btn_DisableShowBanner() { AdvertisingSystem::CallHost("DisableShowBanner", "DisableShowBanner"); }
// The host method is DestroyNativeAd; the other name appears only in the log.
void AdEmpty::Btn_CloseNativeAd() { AdvertisingSystem::CallHost("CloseNativeAd", "DestroyNativeAd"); }

void AdEmpty::Btn_Yes() {
    Time::SetTimeScale(0);
    if (GameObject* prompt = RewardDialog()) prompt->SetActive(false);
    if (AdEmpty* instance = Instance()) instance->ADShowReward("Reward");
}

// Declining runs no callback. The stored onReward stays until another request replaces it or a
// "Reward" answer runs it.
void AdEmpty::Btn_No() {
    if (GameObject* prompt = RewardDialog()) prompt->SetActive(false);
}

void AdEmpty::ShowLoopDialog() {
    if (engine::SceneManager::GetActiveScene().buildIndex() == 0) return;
    AdEmpty* instance = Instance();
    if (!instance) return;
    instance->ADShowNative();
    if (GameObject* prompt = instance->LoopDialog()) prompt->SetActive(true);
}

void AdEmpty::Btn_NoLoop() {
    if (GameObject* prompt = LoopDialog()) prompt->SetActive(false);
    if (AdEmpty* instance = Instance()) instance->ADShowChaPing();
}

void AdEmpty::Btn_YesLoop() {
    Time::SetTimeScale(0);
    if (GameObject* prompt = LoopDialog()) prompt->SetActive(false);
    AdEmpty* instance = Instance();
    if (!instance) return;
    // An empty but present callback replaces any older onReward, so accepting this prompt cannot
    // pay out an earlier request.
    instance->onReward = MyAction<>([] {});
    instance->ADShowReward("Reward");
}

// The early return on a filled cache also keeps the buttons from being wired twice, which would
// run a handler twice per click. A prompt that was not found leaves the cache empty and is
// searched for again on the next call.
GameObject* AdEmpty::LookUpDialog(engine::Ref<GameObject>& cache, const char* path, void (AdEmpty::*no)(),
                                  void (AdEmpty::*yes)()) {
    if (cache) return cache.get();
    AdEmpty* instance = Instance();
    if (!instance) return nullptr;
    engine::Transform* found = instance->transform().Find(path);
    cache = found ? &found->gameObject() : nullptr;
    if (!found) return nullptr;
    const engine::Ref<AdEmpty> target(instance);
    auto wire = [&](const char* buttonName, void (AdEmpty::*handler)()) {
        engine::Transform* b = found->Find(buttonName);
        auto* button = b ? b->gameObject().GetComponent<engine::Button>() : nullptr;
        // A missing button is skipped and the prompt is still returned, so it can open without
        // that choice.
        if (!button) return;
        // The listener holds a Ref and tests it on each click, because the button could outlast
        // the component it calls.
        button->onClick().AddListener([target, handler] {
            if (AdEmpty* t = target.get()) (t->*handler)();
        });
    };
    wire("Button_No", no);
    wire("Button_Yes", yes);
    return cache.get();
}

GameObject* AdEmpty::LoopDialog() {
    return LookUpDialog(m_loopDialog, "CustomCanvas/Panel/LoopDialog", &AdEmpty::Btn_NoLoop, &AdEmpty::Btn_YesLoop);
}

GameObject* AdEmpty::RewardDialog() {
    return LookUpDialog(m_rewardDialog, "CustomCanvas/Panel/RewardDialog", &AdEmpty::Btn_No, &AdEmpty::Btn_Yes);
}

// Goes through RewardDialog, so asking for the label also finds the prompt and wires its buttons.
// Null when the prompt, the label or its Text is missing.
engine::Text* AdEmpty::DialogText() {
    GameObject* prompt = RewardDialog();
    engine::Transform* label = prompt ? prompt->transform().Find("Text_Dialog") : nullptr;
    return label ? label->gameObject().GetComponent<engine::Text>() : nullptr;
}

// Prefers the canvas below the instance and falls back to a search by tag. An empty result is not
// kept, so the next call searches again.
GameObject* AdEmpty::m_Canvas() {
    if (m_canvas) return m_canvas.get();
    AdEmpty* instance = Instance();
    engine::Transform* found = instance ? instance->transform().Find("CustomCanvas") : nullptr;
    m_canvas = found ? &found->gameObject() : GameObject::FindWithTag("CustomCanvas");
    return m_canvas.get();
}

void AdEmpty::RegisterKind() {
    auto kind = engine::TypeRegistry::Instance().Register<AdEmpty>("AdEmpty");
    // The strings are the names these members are looked up by, so renaming a C++ member should
    // leave its string as it is. The cast is needed to pick one ShowRewardPanel overload; the
    // three-argument one is not registered.
    kind.Field("AdTag", &AdEmpty::AdTag)
        .Method("Init", &AdEmpty::Init)
        .Method("SetAdTagToTrue", &AdEmpty::SetAdTagToTrue)
        .Method("ADShowReward", &AdEmpty::ADShowReward)
        .Method("ReceiveRewardFromAndroid", &AdEmpty::ReceiveRewardFromAndroid)
        .Method("ShowRewardPanel", static_cast<void (AdEmpty::*)(const std::string&)>(&AdEmpty::ShowRewardPanel))
        .Method("ADShowQuit", &AdEmpty::ADShowQuit)
        .Method("ADShowQuit_Static", &AdEmpty::ADShowQuit_Static)
        .Method("ADShowKaiPing", &AdEmpty::ADShowKaiPing)
        .Method("ADShowBanner", &AdEmpty::ADShowBanner)
        .Method("ADShowNative", &AdEmpty::ADShowNative)
        .Method("ADShowNative_IntervalTime", &AdEmpty::ADShowNative_IntervalTime)
        .Method("ADShowNative_IntervalNumber", &AdEmpty::ADShowNative_IntervalNumber)
        .Method("ADShowChaPing", &AdEmpty::ADShowChaPing)
        .Method("ADShowMoreExciting", &AdEmpty::ADShowMoreExciting)
        .Method("ADShowMobileType", &AdEmpty::ADShowMobileType)
        .Method("YinSiZhengCe", &AdEmpty::YinSiZhengCe)
        .Method("Btn_EnableShowBanner", &AdEmpty::Btn_EnableShowBanner)
        .Method("Btn_DisableShowBanner", &AdEmpty::Btn_DisableShowBanner)
        .Method("Btn_CloseNativeAd", &AdEmpty::Btn_CloseNativeAd)
        .Method("Btn_Yes", &AdEmpty::Btn_Yes)
        .Method("Btn_No", &AdEmpty::Btn_No)
        .Method("Btn_YesLoop", &AdEmpty::Btn_YesLoop)
        .Method("Btn_NoLoop", &AdEmpty::Btn_NoLoop);
}
