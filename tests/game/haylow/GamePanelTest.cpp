/*
 * Plays nodes on the shipped scene's game panel and checks typing, pictures, choices, both
 * endings, the revive and the switching of panels. Play() shows the panel and hands it a node; the
 * panel then types the text as game time passes and offers either a continue button or two
 * choices, which the tests press by their scene paths. An unset or lost next node ends in success,
 * while a choice that leads nowhere ends the game and offers the chest. The tests find objects by
 * name, so renaming one in the scene breaks them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/ads/ChestPanel.h"
#include "game/haylow/DialogueNode.h"
#include "game/haylow/GamePanel.h"
#include "game/haylow/StartPanel.h"
#include "game/haylow/UISystem.h"
#include "HaylowFixture.h"

using engine::GameObject;
using Haylow::DialogueNode;
using Haylow::GamePanel;

namespace {

constexpr const char* kClick = "Haylow/Sounds/点击";

// The shipped scene, with nodes of the tests' own played on its game panel.
class GamePanelTest : public haylow_test::HaylowTest {
protected:
    void SetUp() override {
        // The base set-up runs before the scene is loaded.
        HaylowTest::SetUp();
        LoadHaylow();
    }

    static std::shared_ptr<DialogueNode> Node(const std::string& dialog, const std::string& picture = "Haylow/Pictures/封面") {
        // The dialog and picture are pasted into the XML unescaped, so they must not contain
        // quotes, "<" or "&".
        return DialogueNode::FromText("<DialogueNode Dialog=\"" + dialog + "\" Background=\"" + picture + "\"/>", "test");
    }
    static std::shared_ptr<DialogueNode> Choice(const std::string& dialog, std::shared_ptr<DialogueNode> left) {
        auto node = Node(dialog);
        // The right choice has no node behind it, which is what makes pressing it end the game.
        node->SelelctButtons = {{"向左", left}, {"向右", nullptr}};
        return node;
    }

    static Haylow::UISystem& Switcher() { return At<Haylow::UISystem>("Canvas/UISystem"); }
    static GamePanel& Game() { return At<GamePanel>("Canvas/Panel-Game"); }
    static GamePanel& Play(std::shared_ptr<DialogueNode> node, bool isFirst = true) {
        // The panel is shown before it gets the node, because hiding it ends the typing.
        GamePanel& game = *Switcher().ShowPanel<GamePanel>();
        game.ShowDialogue(std::move(node), isFirst);
        return game;
    }
    static std::string Typed() { return At<engine::Text>("Canvas/Panel-Game/Empty-Dialog/Text-Dialog").text(); }
    // Takes the parents into account: an object on a hidden panel counts as not active even if its
    // own flag is set.
    static bool Active(const std::string& path) { return At(path).activeInHierarchy(); }
    static bool ChoicesShown() { return Active("Canvas/Panel-Game/Image-Select"); }
    static bool ContinueShown() { return Active("Canvas/Panel-Game/Button-继续"); }
    static std::string Picture() {
        const auto& sprite = At<engine::Image>("Canvas/Panel-Game/Image-Background").sprite();
        return sprite ? sprite->path() : "none";
    }
    static void Press(const std::string& path) { At<engine::Button>(path).Press(); }
};

TEST_F(GamePanelTest, TheTextIsTypedAUnitATenthOfASecondThenClearedForTheChoices) {
    Play(Choice("ab😀c", Node("下一个")));
    EXPECT_EQ(Typed(), "");  // nothing before the task's first frame
    // The clock counts UTF-16 units, and the emoji is two of them. At 0.25 s its first half is
    // due, but half a character is not shown, so the text stays "ab" until 0.35 s. The five units
    // take 0.5 s, the last one's tenth included, and half a second of rest follows: the text still
    // stands at 0.95 s and is gone at 1.05 s.
    const struct {
        double at;
        const char* typed;
    } timeline[] = {{0.05, "a"}, {0.15, "ab"}, {0.25, "ab"}, {0.35, "ab😀"}, {0.45, "ab😀c"}, {0.95, "ab😀c"}};
    double now = 0;
    for (const auto& point : timeline) {
        // The times in the table count from the start, so only the difference to the previous row
        // is run.
        Run(point.at - now, 0.01);
        now = point.at;
        EXPECT_EQ(Typed(), point.typed) << "at " << point.at;
        EXPECT_FALSE(ChoicesShown()) << "at " << point.at;
    }
    Run(0.1, 0.01);
    EXPECT_EQ(Typed(), "");
    ASSERT_TRUE(ChoicesShown());
    EXPECT_FALSE(ContinueShown());
    EXPECT_EQ(At<engine::Text>("Canvas/Panel-Game/Image-Select/Button-左边/Text").text(), "向左");
    EXPECT_EQ(At<engine::Text>("Canvas/Panel-Game/Image-Select/Button-右边/Text").text(), "向右");
}

TEST_F(GamePanelTest, AnEmptyTextOffersItsWayOnOneFramePlusHalfASecondLater) {
    Play(Node(""));
    // The task needs one frame to start; the half second counts from there.
    Frame();
    Run(0.49, 0.01);
    EXPECT_FALSE(ContinueShown());
    Run(0.02, 0.01);
    EXPECT_TRUE(ContinueShown());
    EXPECT_FALSE(ChoicesShown());
}

TEST_F(GamePanelTest, TheFirstNodeShowsItsPictureAtOnceLaterOnesAFrameLater) {
    Play(Node("", "Haylow/Pictures/01-灯塔熄灭"), true);
    EXPECT_EQ(Picture(), "Haylow/Pictures/01-灯塔熄灭");
    // Lets the first node finish, so that just the second one can change the picture.
    Run(1);
    Game().ShowDialogue(Node("", "Haylow/Pictures/02-出发"), false);
    EXPECT_EQ(Picture(), "Haylow/Pictures/01-灯塔熄灭");
    Frame();
    EXPECT_EQ(Picture(), "Haylow/Pictures/02-出发");
}

TEST_F(GamePanelTest, ContinueTypesTheNextNodeAndTheEndOfTheChainShowsTheSuccessPicture) {
    auto last = Node("完");
    auto first = Node("始");
    first->NextDialogue = last;
    Play(first);
    Run(1);
    ASSERT_TRUE(ContinueShown());
    // Taking the list also empties it, so the next call returns only the sound of the press below.
    TakePlayed();
    Press("Canvas/Panel-Game/Button-继续");
    EXPECT_EQ(TakePlayed(), std::vector<std::string>{kClick});
    EXPECT_FALSE(ContinueShown());
    Run(0.05);
    EXPECT_EQ(Typed(), "完");
    Run(1);
    ASSERT_TRUE(ContinueShown());

    engine::LogCapture log;
    Press("Canvas/Panel-Game/Button-继续");
    EXPECT_TRUE(Active("Canvas/Panel-Game/Image-GameSuccess"));
    EXPECT_FALSE(ContinueShown());
    EXPECT_FALSE(ChoicesShown());
    EXPECT_FALSE(Active("Canvas/Panel-Game/Image-GameEnd"));
    // Just one line, at error level, even for the planned end of the tale: the panel logs the same
    // text for an unset next node and for a lost one.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Error);
    EXPECT_EQ(log.Lines()[0].text, "下一对话数据为Null,可能是引用丢失或者是大结局!");

    // The success picture keeps its state when the panel is hidden and shown again.
    Switcher().ShowPanel<Haylow::StartPanel>();
    Switcher().ShowPanel<GamePanel>();
    EXPECT_TRUE(Active("Canvas/Panel-Game/Image-GameSuccess"));
}

TEST_F(GamePanelTest, ANextNodeThatIsLostEndsTheChainWithTheSuccessPictureAndAnError) {
    auto node = Node("始");
    // The second argument is the node that the error names as the origin, here in place of "test".
    node->NextDialogue = Haylow::DialogueNodeRef::ToPath("Haylow/Dialogues/没有这个", "Haylow/Dialogues/最后");
    Play(node);
    Run(1);
    ASSERT_TRUE(ContinueShown());
    const std::size_t errors = engine::CaughtErrors::Count();
    engine::LogCapture log;
    Press("Canvas/Panel-Game/Button-继续");
    EXPECT_TRUE(Active("Canvas/Panel-Game/Image-GameSuccess"));
    EXPECT_FALSE(ContinueShown());
    EXPECT_TRUE(log.Contains("下一对话数据为Null,可能是引用丢失或者是大结局!"));
    // This report sets a lost node apart from a plain ending; the player sees the same picture
    // either way.
    const auto caught = engine::CaughtErrors::Since(errors);
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0].message,
              "dialogue node \"Haylow/Dialogues/最后\" leads to \"Haylow/Dialogues/没有这个\", which names no dialogue node");
}

TEST_F(GamePanelTest, NoNodeIsRefusedAndLeavesThePanelAsItWas) {
    try {
        // Nothing has been played yet, so there is no current node to go on from.
        Game().Continue();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "当前对话数据为Null");
    }
    Play(Node(""));
    Run(1);
    ASSERT_TRUE(ContinueShown());
    try {
        Game().ShowDialogue(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "对话数据为Null");
    }
    // The null is refused before anything changes, so the player can still go on from the node
    // being shown.
    EXPECT_TRUE(ContinueShown());
}

TEST_F(GamePanelTest, TheLeftChoiceLeadsOnTheRightOneEndsTheGameAndOffersTheChestHalfASecondLater) {
    Play(Choice("", Choice("左边的路", Node("更远"))));
    // An empty text needs a frame and half a second, so the choices are up well within one second.
    Run(1);
    Press("Canvas/Panel-Game/Image-Select/Button-左边");
    EXPECT_FALSE(ChoicesShown());
    Run(0.05);
    EXPECT_EQ(Typed(), "左");
    // Four characters take 0.4 s and the rest 0.5 s, so 2 s is ample.
    Run(2);
    ASSERT_TRUE(ChoicesShown());

    Press("Canvas/Panel-Game/Image-Select/Button-右边");
    EXPECT_FALSE(ChoicesShown());
    EXPECT_FALSE(ContinueShown());
    EXPECT_TRUE(Active("Canvas/Panel-Game/Image-GameEnd"));
    // The chest comes half a second after the press: not yet there at 0.45 s, shown at 0.55 s.
    Run(0.45);
    EXPECT_FALSE(Active("AdModuleManager/ChestPanel-H"));
    Run(0.1);
    EXPECT_TRUE(Active("AdModuleManager/ChestPanel-H"));
    EXPECT_FALSE(Active("AdModuleManager/ChestPanel-V"));

    // The chest's reward, registered on the panel's first frame, plays the node again.
    auto& chest = At<Munsa::AdModule::ChestPanel>("AdModuleManager/ChestPanel-H");
    EXPECT_EQ(chest.rewardString, "恭喜你获得一次复活机会");
    // Fills the bar at once in place of forty taps; the reward then runs when the chest opens.
    chest.SetFillAmountTarget();
    Run(1);
    EXPECT_FALSE(Active("Canvas/Panel-Game/Image-GameEnd"));
    // The node played again is the one where the wrong choice was made, not the first of the tale.
    EXPECT_EQ(Typed(), "左边的路");
    Run(1.5);
    EXPECT_TRUE(Active("AdModuleManager/ChestPanel-H/TipRewardPanel"));
    EXPECT_EQ(At<engine::Text>("AdModuleManager/ChestPanel-H/TipRewardPanel/RewardText").text(), "恭喜你获得一次复活机会");
}

TEST_F(GamePanelTest, AReviveWithAdModeOffPlaysTheNodeAgainAtOnce) {
    // With ad mode off the relay answers the request at once, so the game end picture is gone as
    // soon as the press returns, with no dialog and without stopping time.
    MakeRelay(false);
    Play(Choice("再来", Node("")));
    Run(2);
    Press("Canvas/Panel-Game/Image-Select/Button-右边");
    ASSERT_TRUE(Active("Canvas/Panel-Game/Image-GameEnd"));
    m_host->clearCalls();
    Press("Canvas/Panel-Game/Image-GameEnd/Button-复活");
    EXPECT_FALSE(Active("Canvas/Panel-Game/Image-GameEnd"));
    EXPECT_FALSE(At("AdEmpty/CustomCanvas/Panel/RewardDialog").activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    Run(0.05);
    EXPECT_EQ(Typed(), "再");
    // The chest's request went to the relay too: no host call at all with ad mode off.
    EXPECT_TRUE(m_host->calls().empty());
}

TEST_F(GamePanelTest, AReviveWithoutTheRelayIsAnErrorThatNamesIt) {
    try {
        // No relay was made in this test, so the request has no one to go to and the panel throws
        // instead of reviving.
        Game().Revive();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Revive(): no AdEmpty to ask for the rewarded ad");
    }
}

TEST_F(GamePanelTest, ButtonsAreKnownByTheNameTheyHaveWhenClickedAndEveryOneClicks) {
    Play(Node(""));
    Run(1);
    ASSERT_TRUE(ContinueShown());
    GameObject& button = At("Canvas/Panel-Game/Button-继续");
    // The panel looks at the button's name at the moment of the click. Under an unknown name the
    // click sound still plays but nothing else follows, and giving the old name back restores the
    // function.
    button.SetName("Button-别的");
    TakePlayed();
    Press("Canvas/Panel-Game/Button-别的");
    Press("Canvas/Panel-Game/Button-别的");
    EXPECT_EQ(TakePlayed(), (std::vector<std::string>{kClick, kClick}));
    EXPECT_TRUE(button.activeSelf());  // nothing else happened
    EXPECT_FALSE(Active("Canvas/Panel-Game/Image-GameSuccess"));

    button.SetName("Button-继续");
    Press("Canvas/Panel-Game/Button-继续");
    EXPECT_TRUE(Active("Canvas/Panel-Game/Image-GameSuccess"));
}

TEST_F(GamePanelTest, BackShowsTheStartPanelAndEndsTheTyping) {
    Play(Node("很长很长的一句话"));
    Run(0.25);
    Press("Canvas/Panel-Game/Button-返回");
    EXPECT_TRUE(Active("Canvas/Panel-Start"));
    EXPECT_FALSE(Active("Canvas/Panel-Game"));
    // After 0.25 s three of the eight characters are typed. The 2 s below would be enough to
    // finish the text and offer the way on, so an unchanged text shows that the typing ended and
    // does not resume when the panel returns.
    const std::string typed = Typed();
    Switcher().ShowPanel<GamePanel>();
    Run(2);
    EXPECT_EQ(Typed(), typed);
    EXPECT_FALSE(ContinueShown());
}

TEST_F(GamePanelTest, TheStartPanelStartsTheTaleAndLeavesForTheSelectionScene) {
    ASSERT_TRUE(Active("Canvas/Panel-Start"));
    ASSERT_FALSE(Active("Canvas/Panel-Game"));
    Press("Canvas/Panel-Start/Button-StartGame");
    EXPECT_TRUE(Active("Canvas/Panel-Game"));
    EXPECT_FALSE(Active("Canvas/Panel-Start"));
    // The tale's first node is played as a first one, so its picture is up before a frame has run.
    EXPECT_EQ(Picture(), "Haylow/Pictures/01-灯塔熄灭");
    Run(0.05);
    EXPECT_EQ(Typed(), "海");

    Switcher().ShowPanel<Haylow::StartPanel>();
    TakePlayed();
    Press("Canvas/Panel-Start/Button-ExitGame");
    EXPECT_EQ(TakePlayed(), std::vector<std::string>{kClick});
    // The scene change is checked after one more frame, not right after the press.
    Frame();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "00-Start");
}

// A panel class of the test's own, for the switcher's rules.
class OtherPanel : public Haylow::BasePanel {};

TEST_F(GamePanelTest, TheSwitcherShowsTheLastPanelOfTheClassAndLeavesEarlierOnesAlone) {
    GameObject* root = GameObject::Create("Switcher");
    auto* switcher = root->AddComponent<Haylow::UISystem>();
    auto* first = GameObject::Create("First", &root->transform())->AddComponent<Haylow::StartPanel>();
    auto* second = GameObject::Create("Second", &root->transform())->AddComponent<Haylow::StartPanel>();
    auto* other = GameObject::Create("Other", &root->transform())->AddComponent<OtherPanel>();
    // The order of this list decides: ShowPanel() picks the last panel of the class, GetPanel()
    // returns the first. Panels of other classes are hidden, and an earlier one of the same class
    // is left as it is, shown or not.
    switcher->UIPanels = {first, second, other};

    first->gameObject().SetActive(false);
    EXPECT_EQ(switcher->ShowPanel<Haylow::StartPanel>(), second);
    EXPECT_FALSE(first->gameObject().activeSelf());  // not shown
    EXPECT_TRUE(second->gameObject().activeSelf());
    EXPECT_FALSE(other->gameObject().activeSelf());

    first->gameObject().SetActive(true);
    switcher->ShowPanel<Haylow::StartPanel>();
    EXPECT_TRUE(first->gameObject().activeSelf());  // not hidden
    EXPECT_EQ(switcher->GetPanel<Haylow::StartPanel>(), first);
    EXPECT_EQ(switcher->GetPanel<GamePanel>(), nullptr);

    // Nothing of the class: refused before anything is hidden.
    try {
        // The panel is looked up before any other is hidden, so a failed call does not leave the
        // player with an empty screen.
        switcher->ShowPanel<GamePanel>();
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ShowPanel(): UIPanels holds no panel of class Haylow.GamePanel");
    }
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_TRUE(second->gameObject().activeSelf());
}

}  // namespace
