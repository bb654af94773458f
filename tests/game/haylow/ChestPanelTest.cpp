/*
 * Checks the chest panel: taps on a button fill a bar, a full bar runs the reward and then shows a
 * tip, and a rewarded ad can fill the bar instead. The tests show the panel through the manager
 * built by Rig(), tap one frame at a time and read the bar, the tip and the reward count. The ad
 * tests add a relay and watch the calls recorded by the host; an ad stops game time until the
 * relay receives an answer. Enabling the panel is its reset: it empties the bar, wires the buttons
 * anew and allows another ad request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "ChestRig.h"

using engine::HostCall;
using engine::Platform;
using engine::RuntimePlatform;

namespace {

class ChestPanelTest : public haylow_test::ChestTest {
protected:
    // The landscape panel shown, with a reward that counts how often it ran.
    ChestPanel& Shown() {
        AdModuleManager& m = Rig();
        m.AddChestPanelReward([this] { ++rewards; }, "恭喜你获得一次复活机会");
        m.ShowChestPanel();
        return H();
    }
    // Frames until the chest opens (its reward runs), at most `seconds`.
    bool RunUntilOpen(double seconds) {
        // Stops at the first reward, so later checks can time what follows from the opening. The
        // count is not reset, so a call after a reward returns true at once.
        for (double t = 0; t < seconds && rewards == 0; t += kFrame) Frame();
        return rewards > 0;
    }
    int rewards = 0;
};

TEST_F(ChestPanelTest, FortyTapsInARowOpenTheChestThirtyNineDoNot) {
    ChestPanel& p = Shown();
    // A tap is worth 0.025 of the bar: 39 taps reach 0.975, short of the 0.99 at which the open
    // chest is checked, and 40 reach 1.
    Tap(p, 39);
    EXPECT_FALSE(RunUntilOpen(3));
    EXPECT_LT(Fill(p), 0.99f);
    EXPECT_FALSE(TipShown(p));

    // Enabling again starts afresh.
    p.ClosePanel();
    p.gameObject().SetActive(true);
    EXPECT_EQ(Fill(p), 0.0f);
    // The reward added in Shown() outlives the closing: it still runs on this second try.
    Tap(p, 40);
    ASSERT_TRUE(RunUntilOpen(1));
    EXPECT_GE(Fill(p), 0.99f);
    EXPECT_FALSE(TipShown(p));
    // The tip follows the reward by about half a second: absent after 0.45 s, there after 0.55 s.
    Run(0.45);
    EXPECT_FALSE(TipShown(p));
    Run(0.1);
    ASSERT_TRUE(TipShown(p));
    EXPECT_EQ(At<engine::Text>("AdModuleManager/ChestPanel-H/TipRewardPanel/RewardText").text(), "恭喜你获得一次复活机会");

    // Open, it stays open: more taps and time grant nothing more, and the bar does not drain.
    Tap(p, 5);
    Run(3);
    EXPECT_EQ(rewards, 1);
    EXPECT_GE(Fill(p), 0.99f);

    p.okButton->Press();
    EXPECT_FALSE(TipShown(p));
    EXPECT_FALSE(p.gameObject().activeSelf());
}

TEST_F(ChestPanelTest, WithoutARewardTextTheTipKeepsItsOwn) {
    AdModuleManager& m = Rig();
    m.ShowChestPanel();
    // Fills the bar without taps. The chest opens even though no reward was added, and the text is
    // the one from the rig's document.
    H().SetFillAmountTarget();
    Run(1.5);
    ASSERT_TRUE(TipShown(H()));
    EXPECT_EQ(At<engine::Text>("AdModuleManager/ChestPanel-H/TipRewardPanel/RewardText").text(), "奖励");
}

TEST_F(ChestPanelTest, TheBarFollowsTheTapsAndDrainsAHundredthASecondOnceTheyStop) {
    ChestPanel& p = Shown();
    Tap(p, 10);
    Run(0.25);
    EXPECT_NEAR(Fill(p), 0.25f, 0.01f);  // still closing in on its target
    Run(5);
    // 5.25 s have passed since the last tap, yet the expected loss is 0.047, or 4.7 s of draining:
    // the drain starts a little after the taps stop.
    EXPECT_NEAR(Fill(p), 0.25f - 0.047f, 0.006f);
    Tap(p, 1);
    EXPECT_GT(Fill(p), 0.2f);
    Run(0.25);
    // A tap adds its 0.025 to the drained value of 0.203, not to the earlier peak of 0.25.
    EXPECT_NEAR(Fill(p), 0.203f + 0.025f, 0.006f);
    EXPECT_EQ(rewards, 0);
}

TEST_F(ChestPanelTest, TheChestShakesFasterAsTheBarFills) {
    // The speed steps up at each quarter, and the boundary belongs to the faster side: 0.249 gives
    // 1, 0.25 gives 1.5. A full bar stays at 2.5.
    const struct {
        float fill, speed;
    } cases[] = {{0, 1}, {0.249f, 1}, {0.25f, 1.5f}, {0.499f, 1.5f}, {0.5f, 2}, {0.749f, 2}, {0.75f, 2.5f}, {1, 2.5f}};
    for (const auto& c : cases) EXPECT_EQ(ChestPanel::ShakeSpeed(c.fill), c.speed) << c.fill;

    ChestPanel& p = Shown();
    EXPECT_EQ(p.chestAnim->speed(), 1.0f);
    // 24 taps aim at 0.6, well inside the third quarter, so neither the lag of the bar nor a
    // little draining changes the speed.
    Tap(p, 24);
    Run(0.5);
    EXPECT_EQ(p.chestAnim->speed(), 2.0f);
}

TEST_F(ChestPanelTest, InAdModeTheRewardedAdIsAskedForOnceAtAQuarterAndItsEndFillsTheBar) {
    Platform::SetPlatform(RuntimePlatform::Android);
    m_host->SetField("EnableAD", true);
    AdEmpty& relay = MakeRelay(true);
    ChestPanel& p = Shown();
    Frame();
    // Drops the calls made while the panel was being shown, so that the list below holds just what
    // the taps cause.
    m_host->clearCalls();
    // Eleven taps aim at 0.275, just past the quarter.
    Tap(p, 11);
    Run(0.5);
    EXPECT_EQ(m_host->calls(), (std::vector<HostCall>{{"ADShowReward", "宝箱激励"}}));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    const float held = Fill(p);
    Run(2);
    EXPECT_EQ(Fill(p), held);  // the ad holds the game still

    // Any answer ends the ad, and its end fills the bar.
    relay.ReceiveRewardFromAndroid("ad failed");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    ASSERT_TRUE(RunUntilOpen(1));
    EXPECT_EQ(m_host->calls().size(), 1u);

    // Once per enabling: the next enabling asks again, with the end handler on the relay once.
    p.ClosePanel();
    p.gameObject().SetActive(true);
    Tap(p, 11);
    Run(0.5);
    EXPECT_EQ(m_host->calls().size(), 2u);
    // Enabling twice must not add the end handler twice, or one answer would be handled two times.
    EXPECT_EQ(relay.RewardVideoEndCallback.TargetCount(), 1u);
}

TEST_F(ChestPanelTest, TheAdIsAskedForOnlyWhereAnAdCanBeShown) {
    struct Case {
        RuntimePlatform platform;
        bool relayAdMode, debugAdTag, enableAD;
        bool asks;
        const char* line;  // logged every step instead, when not empty
    } cases[] = {
        {RuntimePlatform::Android, true, false, true, true, ""},
        {RuntimePlatform::Android, true, false, false, false, "未启用广告 EnableAD:False"},
        {RuntimePlatform::Desktop, true, false, true, false, "未启用广告 EnableAD:True"},
        {RuntimePlatform::Android, false, false, true, false, ""},
        {RuntimePlatform::EditorWindows, false, true, true, true, ""},
        {RuntimePlatform::Editor, false, true, true, false, "未启用广告 EnableAD:True"},
        {RuntimePlatform::EditorWindows, true, false, true, false, ""},
    };
    for (const Case& c : cases) {
        Platform::SetPlatform(c.platform);
        m_host->SetField("EnableAD", c.enableAD);  // what the manager reads on Android
        MakeRelay(c.relayAdMode);
        AdModuleManager& m = Rig();
        m.debugAdTag = c.debugAdTag;
        m.EnableAD = c.enableAD;
        Frame();
        m.ShowChestPanel();
        engine::Log::SetEnabled(true);
        m_host->clearCalls();
        engine::LogCapture log;
        Tap(H(), 11);
        Run(0.3);
        int lines = 0;
        for (const auto& l : log.Lines()) lines += l.text == c.line;
        // A request may be answered without reaching the host, so a bar above 0.5 counts as well:
        // eleven taps alone give 0.275, and the rest can come only from an ad that ended.
        const bool asked = !m_host->calls().empty() || H().progressBar->fillAmount() > 0.5f;
        EXPECT_EQ(asked, c.asks) << engine::ToString(c.platform) << " relay " << c.relayAdMode << " debug " << c.debugAdTag;
        if (*c.line) {
            EXPECT_GT(lines, 1) << c.line;
        }
        // The rows share global state. An ad may have left time stopped, and the rig must go
        // before the relay, because destroying a panel takes its handler off the relay.
        engine::Time::SetTimeScale(1);
        DropRig();
        engine::Object::DestroyImmediate(&AdEmpty::Instance()->gameObject());
    }
}

TEST_F(ChestPanelTest, AGonePanelLeavesTheRelaysEndCallback) {
    Platform::SetPlatform(RuntimePlatform::Android);
    m_host->SetField("EnableAD", true);
    AdEmpty& relay = MakeRelay(true);
    ChestPanel& p = Shown();
    Tap(p, 11);
    Run(0.3);
    ASSERT_EQ(relay.RewardVideoEndCallback.TargetCount(), 1u);
    relay.ReceiveRewardFromAndroid("Reward");
    p.ClosePanel();
    EXPECT_EQ(relay.RewardVideoEndCallback.TargetCount(), 1u);  // closing keeps it
    DropRig();
    EXPECT_EQ(relay.RewardVideoEndCallback.TargetCount(), 0u);
    // An answer that arrives after the panel is gone must find no handler of it left to call.
    relay.ReceiveRewardFromAndroid("Reward");
}

TEST_F(ChestPanelTest, EnablingRewiresTheButtonsToThePanelAlone) {
    AdModuleManager& m = Rig();
    int stray = 0;
    // Added while the panel is still inactive. Enabling clears the button's listeners before
    // adding the panel's own, so this one is lost.
    H().openChestButton->onClick().AddListener([&] { ++stray; });
    m.ShowChestPanel();
    Tap(H(), 2);
    EXPECT_EQ(stray, 0);
    EXPECT_GT(Fill(H()), 0.0f);
}

}  // namespace
