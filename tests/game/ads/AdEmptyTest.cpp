/*
 * Checks how AdEmpty turns advert requests into host calls and the host's answers into callbacks.
 * SetUp installs a RecordingHost, so a test reads the requests back with TakeCalls and plays the
 * platform's part by calling ReceiveRewardFromAndroid. The game's time scale links the two halves:
 * it drops to 0 when a reward advert is requested and returns to 1 with the answer. Relay builds
 * the prompt layout and runs one frame, which must pass before the relay is used and which also
 * switches the log off.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RecordingHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdEmpty.h"
#include "game/ads/AdvertisingSystem.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::HostCall;
using engine::Time;

// Reaches the relay's private loop prompt, which no game code shows.
struct AdEmptyTestAccess {
    static void ShowLoopDialog(AdEmpty& a) { a.ShowLoopDialog(); }
};

namespace {

GameObject* Child(GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name, &parent->transform());
    engine::RectTransform::Require(*go);
    return go;
}

// The relay with its prompt layout, built the way its template lays it out.
GameObject* MakeRelay(bool adMode) {
    GameObject* root = GameObject::Create("AdEmpty");
    GameObject* canvas = Child(root, "CustomCanvas");
    GameObject* panel = Child(canvas, "Panel");
    for (const char* name : {"LoopDialog", "RewardDialog"}) {
        GameObject* prompt = Child(panel, name);
        Child(prompt, "Button_No")->AddComponent<engine::Button>();
        Child(prompt, "Button_Yes")->AddComponent<engine::Button>();
        // Only the reward prompt shows a text handed in by the caller, so only it gets a Text.
        if (std::string(name) == "RewardDialog") Child(prompt, "Text_Dialog")->AddComponent<engine::Text>();
        // Both prompts start hidden, so one found active later was opened by the relay.
        prompt->SetActive(false);
    }
    // Added last, when the layout is complete, because the relay's awake step runs inside
    // AddComponent. AdTag is therefore set after that step but before the first frame.
    root->AddComponent<AdEmpty>()->AdTag = adMode;
    return root;
}

class AdEmptyTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto host = std::make_unique<engine::RecordingHost>();
        // The pointer is taken before the move, since Host owns the recorder from then on. It must
        // not be used once another host, or none, has been set.
        m_host = host.get();
        engine::Host::Set(std::move(host));
        engine::Platform::ResetToDefaults();
    }
    void TearDown() override {
        engine::Host::Set(nullptr);
        EngineTest::TearDown();
    }
    AdEmpty& Relay(bool adMode) {
        MakeRelay(adMode);
        Frame();  // its first frame: log off, Init
        return *AdEmpty::Instance();
    }
    // Returns the calls made since the last take and forgets them, so consecutive checks do not
    // see each other's calls. Some tests call it only to drop calls they have no interest in.
    std::vector<HostCall> TakeCalls() {
        auto calls = m_host->calls();
        m_host->clearCalls();
        return calls;
    }
    // Any name other than "LoopDialog" selects the reward prompt. The button must exist under that
    // prompt, as neither lookup is checked.
    static engine::Button& PromptButton(AdEmpty& a, const char* prompt, const char* button) {
        GameObject* dialog = std::string(prompt) == "LoopDialog" ? a.LoopDialog() : a.RewardDialog();
        return *dialog->transform().Find(button)->gameObject().GetComponent<engine::Button>();
    }

    engine::RecordingHost* m_host = nullptr;
    // These add up over a whole test unless it resets them.
    int successes = 0, failures = 0, ends = 0;
    Vesk::Basic::MyAction<> success{[this] { ++successes; }};
    Vesk::Basic::MyAction<> failure{[this] { ++failures; }};
};

// With ad mode off, success runs inside ShowRewardPanel itself: no prompt opens, time keeps
// running and the host is not called.
TEST_F(AdEmptyTest, WithAdModeOffTheRewardIsGrantedAtOnceWithoutPrompt) {
    AdEmpty& a = Relay(false);
    a.ShowRewardPanel("观看视频复活", success, failure);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(a.RewardDialog()->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(AdEmptyTest, ARewardAnswerRunsSuccessOnceAndEveryAnswerRestoresTime) {
    AdEmpty& a = Relay(true);
    a.RewardVideoEndCallback += Vesk::Basic::MyAction<>([this] { ++ends; });
    // An empty text skips the prompt, so the advert is requested at once and time stops. The
    // reward itself waits for the answer.
    a.ShowRewardPanel("", success);
    EXPECT_EQ(TakeCalls(), (std::vector<HostCall>{{"ADShowReward", "Reward"}}));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(a.RewardDialog()->activeSelf());
    EXPECT_EQ(successes, 0);

    a.ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    // Time is stopped by hand to show that a second answer restores it as well. Success was used
    // up by the first answer and stays at 1, while the end callback runs again and reaches 2.
    Time::SetTimeScale(0);
    a.ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(ends, 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// Matching is case-sensitive, and "fail" may stand anywhere in the answer: "video failed to load"
// counts as a failure, "Fail" does not. An answer that matches nothing runs neither callback but
// still restores time.
TEST_F(AdEmptyTest, AnswersRunTheCallbackTheirTextNames) {
    struct Case {
        const char* answer;
        int successes, failures;
    } cases[] = {
        {"Reward", 1, 0}, {"video failed to load", 0, 1}, {"fail", 0, 1}, {"reward", 0, 0}, {"REWARD", 0, 0}, {"Fail", 0, 0},
    };
    AdEmpty& a = Relay(true);
    for (const Case& c : cases) {
        successes = failures = 0;
        a.ShowRewardPanel("", success, failure);
        a.ReceiveRewardFromAndroid(c.answer);
        EXPECT_EQ(successes, c.successes) << c.answer;
        EXPECT_EQ(failures, c.failures) << c.answer;
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << c.answer;
        // A failing or unknown answer leaves the success stored, so it is cleared here to keep one
        // case from reaching into the next.
        a.onReward = nullptr;
    }
}

// The failure callback is not used up by running, so two failures count 2, and the success kept
// through both is still paid by a later "Reward".
TEST_F(AdEmptyTest, AFailureKeepsTheSuccessStoredAndRunsFailAgainLater) {
    AdEmpty& a = Relay(true);
    a.ShowRewardPanel("", success, failure);
    a.ReceiveRewardFromAndroid("ad failed");
    a.ReceiveRewardFromAndroid("failed again");
    EXPECT_EQ(failures, 2);
    a.ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(successes, 1);
}

TEST_F(AdEmptyTest, ThePromptWaitsForYesAndNoKeepsTheSuccessStored) {
    AdEmpty& a = Relay(true);
    a.ShowRewardPanel("观看视频复活", success, failure);
    EXPECT_TRUE(a.RewardDialog()->activeSelf());
    EXPECT_EQ(a.DialogText()->text(), "观看视频复活");
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    // Declining sends nothing to the host and leaves time alone, but it does not discard the
    // stored success.
    PromptButton(a, "RewardDialog", "Button_No").Press();
    EXPECT_FALSE(a.RewardDialog()->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(TakeCalls().empty());

    // A later request that stores nothing of its own still pays out the stored success.
    a.ADShowReward("Reward");
    a.ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(successes, 1);
    // Drops the ADShowReward call made just above, so the check after Yes sees only the new
    // request.
    TakeCalls();

    a.ShowRewardPanel("观看视频复活", success, failure);
    // Yes does what an empty text does directly: it stops time and sends the request, after hiding
    // the prompt.
    PromptButton(a, "RewardDialog", "Button_Yes").Press();
    EXPECT_FALSE(a.RewardDialog()->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(TakeCalls(), (std::vector<HostCall>{{"ADShowReward", "Reward"}}));
}

TEST_F(AdEmptyTest, AFailingCallbackStillGivesTheTimeBack) {
    AdEmpty& a = Relay(true);
    a.RewardVideoEndCallback += Vesk::Basic::MyAction<>([this] { ++ends; });
    a.ShowRewardPanel("", Vesk::Basic::MyAction<>([] { throw std::runtime_error("grant broke"); }));
    // The exception reaches whoever delivered the answer, yet time is restored and the end
    // callback has run.
    EXPECT_THROW(a.ReceiveRewardFromAndroid("Reward"), std::runtime_error);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(ends, 1);
    // The success is cleared even though it threw, so a later answer cannot run the same grant
    // again.
    EXPECT_FALSE(a.onReward);
}

TEST_F(AdEmptyTest, TheLoopPromptShowsOnlyOutsideTheFirstScene) {
    // The prompt depends on the active scene's place in this list: index 0 suppresses it, index 1
    // allows it.
    engine::SceneManager::SetBuildList({{"First", {}, 1}, {"Second", {}, 1}});
    AdEmpty& a = Relay(true);
    engine::SceneManager::LoadScene(0);
    Frame();
    AdEmptyTestAccess::ShowLoopDialog(a);
    EXPECT_FALSE(a.LoopDialog()->activeSelf());
    EXPECT_TRUE(TakeCalls().empty());

    engine::SceneManager::LoadScene(1);
    Frame();
    // An ASSERT, because `a` would refer to a destroyed object if the load had not kept the relay.
    ASSERT_EQ(AdEmpty::Instance(), &a);  // persistent across the load
    AdEmptyTestAccess::ShowLoopDialog(a);
    EXPECT_TRUE(a.LoopDialog()->activeSelf());
    // Opening the prompt already asks the host for an advert; nullopt means the call carries no
    // argument.
    EXPECT_EQ(TakeCalls(), (std::vector<HostCall>{{"ADShowNative", std::nullopt}}));

    PromptButton(a, "LoopDialog", "Button_No").Press();
    EXPECT_FALSE(a.LoopDialog()->activeSelf());
    // Here No is not silent as in the reward prompt: it requests a different advert, while Yes
    // leads to the reward request.
    EXPECT_EQ(TakeCalls(), (std::vector<HostCall>{{"ADShowChaPing", std::nullopt}}));

    AdEmptyTestAccess::ShowLoopDialog(a);
    TakeCalls();
    PromptButton(a, "LoopDialog", "Button_Yes").Press();
    EXPECT_FALSE(a.LoopDialog()->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(TakeCalls(), (std::vector<HostCall>{{"ADShowReward", "Reward"}}));
}

TEST_F(AdEmptyTest, ASecondRelayDestroysItselfAndTheFirstFrameSwitchesTheLogOff) {
    engine::LogCapture log;
    // MakeRelay is used without Relay's frame, as that frame would switch the log off and finish
    // the second relay before either could be observed. A Ref turns false once its object is
    // destroyed, so it can be tested after the frame.
    engine::Ref<GameObject> first(MakeRelay(true));
    engine::Ref<GameObject> second(MakeRelay(false));
    EXPECT_EQ(AdEmpty::Instance(), first->GetComponent<AdEmpty>());
    std::vector<std::string> lines;
    for (const auto& l : log.Lines()) lines.push_back(l.text);
    // Two lines come from each relay: the first takes the instance, the second finds it taken and
    // destroys itself.
    EXPECT_EQ(lines, (std::vector<std::string>{"awake()...", "赋值自身instance", "awake()...", "销毁自身"}));
    Frame();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(engine::Log::Enabled());
}

TEST_F(AdEmptyTest, OutboundCallsLogTheirLineAndCallTheirHostMethod) {
    struct Case {
        // Plain function pointers are enough because the targets are static; the lambda captures
        // nothing and so converts to one.
        void (*call)();
        const char* logLine;  // "" for none
        HostCall host;
    } cases[] = {
        {&AdEmpty::ADShowKaiPing_Static, "ADShowKaiPing", {"ADShowKaiPing", std::nullopt}},
        {&AdEmpty::ADShowBanner_Static, "ADShowBanner", {"ADShowBanner", std::nullopt}},
        {&AdEmpty::ADShowNative_Static, "ADShowNative", {"ADShowNative", std::nullopt}},
        {&AdEmpty::ADShowNative_IntervalTime_Static, "ADShowNative_IntervalTime", {"ADShowNative_IntervalTime", std::nullopt}},
        {&AdEmpty::ADShowNative_IntervalNumber_Static, "ADShowNative_IntervalNumber", {"ADShowNative_IntervalNumber", std::nullopt}},
        {&AdEmpty::ADShowChaPing_Static, "ADShowChaPing", {"ADShowChaPing", std::nullopt}},
        {&AdEmpty::ADShowMoreExciting_Static, "ADShowMoreExciting", {"MoreExciting", std::nullopt}},
        {&AdEmpty::ADShowMobileType_Static, "ADShowMobileType", {"ADShowMobileType", std::nullopt}},
        {&AdEmpty::YinSiZhengCe_Static, "YinSiZhengCe", {"YinSiZhengCe", std::nullopt}},
        {&AdvertisingSystem::ADShowQuit, "", {"ADShowQuit", std::nullopt}},
        {[] { AdvertisingSystem::ADShowReward("宝箱激励"); }, "ADShowReward:宝箱激励", {"ADShowReward", "宝箱激励"}},
    };
    // No relay is made here: the static calls work without one, and a relay's first frame would
    // switch off the log this test reads.
    for (const Case& c : cases) {
        engine::LogCapture log;
        c.call();
        EXPECT_EQ(TakeCalls(), (std::vector<HostCall>{c.host})) << c.host.method;
        if (*c.logLine) {
            ASSERT_EQ(log.Lines().size(), 1u) << c.host.method;
            EXPECT_EQ(log.Lines()[0].text, c.logLine);
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.host.method;
        }
    }
}

TEST_F(AdEmptyTest, TheButtonCallsOfTheHostAreLoggedUnderTheirOwnNames) {
    AdEmpty& a = Relay(true);
    // The first frame inside Relay switched the log off, so it has to come back on before the
    // lines can be captured.
    engine::Log::SetEnabled(true);
    engine::LogCapture log;
    a.Btn_EnableShowBanner();
    a.Btn_DisableShowBanner();
    a.Btn_CloseNativeAd();
    // Log name and host name can differ: closing the native advert is logged as "CloseNativeAd"
    // but sent as "DestroyNativeAd".
    EXPECT_EQ(TakeCalls(), (std::vector<HostCall>{{"EnableShowBanner", std::nullopt},
                                                  {"DisableShowBanner", std::nullopt},
                                                  {"DestroyNativeAd", std::nullopt}}));
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[2].text, "CloseNativeAd");
}

TEST_F(AdEmptyTest, WithNoHostEveryCallIsDroppedWithoutAnError) {
    // The host is removed before the relay is built, so the relay's first frame runs without one
    // too.
    engine::Host::Set(nullptr);
    AdEmpty& a = Relay(true);
    EXPECT_NO_THROW({
        a.ADShowKaiPing();
        a.ADShowNative();
        a.ADShowReward("Reward");
        a.Btn_CloseNativeAd();
        AdvertisingSystem::ADShowQuit();
        a.ADShowQuit();
    });
    // Errors that the engine catches itself would not show in EXPECT_NO_THROW, so their count is
    // checked separately.
    EXPECT_EQ(engine::CaughtErrors::Count(), 0u);
    EXPECT_FALSE(engine::Platform::quitRequested());
    // With ad mode off, quitting quits.
    a.AdTag = false;
    // A static call ignores the object it is written on; the relay's AdTag still decides, and with
    // it off the platform is asked to quit instead of the host.
    a.ADShowQuit_Static();
    EXPECT_TRUE(engine::Platform::quitRequested());
}

TEST(AdRewardKinds, ThePromptTextNamesTheFirstKindItContains) {
    EXPECT_EQ(AdEmpty::RewardKindOf("观看广告免费复活"), AdRewardKind::FreeRevive);
    // "First" means the order in which the kinds are tried, not the position in the text: the map
    // phrase stands earlier here, yet the diamonds win.
    EXPECT_EQ(AdEmpty::RewardKindOf("快来：观看广告解锁地图或观看广告增加钻石"), AdRewardKind::MoreDiamonds);
    EXPECT_EQ(AdEmpty::RewardKindOf("观看视频复活"), AdRewardKind::None);
}

}  // namespace
