/*
 * Checks a manager that decides whether a chest panel may open, which of two panels fits the
 * screen orientation, and when a delayed show or hide takes effect. A test builds a rig from a
 * string of settings attributes, calls the manager directly, steps frames or seconds, then looks
 * at panel visibility, stored preferences or log lines. The manager registers itself as a single
 * instance, so tests that need a fresh one per case drop the old rig first. Preferences, platform,
 * orientation and host are set outside the rig, so the cases that depend on them set them again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "ChestRig.h"

using engine::Platform;
using engine::PlayerPrefs;
using engine::RuntimePlatform;
using engine::ScreenOrientation;

namespace {

class AdModuleManagerTest : public haylow_test::ChestTest {};

// Each restriction has an on/off setting and a state it consults, and the table varies both. A
// blocking state counts only while its setting is on: EnableAD false refuses under
// activeByEnableAD="true" and is ignored under "false". For the once-only setting a stored 1
// refuses, while a stored 2 does not.
TEST_F(AdModuleManagerTest, TheGateRefusesWhileAnyOfItsSettingsSaysNo) {
    struct Case {
        const char* settings;
        std::function<void(AdModuleManager&)> before;
        bool shown;
    } cases[] = {
        {"", nullptr, true},
        {R"(activeByEnableAD="true")", [](AdModuleManager& m) { m.EnableAD = false; }, false},
        {R"(activeByEnableAD="true")", nullptr, true},
        {R"(activeByEnableAD="false")", [](AdModuleManager& m) { m.EnableAD = false; }, true},
        {R"(showChestOnlyOnce="true")", [](AdModuleManager&) { PlayerPrefs::SetInt("HasBeenShowChestPanel", 1); }, false},
        {R"(showChestOnlyOnce="true")", [](AdModuleManager&) { PlayerPrefs::SetInt("HasBeenShowChestPanel", 2); }, true},
        {R"(showChestOnlyOnce="false")", [](AdModuleManager&) { PlayerPrefs::SetInt("HasBeenShowChestPanel", 1); }, true},
        {R"(showChestHaveCD="true" chestCDTimer="5")", nullptr, false},
        {R"(showChestHaveCD="true" chestCDTimer="0")", nullptr, true},
        {R"(showChestHaveCD="false" chestCDTimer="5")", nullptr, true},
    };
    for (const Case& c : cases) {
        // The preference is stored apart from the rig, so without this wipe a
        // HasBeenShowChestPanel left by one case would still be there for the next.
        PlayerPrefs::DeleteAll();
        AdModuleManager& m = Rig(c.settings);
        // The hook runs once the rig exists but before the show. Cases with nullptr hold an empty
        // std::function, and calling that would throw.
        if (c.before) c.before(m);
        m.ShowChestPanel();
        EXPECT_EQ(Shown(H()), c.shown) << c.settings;
        DropRig();
    }
}

TEST_F(AdModuleManagerTest, OnlyOnceWritesThePreferenceAndRefusesEveryLaterShowInLaterRunsToo) {
    AdModuleManager& m = Rig(R"(showChestOnlyOnce="true")");
    // Setting up the manager must not write the key; only a show that succeeds does.
    EXPECT_FALSE(PlayerPrefs::HasKey("HasBeenShowChestPanel"));
    m.ShowChestPanel();
    ASSERT_TRUE(Shown(H()));
    EXPECT_EQ(PlayerPrefs::GetInt("HasBeenShowChestPanel"), 1);
    // The panel has to be gone before the next shows are tried, otherwise a refused show would
    // look the same as an accepted one.
    m.HideChestPanel("0");
    Frame();
    ASSERT_FALSE(Shown(H()));
    m.ShowChestPanel();
    // The delayed form must be refused as well. Running 1 s goes well past its 0.5 s, so a show
    // that was wrongly accepted would be visible by the check.
    m.ShowChestPanel(0.5f);
    Run(1);
    EXPECT_FALSE(Shown(H()));

    Restart();
    // This manager is new and has shown nothing itself, so its refusal can only come from the
    // preference kept across the restart.
    AdModuleManager& again = Rig(R"(showChestOnlyOnce="true")");
    Frame();
    again.ShowChestPanel();
    EXPECT_FALSE(Shown(H()));
}

TEST_F(AdModuleManagerTest, TheCoolDownRunsOnGameTimeFromEveryShow) {
    AdModuleManager& m = Rig(R"(showChestHaveCD="true" showChestCD="300")");
    m.ShowChestPanel();
    ASSERT_TRUE(Shown(H()));
    EXPECT_FLOAT_EQ(CoolDownLeft(m), 300.0f);
    H().ClosePanel();

    // With the time scale at 0, a run of 400 s, longer than the whole cool-down, must leave all
    // 300 s in place. A count on unscaled time would have run out.
    engine::Time::SetTimeScale(0);
    Run(400, 0.1);
    EXPECT_FLOAT_EQ(CoolDownLeft(m), 300.0f);
    engine::Time::SetTimeScale(1);

    // 299 s leaves about 1 s, so this show is refused. Another 1.2 s makes 300.2 s, just past the
    // end with some slack for rounding in the 0.1 s steps. The second show succeeds only because
    // the refused one did not start the count again.
    Run(299, 0.1);
    m.ShowChestPanel();
    EXPECT_FALSE(Shown(H()));
    Run(1.2, 0.1);
    m.ShowChestPanel();
    EXPECT_TRUE(Shown(H()));
    EXPECT_FLOAT_EQ(CoolDownLeft(m), 300.0f);
}

TEST_F(AdModuleManagerTest, ADelayedShowTestsTheGateOnlyWhenItIsAskedFor) {
    AdModuleManager& m = Rig(R"(activeByEnableAD="true")");
    m.ShowChestPanel(0.5f);
    // The gate closes after the delayed show was accepted, and the panel still comes: absent at
    // 0.45 s, present at 0.55 s.
    m.SetEnableAD("false");
    Run(0.45);
    EXPECT_FALSE(Shown(H()));
    Run(0.1);
    EXPECT_TRUE(Shown(H()));

    H().ClosePanel();
    m.ShowChestPanel(0.5f);  // refused now: nothing comes later, even with the gate open again
    m.SetEnableAD("true");
    Run(1);
    EXPECT_FALSE(Shown(H()));
}

TEST_F(AdModuleManagerTest, UprightPortraitGetsThePortraitPanelEveryOtherOrientationTheLandscapeOne) {
    const ScreenOrientation all[] = {ScreenOrientation::Portrait, ScreenOrientation::PortraitUpsideDown,
                                     ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeRight,
                                     ScreenOrientation::AutoRotation, ScreenOrientation::Unknown};
    for (bool editor : {false, true}) {
        for (ScreenOrientation o : all) {
            AdModuleManager& m = Rig();
            Platform::SetPlatform(editor ? RuntimePlatform::Editor : RuntimePlatform::Desktop);
            // In the editor the stand-in decides, whatever the device says.
            Platform::SetOrientation(editor ? ScreenOrientation::Portrait : o);
            // The source that should be ignored is held at Portrait in each pass. A manager
            // reading the wrong one would pick the portrait panel and fail for the five other
            // orientations.
            m.debugScreenOrientation = editor ? o : ScreenOrientation::Portrait;
            m.ShowChestPanel();
            const bool portrait = o == ScreenOrientation::Portrait;
            EXPECT_EQ(Shown(V()), portrait) << engine::ToString(o) << (editor ? " in the editor" : "");
            EXPECT_EQ(Shown(H()), !portrait) << engine::ToString(o) << (editor ? " in the editor" : "");
            EXPECT_EQ(m.currentChestPanel.get(), portrait ? &V() : &H());
            EXPECT_EQ(m.ScreenOrientation(), o);
            DropRig();
        }
    }
}

TEST_F(AdModuleManagerTest, ARewardGoesToThePanelOfTheOrientationAndReplacesItsOldOne) {
    AdModuleManager& m = Rig();
    int first = 0, second = 0, portrait = 0;
    m.AddChestPanelReward([&] { ++first; }, "一");
    m.AddChestPanelReward([&] { ++second; }, "二");
    EXPECT_EQ(H().rewardString, "二");
    // Invoking the action once raises only the second counter, which shows that a new reward
    // replaces the old callback and is not chained after it.
    H().videoRewardAction.Invoke();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(V().videoRewardAction);
    EXPECT_EQ(V().rewardString, "");

    Platform::SetOrientation(ScreenOrientation::Portrait);
    // Adding a reward chooses the current panel by itself, with no show needed. The text left out
    // here stays empty, and the other panel keeps the reward text it was given earlier.
    m.AddChestPanelReward([&] { ++portrait; });
    EXPECT_TRUE(V().videoRewardAction);
    EXPECT_EQ(V().rewardString, "");
    EXPECT_EQ(H().rewardString, "二");
    EXPECT_EQ(m.currentChestPanel.get(), &V());
}

TEST_F(AdModuleManagerTest, SetEnableADIsTrueForTheWordTrueInAnyLetterCase) {
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {{"true", true},   {"TRUE", true},  {"True", true},   {"tRuE", true}, {"false", false},
                 {"", false},      {"1", false},    {" true", false}, {"yes", false}, {"truth", false}};
    AdModuleManager& m = Rig();
    for (const auto& c : cases) {
        // Starting from the opposite of the expected value makes a call that changes nothing fail.
        // Note that " true" counts as false: the text is not trimmed.
        m.EnableAD = !c.enabled;
        m.SetEnableAD(c.text);
        EXPECT_EQ(m.EnableAD, c.enabled) << '"' << c.text << '"';
    }
}

TEST_F(AdModuleManagerTest, HideChestPanelWaitsTheSecondsItIsGivenAndHidesThePanelCurrentThen) {
    AdModuleManager& m = Rig();
    m.ShowChestPanel();
    m.HideChestPanel("2.5");
    Run(2.45);
    EXPECT_TRUE(Shown(H()));
    Run(0.1);
    EXPECT_FALSE(Shown(H()));

    m.ShowChestPanel();
    // Spaces around the number are accepted. The panel to hide is looked up when the second is
    // over, so the change of current panel below redirects this hide and the panel shown first
    // stays up.
    m.HideChestPanel(" 1 ");
    V().gameObject().SetActive(true);
    Platform::SetOrientation(ScreenOrientation::Portrait);
    m.AddChestPanelReward(nullptr);  // the portrait panel is the current one now
    Run(1.05);
    EXPECT_TRUE(Shown(H()));
    EXPECT_FALSE(Shown(V()));
}

TEST_F(AdModuleManagerTest, HideChestPanelWithNoNumberLogsTheFaultAndHidesAtOnce) {
    AdModuleManager& m = Rig();
    // The whole text must be a finite number: "2,5" and "1.5s" are refused although they begin
    // with one, and so are "inf" and "nan".
    for (const char* text : {"", "abc", "2,5", "1.5s", "inf", "nan"}) {
        m.ShowChestPanel();
        // Capturing starts after the show, so the single line expected below can only come from
        // the hide. No frame runs before the panel is checked, since the fallback hides within the
        // call.
        engine::LogCapture log;
        m.HideChestPanel(text);
        EXPECT_FALSE(Shown(H())) << '"' << text << '"';
        ASSERT_EQ(log.Lines().size(), 1u) << '"' << text << '"';
        EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Exception);
        EXPECT_EQ(log.Lines()[0].text, "HideChestPanel(): \"" + std::string(text) + "\" is no number of seconds");
    }
    // Before any panel was chosen there is nothing to hide, and nothing goes wrong.
    DropRig();
    Rig().HideChestPanel("x");
    EXPECT_FALSE(Shown(H()));
}

TEST_F(AdModuleManagerTest, TheFirstManagerStaysRegisteredALaterOneRemovesItself) {
    AdModuleManager& first = Rig();
    engine::GameObject* other = engine::GameObject::Create("Other");
    auto* second = other->AddComponent<AdModuleManager>();
    EXPECT_EQ(AdModuleManager::Instance(), &first);
    // The second component is destroyed by the end of the frame, so the raw pointer must not be
    // used after that. The Ref turns false instead. Only the component goes; the object carrying
    // it stays.
    const engine::Ref<AdModuleManager> secondRef(second);
    Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(other->isDestroying());
    EXPECT_EQ(other->GetComponent<AdModuleManager>(), nullptr);

    // Once the first is gone the next one takes its place.
    DropRig();
    // Registration happens as the component is added, with no frame in between.
    auto* third = engine::GameObject::Create("Third")->AddComponent<AdModuleManager>();
    EXPECT_EQ(AdModuleManager::Instance(), third);
}

TEST_F(AdModuleManagerTest, WithoutAManagerABareOneIsMadeThatHasNothingToShow) {
    // Asking for the instance creates an object with a manager when none is registered, and asking
    // again returns that same one.
    AdModuleManager* bare = AdModuleManager::Instance();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->gameObject().name(), "AdModuleManager");
    EXPECT_EQ(AdModuleManager::Instance(), bare);
    EXPECT_TRUE(bare->EnableAD);
    try {
        bare->ShowChestPanel();
        // FAIL records a failure and returns from the test without throwing, so the handler below
        // cannot swallow it.
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "AdModuleManager has no landscape panel (chestPanel_H)");
    }
}

TEST_F(AdModuleManagerTest, OnAndroidTheFirstFrameReadsTheHostsAdSwitch) {
    struct Case {
        RuntimePlatform platform;
        bool host;  // false: no host activity, so the read fails
        bool field;
        bool enabled;
        std::vector<std::string> lines;
    } cases[] = {
        {RuntimePlatform::Android, true, false, false, {"获取 EnableAD:False", "EnableAD : False"}},
        {RuntimePlatform::Android, true, true, true, {"获取 EnableAD:True", "EnableAD : True"}},
        {RuntimePlatform::Android, false, false, true, {"no host activity: cannot read EnableAD", "EnableAD : True"}},
        {RuntimePlatform::Desktop, true, false, true, {"EnableAD : True"}},
    };
    // A failed read leaves EnableAD at true and logs the reason. On the desktop the host is not
    // asked, so its false has no effect.
    for (const Case& c : cases) {
        Platform::SetPlatform(c.platform);
        if (c.host) {
            auto host = std::make_unique<engine::RecordingHost>();
            host->SetField("EnableAD", c.field);
            engine::Host::Set(std::move(host));
        } else {
            // Clears the host installed by an earlier case, which would otherwise answer the read.
            engine::Host::Set(nullptr);
        }
        // The capture must begin before the rig is built, because the complete list of lines is
        // compared, in order, up to the end of the first frame.
        engine::LogCapture log;
        AdModuleManager& m = Rig();
        Frame();
        EXPECT_EQ(m.EnableAD, c.enabled);
        std::vector<std::string> lines;
        for (const auto& l : log.Lines()) lines.push_back(l.text);
        EXPECT_EQ(lines, c.lines);
        DropRig();
    }
}

TEST_F(AdModuleManagerTest, ShowingOnGameStartComesThreeSecondsAfterTheFirstFrame) {
    AdModuleManager& m = Rig(R"(showChestOnGameStart="true")");
    (void)m;
    // The wait is counted from this first frame: still hidden after 2.9 s, shown after 3.05 s.
    Frame();
    Run(2.9);
    EXPECT_FALSE(Shown(H()));
    Run(0.15);
    EXPECT_TRUE(Shown(H()));
}

TEST_F(AdModuleManagerTest, TheSettingsCarryTheirHeadersLabelsAndTooltips) {
    const engine::ComponentKind* kind = engine::TypeRegistry::Instance().Find("Munsa.AdModule.AdModuleManager");
    ASSERT_NE(kind, nullptr);
    const struct {
        const char* field;
        const char* header;
        const char* label;
        const char* tooltip;
    } expected[] = {
        {"showChestOnGameStart", "----------宝箱面板设置----------", "开始时显示", "在游戏开始时自动弹出宝箱面板"},
        {"showChestOnlyOnce", "", "只显示一次", "勾选后宝箱面板只会显示一次"},
        {"showChestHaveCD", "", "设置冷却时间", "勾选后宝箱面板显示会有冷却时间"},
        {"showChestCD", "", "冷却时间(秒)", ""},
        {"activeByEnableAD", "", "由EnableAD控制", "勾选后会根据安卓端的EnableAD值判断是否可以弹出宝箱面板"},
        {"chestPanel_H", "----------引用----------", "", ""},
        {"chestPanel_V", "", "", ""},
        {"debugAdTag", "----------调试----------", "", ""},
        {"debugScreenOrientation", "", "", ""},
        {"chestCDTimer", "", "", ""},
    };
    // The table follows the order of the registered fields. This assertion stops the test on a
    // differing count, so the loop cannot index past the end of the table; a field added to the
    // kind needs a row here at the same position.
    ASSERT_EQ(kind->fields.size(), std::size(expected));
    for (std::size_t i = 0; i < kind->fields.size(); ++i) {
        const engine::FieldInfo& f = kind->fields[i];
        EXPECT_EQ(f.name, expected[i].field);
        EXPECT_EQ(f.meta.header, expected[i].header) << f.name;
        EXPECT_EQ(f.meta.label, expected[i].label) << f.name;
        EXPECT_EQ(f.meta.tooltip, expected[i].tooltip) << f.name;
    }
    AdModuleManager& m = Rig();
    // Reads the cool-down through the registered getter on a rig given no settings, which pins its
    // value at 300 s.
    EXPECT_FLOAT_EQ(kind->FindField("showChestCD")->get(m).as<float>(), 300.0f);
}

}  // namespace
