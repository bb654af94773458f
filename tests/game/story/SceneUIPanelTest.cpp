/*
 * Plays small stories through the story panel and checks what is shown, played, remembered and
 * reported while game time is advanced by hand. A test opens a node with SetSceneNodeData(), taken
 * from the stored story with Node() or built on the spot, then presses buttons by their path and
 * moves the clock with Advance(). The panel keeps pointers to nodes, so a node built in a test has
 * to live as long as the panel may use it. AudioEvents(), HostCalls() and CaughtErrors() hand over
 * what was recorded since their last call, so a bare call to one discards earlier records.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/null/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"
#include "game/story/StoryFixture.h"

namespace {

using engine::Time;
using Strings = std::vector<std::string>;

// The nodes the tests move between. Character nodes that a test plays are mostly made in the
// test itself; their choices lead here.
constexpr const char* kStory = R"(
  <SceneNodeList xsi:type="SceneStartNode" Index="0" MainCharacterNumber="-1" MusicPath="Music/开场">
    <SelectCharacterImagePaths>Images/角色-多尔万</SelectCharacterImagePaths>
    <SelectCharacterImagePaths>Images/角色-老板</SelectCharacterImagePaths>
    <SelectCharacterDialogs>D0</SelectCharacterDialogs>
    <SelectCharacterDialogs>D1</SelectCharacterDialogs>
    <SelectCharacterNames>N0</SelectCharacterNames>
    <SelectCharacterNames>N1</SelectCharacterNames>
    <SelectToIndexs>1</SelectToIndexs>
    <SelectToIndexs>2</SelectToIndexs>
    <SelectToMainCharacterNumbers>0</SelectToMainCharacterNumbers>
    <SelectToMainCharacterNumbers>1</SelectToMainCharacterNumbers>
  </SceneNodeList>
  <SceneNodeList xsi:type="SceneTimeNode" Index="1" MainCharacterNumber="0" BackgroundMusicPath="Music/翻页" DialogText="card" ToNextIndex="3" />
  <SceneNodeList xsi:type="SceneCharacterNode" Index="2" MainCharacterNumber="1" BackgroundImagePath="Images/背景-面馆">
    <CharacterNodes CharacterDialog="abc" CharacterBQPath="Images/表情-老板-担心" />
    <CharacterNodes CharacterDialog="" CharacterBQPath="Images/表情-老板-开心" />
    <CharacterNodes CharacterDialog="d" CharacterBQPath="Images/表情-老板-担心" />
    <ButtonNodes BtnText="to 4" BtnMusicPath="Music/按钮" ToIndex1="4" />
    <ButtonNodes BtnText="to 5" ToIndex1="5" />
  </SceneNodeList>
  <SceneNodeList xsi:type="SceneEndNode" Index="3" MainCharacterNumber="0" CharacterImagePath="Images/表情-多尔万-平静" BackgroundImagePath="Images/结局-一家人" MusicPath="Music/结局-好" EndDialog="end 3" />
  <SceneNodeList xsi:type="SceneTimeNode" Index="4" MainCharacterNumber="1" DialogText="four" ToNextIndex="5" />
  <SceneNodeList xsi:type="SceneEndNode" Index="5" MainCharacterNumber="1" MusicPath="Music/结局-坏" EndDialog="end 5" />
  <SceneNodeList Index="6" MainCharacterNumber="1" />
  <SceneNodeList xsi:type="SceneTimeNode" Index="7" MainCharacterNumber="1" DialogText="seven" ToNextIndex="99" />
  <SceneNodeList xsi:type="SceneCharacterNode" Index="12" MainCharacterNumber="1">
    <ButtonNodes BtnText="again" BtnMusicPath="Music/按钮" ToIndex1="12" />
  </SceneNodeList>
)";

const char* const kChoices[] = {"Button-Choice1", "Button-Choice2", "Button-Choice3", "Button-Choice4"};
// Buttons count from 0 here but from 1 in the template, so ChoicePath(0) is Button-Choice1. The
// value k must stay below 4, the length of the table.
std::string ChoicePath(std::size_t k) { return std::string("SceneCharacterNode-Background/Empty-Button/") + kChoices[k]; }
const std::string kLabel = "SceneCharacterNode-Background/Empty-Dialog/Text-Dialog";
const std::string kExpression = "SceneCharacterNode-Background/Empty-Character/Image-CharacterBQ";

// A choice without clip, history condition or random draw, so a press can only lead to toIndex1.
// The arguments after the clip are the history flag and its index, ToIndex1, ToIndex3, then the
// draw flag and its alternative.
ButtonNode Choice(const std::string& text, int toIndex1) { return ButtonNode(text, std::nullopt, false, 0, toIndex1, 0, false, 0); }

class SceneUIPanelTest : public story_test::StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        PutStory(kStory);
        m_panel = &StoryPanel();
    }

    // The captions of the choice buttons shown, in button order.
    static Strings ShownChoices() {
        Strings out;
        for (std::size_t k = 0; k < 4; ++k)
            if (Shown(ChoicePath(k))) out.push_back(TextAt(ChoicePath(k) + "/Text"));
        return out;
    }

    SceneUIPanel& Panel() { return *m_panel; }

    // Not owned: the address of the panel that StoryPanel() returned in SetUp().
    SceneUIPanel* m_panel = nullptr;
};

// --- opening nodes -------------------------------------------------------------------------

TEST_F(SceneUIPanelTest, OpensOnlyAKeyThatIsNotOnScreen) {
    Panel().SetSceneNodeData(nullptr);
    EXPECT_EQ(Panel().CurSceneNode, nullptr);
    EXPECT_EQ(View(), "none");

    Panel().SetSceneNodeData(Node(1, 0));
    EXPECT_EQ(View(), "time");
    EXPECT_EQ(History(Panel()), (Strings{"1,0"}));

    // The same object, and another object with the same key: neither refreshes the view nor
    // grows the history.
    Panel().SetSceneNodeData(Node(1, 0));
    // The key (1, 0) is the one on screen, but the text differs, so a refresh would show up as
    // "another card".
    const SceneTimeNode lookalike(1, 0, std::nullopt, "another card", 3);
    Panel().SetSceneNodeData(&lookalike);
    EXPECT_EQ(TextAt("SceneTimeNode-BackgroundBlack/Text-Dialog"), "card");
    EXPECT_EQ(Panel().CurSceneNode, Node(1, 0));
    EXPECT_EQ(History(Panel()), (Strings{"1,0"}));
}

// The order inside SetSceneNodeData() matters here: the node becomes current and joins the history
// before its kind is examined, so the throw leaves those two ahead of the view.
TEST_F(SceneUIPanelTest, APlainNodeFailsAfterJoiningTheHistoryAndLeavesTheViewAsItWas) {
    Panel().SetSceneNodeData(Node(4, 1));
    try {
        Panel().SetSceneNodeData(Node(6, 1));
        FAIL() << "a plain node was played";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "SetSceneNodeData() is error!");
    }
    EXPECT_EQ(Key(Panel().CurSceneNode), "6,1");
    EXPECT_EQ(History(Panel()), (Strings{"4,1", "6,1"}));
    EXPECT_EQ(View(), "time");
    EXPECT_EQ(TextAt("SceneTimeNode-BackgroundBlack/Text-Dialog"), "four");
}

// --- the start view ------------------------------------------------------------------------

TEST_F(SceneUIPanelTest, StartViewOffersTheSecondCharacterFreeAndTheFirstForAReward) {
    Panel().SetSceneNodeData(Node(0, -1));
    EXPECT_EQ(View(), "start");
    EXPECT_EQ(Playing(0), "Music/开场");
    EXPECT_EQ(SpriteAt("SceneStartNode-BackgroundBlack/Empty-Character1/Image-Character"), "Images/角色-多尔万");
    EXPECT_EQ(SpriteAt("SceneStartNode-BackgroundBlack/Empty-Character2/Image-Character"), "Images/角色-老板");
    EXPECT_EQ(TextAt("SceneStartNode-BackgroundBlack/Empty-Character1/Text-Dialog"), "D0");
    EXPECT_EQ(TextAt("SceneStartNode-BackgroundBlack/Empty-Character2/Text-Dialog"), "D1");
    EXPECT_EQ(TextAt("SceneStartNode-BackgroundBlack/Button1/Text"), "N0");
    EXPECT_EQ(TextAt("SceneStartNode-BackgroundBlack/Button2/Text"), "N1");
    EXPECT_FALSE(Shown("SceneStartNode-BackgroundBlack/Image-Ad"));

    // The paid one: the offer, declined, then taken.
    Press("SceneStartNode-BackgroundBlack/Button1");
    EXPECT_TRUE(Shown("SceneStartNode-BackgroundBlack/Image-Ad"));
    Press("SceneStartNode-BackgroundBlack/Image-Ad/Button-Cancel");
    EXPECT_FALSE(Shown("SceneStartNode-BackgroundBlack/Image-Ad"));
    // Declining only closes the offer; the start node stays current and can be pressed again.
    EXPECT_EQ(Key(Panel().CurSceneNode), "0,-1");

    // With AdTag set, Ok asks the host for a video and the move waits for the reward message. The
    // go-back tests leave AdTag alone, and there Ok takes effect at once.
    m_relay->AdTag = true;
    Press("SceneStartNode-BackgroundBlack/Button1");
    Press("SceneStartNode-BackgroundBlack/Image-Ad/Button-Ok");
    EXPECT_EQ(HostCalls(), (Strings{"ADShowReward"}));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(Key(Panel().CurSceneNode), "0,-1");  // nothing until the video has been watched
    m_relay->ReceiveRewardFromAndroid("Reward");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Key(Panel().CurSceneNode), "1,0");
    EXPECT_EQ(View(), "time");

    // The free one, from a fresh start view, which hides the offer again.
    Panel().SetSceneNodeData(Node(0, -1));
    EXPECT_FALSE(Shown("SceneStartNode-BackgroundBlack/Image-Ad"));
    Press("SceneStartNode-BackgroundBlack/Button2");
    EXPECT_EQ(Key(Panel().CurSceneNode), "2,1");
    EXPECT_EQ(View(), "character");
    EXPECT_TRUE(CaughtErrors().empty());
}

TEST_F(SceneUIPanelTest, AStartNodeWithFewerThanTwoCharactersIsRefusedBeforeTheViewChanges) {
    Panel().SetSceneNodeData(Node(4, 1));
    // Only the dialog list is short, with one entry instead of two, so the message must name that
    // list and its count.
    const SceneStartNode lonely(0, -1, "Music/开场", {"Images/角色-多尔万", "Images/角色-老板"}, {"只有一句"}, {"N0", "N1"},
                                {1, 2}, {0, 1});
    try {
        Panel().SetSceneNodeData(&lonely);
        FAIL() << "a start node with one line of text was shown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "SetSceneNodeData(): the start node (0, -1) has 1 entries in SelectCharacterDialogs, and the "
                     "choice needs 2");
    }
    // Neither the view nor channel 0 has changed, so the lists are checked before anything of the
    // new node is shown or played. Node 4 has no music, which is why the channel is silent.
    EXPECT_EQ(View(), "time");
    EXPECT_EQ(Playing(0), "");
}

// --- the time view -------------------------------------------------------------------------

TEST_F(SceneUIPanelTest, ANarrationCardWaitsForItsNextButton) {
    AudioEvents();
    Panel().SetSceneNodeData(Node(1, 0));
    EXPECT_EQ(AudioEvents(), (Strings{"OneShot Music/翻页"}));
    EXPECT_EQ(TextAt("SceneTimeNode-BackgroundBlack/Text-Dialog"), "card");
    Advance(5);
    EXPECT_EQ(View(), "time");

    Press("SceneTimeNode-BackgroundBlack/Button-Next");
    EXPECT_EQ(HostCalls(), (Strings{"ADShowNative", "ADShowNative"}));  // the card's, then the ending's
    EXPECT_EQ(Key(Panel().CurSceneNode), "3,0");  // in the card's own line
    EXPECT_EQ(View(), "end");
}

// The lookup throws before the panel is touched, so the node, the view and the button stay usable.
// The second round proves this: the same press gives the same single error again.
TEST_F(SceneUIPanelTest, AMoveToAMissingKeyLeavesTheNodeOnScreenAndMayBeRepeated) {
    Panel().SetSceneNodeData(Node(7, 1));
    for (int attempt = 0; attempt < 2; ++attempt) {
        Press("SceneTimeNode-BackgroundBlack/Button-Next");
        EXPECT_EQ(CaughtErrors(), (Strings{"GetSceneNode() is error! index=99||mainCharacterNumber=1"}));
        EXPECT_EQ(Key(Panel().CurSceneNode), "7,1");
        EXPECT_EQ(View(), "time");
    }
}

// --- the end view --------------------------------------------------------------------------

TEST_F(SceneUIPanelTest, AnEndingShowsItselfAndStopsItsMusicAfterOneAndAHalfSecondsOfGameTime) {
    Panel().SetSceneNodeData(Node(3, 0));
    EXPECT_EQ(HostCalls(), (Strings{"ADShowNative"}));
    EXPECT_EQ(View(), "end");
    EXPECT_EQ(TextAt("SceneEndNode-BackgroundBlack/Text-Dialog"), "end 3");
    EXPECT_EQ(SpriteAt("SceneEndNode-BackgroundBlack/Image-Character"), "Images/表情-多尔万-平静");
    EXPECT_EQ(SpriteAt("SceneEndNode-BackgroundBlack/Image-Background"), "Images/结局-一家人");
    EXPECT_EQ(Playing(0), "Music/结局-好");

    // A reward video (time scale 0) holds the count-down.
    Time::SetTimeScale(0);
    // This second passes at time scale 0 and does not count. After it, 1.48 seconds are still
    // short of 1.5, and 0.03 more make 1.51, so the stop falls between the two checks without
    // depending on the exact frame.
    Advance(1.0);
    Time::SetTimeScale(1);
    Advance(1.48);
    EXPECT_EQ(Playing(0), "Music/结局-好");
    Advance(0.03);
    EXPECT_EQ(Playing(0), "");
}

TEST_F(SceneUIPanelTest, ARestartWithinTheEndingsSecondsLosesTheOpeningMusicWhenTheyAreOver) {
    Panel().SetSceneNodeData(Node(3, 0));
    Advance(0.5);
    // Drops the ad call made when the ending opened, so that the next check sees only the one from
    // the restart.
    HostCalls();
    Press("SceneEndNode-BackgroundBlack/Button-RestartGame");
    EXPECT_EQ(HostCalls(), (Strings{"ADShowNative"}));
    EXPECT_EQ(History(Panel()), (Strings{"0,-1"}));
    EXPECT_EQ(View(), "start");
    EXPECT_EQ(Playing(0), "Music/开场");
    // The count-down still runs from the opening of the ending: 0.5 + 0.98 = 1.48 seconds here,
    // and 1.51 after the next step.
    Advance(0.98);
    EXPECT_EQ(Playing(0), "Music/开场");
    Advance(0.03);
    EXPECT_EQ(Playing(0), "");
}

// Leaving for the start panel empties the history but keeps CurSceneNode, so a filled CurSceneNode
// does not imply a filled history.
TEST_F(SceneUIPanelTest, BackToStartFromAnEndingClearsTheHistoryWithoutAnAd) {
    Panel().SetSceneNodeData(Node(1, 0));
    Press("SceneTimeNode-BackgroundBlack/Button-Next");
    HostCalls();
    Press("SceneEndNode-BackgroundBlack/Button-BacktoStart");
    EXPECT_TRUE(HostCalls().empty());
    EXPECT_TRUE(Panel().LinkedList.empty());
    EXPECT_EQ(Key(Panel().CurSceneNode), "3,0");  // kept
    EXPECT_EQ(Vesk::Basic::UISystemStatic::GetTopUIPanel()->m_uiPrefabPath, "UI/Panel-Start");
}

TEST_F(SceneUIPanelTest, AGrantedGoBackReplaysTheNodeBeforeTheMoveThatLedToTheEnding) {
    Panel().SetSceneNodeData(Node(0, -1));
    Press("SceneStartNode-BackgroundBlack/Button2");
    // Node 2 needs 1.9 seconds to type its three lines and pause after each, and its choices
    // cannot be pressed before that.
    Advance(1.9);
    Press(ChoicePath(0));
    Press("SceneTimeNode-BackgroundBlack/Button-Next");
    ASSERT_EQ(History(Panel()), (Strings{"0,-1", "2,1", "4,1", "5,1"}));

    Press("SceneEndNode-BackgroundBlack/Button-WatchAd");
    EXPECT_TRUE(Shown("SceneEndNode-BackgroundBlack/Image-WatchAd"));
    Press("SceneEndNode-BackgroundBlack/Image-WatchAd/Button-Ok");
    EXPECT_FALSE(Shown("SceneEndNode-BackgroundBlack/Image-WatchAd"));
    // Going back takes the ending 5,1 and the node 4,1 before it off the history, then opens 2,1
    // anew. Opening appends, so 2,1 stands there twice.
    EXPECT_EQ(History(Panel()), (Strings{"0,-1", "2,1", "2,1"}));
    EXPECT_EQ(View(), "character");
    EXPECT_EQ(TextAt(kLabel), "");  // from its start
    EXPECT_TRUE(ShownChoices().empty());
    Advance(0.1);
    EXPECT_EQ(TextAt(kLabel), "a");
}

// A go-back needs a node before the last two. With just 1,0 and 3,0 there is none, so Ok closes
// the offer and the ending stays.
TEST_F(SceneUIPanelTest, AGoBackWithTwoNodesOrFewerChangesNothing) {
    Panel().SetSceneNodeData(Node(1, 0));
    Press("SceneTimeNode-BackgroundBlack/Button-Next");
    Press("SceneEndNode-BackgroundBlack/Button-WatchAd");
    Press("SceneEndNode-BackgroundBlack/Image-WatchAd/Button-Cancel");
    EXPECT_FALSE(Shown("SceneEndNode-BackgroundBlack/Image-WatchAd"));
    Press("SceneEndNode-BackgroundBlack/Button-WatchAd");
    Press("SceneEndNode-BackgroundBlack/Image-WatchAd/Button-Ok");
    EXPECT_EQ(History(Panel()), (Strings{"1,0", "3,0"}));
    EXPECT_EQ(Key(Panel().CurSceneNode), "3,0");
    EXPECT_EQ(View(), "end");
}

// --- the character sequence ----------------------------------------------------------------

TEST_F(SceneUIPanelTest, TypesOneCodeUnitPerTenthOfASecondAndPausesHalfASecondAfterEachLine) {
    AudioEvents();
    Panel().SetSceneNodeData(Node(2, 1));
    EXPECT_EQ(View(), "character");
    EXPECT_EQ(SpriteAt("SceneCharacterNode-Background"), "Images/背景-面馆");
    EXPECT_TRUE(Shown("SceneCharacterNode-Background/Empty-Button/Text-LaoBan"));
    EXPECT_FALSE(Shown("SceneCharacterNode-Background/Empty-Button/Text-Dorvan"));
    EXPECT_EQ(Playing(1), "Music/敲键盘");

    // One point on the time line, in seconds since the node was opened, with the label, expression
    // and number of choice buttons expected there.
    struct Moment {
        double at;
        const char* label;
        const char* expression;
        std::size_t choices;
    };
    // Lines "abc", "" and "d": 0.3 + 0.5, then 0 + 0.5, then 0.1 + 0.5 seconds.
    const Moment moments[] = {
        {0.00, "", "Images/表情-老板-担心", 0},  {0.09, "", "Images/表情-老板-担心", 0},
        {0.10, "a", "Images/表情-老板-担心", 0}, {0.29, "ab", "Images/表情-老板-担心", 0},
        {0.30, "abc", "Images/表情-老板-担心", 0}, {0.79, "abc", "Images/表情-老板-担心", 0},
        // The empty line: a new expression, the old text.
        {0.80, "abc", "Images/表情-老板-开心", 0}, {1.29, "abc", "Images/表情-老板-开心", 0},
        {1.30, "abc", "Images/表情-老板-担心", 0}, {1.40, "d", "Images/表情-老板-担心", 0},
        {1.89, "d", "Images/表情-老板-担心", 0},   {1.90, "d", "Images/表情-老板-担心", 2},
    };
    double now = 0;
    for (const Moment& m : moments) {
        // The table holds absolute times and Advance() takes a step, so the difference is passed:
        // from 0.30 to 0.79 it is 0.49.
        Advance(m.at - now);
        now = m.at;
        // A new line changes the expression at once, but the old text stays until its first unit
        // is typed. At 1.30 the label is still "abc", and at 1.40 it is "d".
        EXPECT_EQ(TextAt(kLabel), m.label) << "at " << m.at;
        EXPECT_EQ(SpriteAt(kExpression), m.expression) << "at " << m.at;
        EXPECT_EQ(ShownChoices().size(), m.choices) << "at " << m.at;
    }
    EXPECT_EQ(ShownChoices(), (Strings{"to 4", "to 5"}));
    EXPECT_EQ(Playing(1), "");
    // The typing sound starts again with every line.
    EXPECT_EQ(AudioEvents(), (Strings{"Play Music/敲键盘", "Stop Music/敲键盘", "Play Music/敲键盘", "Stop Music/敲键盘",
                                      "Play Music/敲键盘", "Stop Music/敲键盘"}));
}

// Typing counts UTF-16 units, and the paw takes two. At 0.2 seconds only its first half has been
// added, so the label still reads "a"; the whole sign appears at 0.3.
TEST_F(SceneUIPanelTest, HalfASurrogatePairIsNeverShown) {
    const SceneCharacterNode paw(20, 1, std::nullopt, {CharacterNode("a🐾b", std::nullopt)}, {});
    Panel().SetSceneNodeData(&paw);
    const std::pair<double, const char*> moments[] = {{0.1, "a"}, {0.2, "a"}, {0.3, "a🐾"}, {0.4, "a🐾b"}};
    double now = 0;
    for (const auto& [at, label] : moments) {
        Advance(at - now);
        now = at;
        EXPECT_EQ(TextAt(kLabel), label) << "at " << at;
    }
    // Four units, four waits: the line is over 0.9 seconds after it began.
    Advance(0.49);
    EXPECT_EQ(Playing(1), "Music/敲键盘");
    Advance(0.01);
    EXPECT_EQ(Playing(1), "");
    EXPECT_TRUE(ShownChoices().empty());  // no choices: only the pause overlay leads on
}

TEST_F(SceneUIPanelTest, ANodeWithoutLinesGoesStraightToItsChoices) {
    AudioEvents();
    const SceneCharacterNode quick(21, 1, std::nullopt, {}, {Choice("only", 4)});
    Panel().SetSceneNodeData(&quick);
    // The choices are there without any Advance(), so a node with no lines has neither a typing
    // wait nor a pause.
    EXPECT_EQ(ShownChoices(), (Strings{"only"}));
    EXPECT_EQ(AudioEvents(), Strings{});  // the typing sound is never started
    EXPECT_EQ(SpriteAt("SceneCharacterNode-Background"), "none");
}

TEST_F(SceneUIPanelTest, NameLabelsFollowTheStoryLineAndSharedNodesKeepThem) {
    const auto labels = [] {
        return std::make_pair(Shown("SceneCharacterNode-Background/Empty-Button/Text-Dorvan"),
                              Shown("SceneCharacterNode-Background/Empty-Button/Text-LaoBan"));
    };
    const SceneCharacterNode dorvan(30, 0, std::nullopt, {}, {});
    const SceneCharacterNode shared(31, -1, std::nullopt, {}, {});
    const SceneCharacterNode boss(32, 1, std::nullopt, {}, {});
    Panel().SetSceneNodeData(&dorvan);
    EXPECT_EQ(labels(), std::make_pair(true, false));
    Panel().SetSceneNodeData(&shared);
    EXPECT_EQ(labels(), std::make_pair(true, false));
    Panel().SetSceneNodeData(&boss);
    EXPECT_EQ(labels(), std::make_pair(false, true));
    Panel().SetSceneNodeData(&shared);
    EXPECT_EQ(labels(), std::make_pair(false, true));
}

TEST_F(SceneUIPanelTest, TheHistoryConditionTakesTheChoiceToItsThirdTargetAndOffersNoLaterOne) {
    struct Case {
        const char* name;
        int preIndex;
        // These entries are put into the panel's history by hand, and opening the node then
        // appends the node itself.
        std::vector<SceneNode> history;  // before the node itself
        Strings shown;
        const char* pressedLeadsTo;      // button 1
    };
    const Case cases[] = {
        {"a matching node", 2, {SceneNode(0, -1), SceneNode(2, 1)}, {"A", "B"}, "5,1"},
        {"no matching node", 2, {SceneNode(0, -1), SceneNode(3, 1)}, {"A", "B", "C"}, "4,1"},
        {"the right index in another line", 2, {SceneNode(2, 0)}, {"A", "B", "C"}, "4,1"},
        {"the node's own index", 40, {}, {"A", "B"}, "5,1"},
    };
    for (const Case& c : cases) {
        const SceneCharacterNode node(40, 1, std::nullopt, {},
                                      {Choice("A", 4), ButtonNode("B", std::nullopt, true, c.preIndex, 4, 5), Choice("C", 4)});
        // Keeps the cases apart, and drops the pointer to the node of the previous round, which
        // ended with that round.
        Panel().LinkedList.clear();
        for (const SceneNode& n : c.history) Panel().LinkedList.push_back(&n);
        Panel().SetSceneNodeData(&node);
        EXPECT_EQ(ShownChoices(), c.shown) << c.name;
        // Position 1 is the second button, B, the one that carries the condition. The press also
        // moves to another key, so the next round can open (40, 1) again.
        Press(ChoicePath(1));
        EXPECT_EQ(Key(Panel().CurSceneNode), c.pressedLeadsTo) << c.name;
    }
}

TEST_F(SceneUIPanelTest, TheRandomDrawGivesTheAlternativeFor51To99Only) {
    // A seed whose first draw from 0..99 is `wanted` and whose second is another number, so
    // the generator's next number tells whether the press drew.
    struct Seed {
        std::uint32_t seed;
        int second;
    };
    const auto seedDrawing = [](int wanted) {
        // About one seed in a hundred starts with the wanted number, so the search ends early.
        // Seeds that repeat the number are skipped, as they could not show whether a draw took
        // place.
        for (std::uint32_t seed = 0; seed < 1000000; ++seed) {
            engine::Random::InitState(seed);
            if (engine::Random::Range(0, 99) != wanted) continue;
            const int second = engine::Random::Range(0, 99);
            if (second != wanted) return Seed{seed, second};
        }
        throw std::logic_error("no seed draws " + std::to_string(wanted));
    };
    struct Case {
        const char* name;
        bool exist;
        int alternative;
        int draw;
        const char* leadsTo;
        const char* logged;
        bool draws;
    };
    // The limit lies between 50 and 51: a draw of 50 keeps ToIndex1, and 51 takes the alternative
    // 5. With the alternative -1 or the flag off, no number is drawn, although the generator
    // stands ready to give 51.
    const Case cases[] = {
        {"draw 50", true, 5, 50, "4,1", "概率小于50选择", true},
        {"draw 51", true, 5, 51, "5,1", "概率大于50选择", true},
        {"no alternative", true, -1, 51, "4,1", "概率小于50选择", false},
        {"no draw asked for", false, 5, 51, "4,1", "概率小于50选择", false},
    };
    for (const Case& c : cases) {
        const SceneCharacterNode node(41, 1, std::nullopt, {},
                                      {ButtonNode("roll", std::nullopt, false, 0, 4, 0, c.exist, c.alternative)});
        Panel().SetSceneNodeData(&node);
        const Seed seed = seedDrawing(c.draw);
        // The search has moved the generator on, so it is seeded again here, after the node was
        // opened, and the press gets the first number.
        engine::Random::InitState(seed.seed);
        engine::LogCapture log;
        Press(ChoicePath(0));
        EXPECT_EQ(Key(Panel().CurSceneNode), c.leadsTo) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name;
        // Exactly one of the two messages may appear, so the other one is checked to be absent.
        EXPECT_FALSE(log.Contains(std::string(c.logged) == "概率小于50选择" ? "概率大于50选择" : "概率小于50选择")) << c.name;
        // Whether the press drew: the generator gives the seed's second number, or still its first.
        EXPECT_EQ(engine::Random::Range(0, 99), c.draws ? seed.second : c.draw) << c.name;
    }
}

// A click's clip is played twice, first on channel 0 and then as a one-shot. Node 4 has no sound
// of its own, so these two events come from the click alone.
TEST_F(SceneUIPanelTest, AChoiceSoundsOnChannelZeroAndTheOneShotChannelOrNotAtAll) {
    Panel().SetSceneNodeData(Node(2, 1));
    Advance(1.9);
    AudioEvents();
    Press(ChoicePath(0));
    EXPECT_EQ(AudioEvents(), (Strings{"Play Music/按钮", "OneShot Music/按钮"}));

    Panel().SetSceneNodeData(Node(2, 1));
    Advance(1.9);
    AudioEvents();
    Press(ChoicePath(1));  // no clip
    EXPECT_EQ(AudioEvents(), (Strings{"Play Music/结局-坏"}));  // only the ending's own music
}

TEST_F(SceneUIPanelTest, TheSoundsOfTheNodesOneMoveAwayAreLookedUpBeforeTheirClick) {
    // This list grows and is not emptied by reading, so each check below repeats the earlier paths
    // in the order they were looked up.
    auto prepared = [] {
        return dynamic_cast<const engine::NullAudioDevice&>(engine::AudioDevice::Current()).PreparedPaths();
    };
    // The start panel looked up the opening node's music.
    EXPECT_EQ(prepared(), (Strings{"Music/开场"}));
    Panel().SetSceneNodeData(Node(0, -1));
    // Its card (1, 0) and the character node (2, 1): the card's sound, the typing and the
    // choices' sound; the endings two moves away wait.
    EXPECT_EQ(prepared(), (Strings{"Music/开场", "Music/翻页", "Music/敲键盘", "Music/按钮"}));
    // Node 5 is now one move away and its music joins the list. Node 4 names no clip, and the
    // music of ending 3 stays out because that node belongs to the other story line.
    Panel().SetSceneNodeData(Node(2, 1));
    EXPECT_EQ(prepared(), (Strings{"Music/开场", "Music/翻页", "Music/敲键盘", "Music/按钮", "Music/结局-坏"}));
}

// The press runs in full, with sound and log line, but the target has the key on screen.
// SetSceneNodeData() therefore refuses it, and the history and the choices stay as they are.
TEST_F(SceneUIPanelTest, AChoiceLeadingToTheNodeOnScreenOnlySounds) {
    Panel().SetSceneNodeData(Node(12, 1));
    AudioEvents();
    engine::LogCapture log;
    Press(ChoicePath(0));
    EXPECT_EQ(AudioEvents(), (Strings{"Play Music/按钮", "OneShot Music/按钮"}));
    EXPECT_TRUE(log.Contains("概率小于50选择"));
    EXPECT_EQ(History(Panel()), (Strings{"12,1"}));
    EXPECT_EQ(ShownChoices(), (Strings{"again"}));
}

// The lookup of (6, 1) succeeds and the failure comes from opening the node, so the panel already
// counts it as current while the dialogue is still on view.
TEST_F(SceneUIPanelTest, APlainNodeReachedByAChoiceFailsThereAndTheDialogueStays) {
    const SceneCharacterNode node(42, 1, std::nullopt, {}, {Choice("into nothing", 6)});
    Panel().SetSceneNodeData(&node);
    Press(ChoicePath(0));
    EXPECT_EQ(CaughtErrors(), (Strings{"SetSceneNodeData() is error!"}));
    EXPECT_EQ(Key(Panel().CurSceneNode), "6,1");
    EXPECT_EQ(History(Panel()).back(), "6,1");
    EXPECT_EQ(View(), "character");
}

TEST_F(SceneUIPanelTest, StoryDataThePanelCannotPlayIsNamedInTheError) {
    // More choices than the template has buttons: those that fit are offered.
    const SceneCharacterNode crowded(43, 1, std::nullopt, {},
                                     {Choice("1", 4), Choice("2", 4), Choice("3", 4), Choice("4", 4), Choice("5", 4)});
    Panel().SetSceneNodeData(&crowded);
    // This error does not leave SetSceneNodeData() as the plain node's does. The call returns,
    // four choices are shown, and the message is found among the caught errors.
    EXPECT_EQ(CaughtErrors(),
              (Strings{"SetSceneNodeData(): the character node (43, 1) has 5 choices, but the panel has 4 buttons"}));
    EXPECT_EQ(ShownChoices(), (Strings{"1", "2", "3", "4"}));

    const SceneCharacterNode mute(44, 1, std::nullopt, {CharacterNode("a", std::nullopt), CharacterNode(std::nullopt, std::nullopt)},
                                  {Choice("never", 4)});
    Panel().SetSceneNodeData(&mute);
    Advance(0.6);
    EXPECT_EQ(CaughtErrors(), (Strings{"SetSceneNodeData(): line 1 of the character node (44, 1) has no CharacterDialog"}));
    EXPECT_TRUE(ShownChoices().empty());
}

TEST_F(SceneUIPanelTest, TypingStandsStillWhileTheGameTimeIsHeld) {
    Panel().SetSceneNodeData(Node(2, 1));
    Advance(0.15);
    Time::SetTimeScale(0);
    // The wait for the second letter has run for 0.05 seconds and is held, not restarted: 0.05
    // more after the pause complete it and give "ab".
    Advance(2);
    EXPECT_EQ(TextAt(kLabel), "a");
    Time::SetTimeScale(1);
    Advance(0.05);
    EXPECT_EQ(TextAt(kLabel), "ab");
}

// --- the pause overlay ---------------------------------------------------------------------

TEST_F(SceneUIPanelTest, ThePauseOverlayLeavesALineBeingTypedRunningUnderIt) {
    Panel().SetSceneNodeData(Node(2, 1));
    Advance(0.15);
    Press("Button-Pause");
    EXPECT_EQ(HostCalls(), (Strings{"ADShowNative"}));
    EXPECT_TRUE(Shown("Image-Pause"));
    // The overlay leaves the time scale alone, so typing goes on: 0.25 seconds give "ab" here, and
    // 0.35 give "abc" after it is closed.
    Advance(0.1);
    EXPECT_EQ(TextAt(kLabel), "ab");
    Press("Image-Pause/Button-Cancel");
    EXPECT_FALSE(Shown("Image-Pause"));
    Advance(0.1);
    EXPECT_EQ(TextAt(kLabel), "abc");
}

// Leaving for the start panel ends the sequence: its typing sound stops, and it never writes
// into the hidden view or wires its buttons afterwards.
TEST_F(SceneUIPanelTest, BackToStartThroughThePauseOverlayEndsTheSequence) {
    Panel().SetSceneNodeData(Node(2, 1));
    Advance(0.15);
    Press("Button-Pause");
    Press("Image-Pause/Button-BacktoStart");
    EXPECT_FALSE(Shown("Image-Pause"));
    EXPECT_TRUE(Panel().LinkedList.empty());
    EXPECT_EQ(Key(Panel().CurSceneNode), "2,1");
    EXPECT_EQ(Vesk::Basic::UISystemStatic::GetTopUIPanel()->m_uiPrefabPath, "UI/Panel-Start");
    EXPECT_EQ(Playing(1), "");
    // Drops the stop of the typing sound, so that a sound made after leaving would stand out in
    // the last check.
    AudioEvents();
    // The whole sequence lasts 1.9 seconds, so after three more a surviving one would have typed
    // on and shown its choices.
    Advance(3);
    EXPECT_EQ(TextAt(kLabel), "a");
    EXPECT_TRUE(ShownChoices().empty());
    EXPECT_EQ(AudioEvents(), Strings{});
}

// A node opened while a sequence still types (a reward granted late, say) ends that sequence:
// the label, the builder and the buttons belong to the new node alone.
TEST_F(SceneUIPanelTest, ANodeOpenedWhileASequenceTypesEndsThatSequence) {
    Panel().SetSceneNodeData(Node(2, 1));
    Advance(0.25);
    ASSERT_EQ(TextAt(kLabel), "ab");
    // The new text shares no letter with the lines "abc" and "d" of node 2, so a single one of
    // those letters in the label betrays the old sequence.
    const SceneCharacterNode next(45, 1, std::nullopt, {CharacterNode("xy", std::nullopt)}, {Choice("only", 4)});
    Panel().SetSceneNodeData(&next);
    EXPECT_EQ(TextAt(kLabel), "");
    // The 300 steps of 0.01 make 3 seconds, longer than the rest of the old sequence, and the
    // small step also catches a letter that is shown only briefly. The new node needs 0.2 + 0.5 =
    // 0.7 seconds, so its text and choice are complete at the end.
    for (int step = 0; step < 300; ++step) {
        Advance(0.01);
        const std::string label = TextAt(kLabel);
        ASSERT_EQ(label.find_first_of("abcd"), std::string::npos) << label << " at step " << step;
    }
    EXPECT_EQ(TextAt(kLabel), "xy");
    EXPECT_EQ(ShownChoices(), (Strings{"only"}));
}

}  // namespace
