/*
 * Runs the story checker over small stories built in memory and compares the formatted problems
 * with the expected ones, wording and order included. Check is the common path: it reads the text
 * into a document, hands that with an asset store and a button count to the checker, and turns
 * each problem into a string. A table of stories feeds one parameterized test, which uses the
 * default store. A separate test passes a store without the typing sound. The expected line
 * numbers rest on the layout Story writes, so adding or moving a node within a case shifts the
 * numbers after it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/storytools/StoryChecker.h"
#include "game/storytools/StoryDocument.h"
#include "tests/game/storytools/StoryText.h"

using namespace storytools_test;

namespace {

// Handed to the checker in place of a count taken from a real panel. The case with five choices
// depends on it: choice 5 is past the limit, so ending (3, 1), which no other choice leads to, is
// reported as unreached too. Changing the value also changes the expected message, which spells
// out "4 choice buttons".
constexpr std::size_t kButtons = 4;

// The store of these tests: two images, a clip and the typing sound.
class KnownAssets : public StoryAssets {
public:
    // The default holds both the music the story helpers name and the typing sound, so a dialogue
    // adds no clip problem of its own unless a test passes a smaller set.
    explicit KnownAssets(std::set<std::string> clips = {"Music/m", "Music/敲键盘"}) : m_clips(std::move(clips)) {}
    // An empty string means the sprite is fine. Any other text is the end of a sentence: the
    // checker puts the attribute and the quoted path before it, as in BackgroundImagePath
    // "Images/zz" is not in the test store.
    std::string SpriteFault(const std::string& path) const override {
        return path == "Images/a" || path == "Images/b" ? "" : "is not in the test store";
    }
    // Follows the same convention as SpriteFault, but looks in the set given at construction, so a
    // test can take a clip away.
    std::string ClipFault(const std::string& path) const override {
        return m_clips.count(path) ? "" : "is not in the test store";
    }

private:
    std::set<std::string> m_clips;
};

// The default store is a temporary that lives until the full expression calling Check ends, which
// is long enough because the result is made of strings and keeps no reference to the store, the
// document or the checker.
std::vector<std::string> Check(const std::string& text, const StoryAssets& assets = KnownAssets()) {
    // The document is a named local declared before the checker, so it outlives the checker that
    // is built on it.
    const StoryDocument document = StoryDocument::FromText(text, "story.xml");
    const StoryChecker checker(document, assets, kButtons);
    std::vector<std::string> out;
    // The name given here becomes the prefix of each message, so the expected texts start with
    // "story.xml:" and the line.
    for (const StoryProblem& p : checker.problems()) out.push_back(p.Format("story.xml"));
    return out;
}

// One story and the problems expected of it. An empty problems list means that the checker must
// find nothing, which makes the case a guard against false reports.
struct Case {
    // Also becomes the test's name once its other characters are replaced, so two cases must
    // differ in their letters, not just in digits or punctuation.
    const char* name;
    std::vector<std::string> nodes;  // node n on line n + 3
    // Complete messages in the order the checker gives them. A missing, extra or reordered one
    // fails the case.
    std::vector<std::string> problems;
};

// Asks whether node 2 was played earlier; if so the choice leads to 5, else to its ToIndex1. Where
// node 1 offers both 2 and 3, the route 1, 2, 3 has node 2 in its history and goes on to ending 5,
// while the route 1, 3 goes to ending 4, so both endings are reached. It must stay above kCases,
// which copies it during static initialization in order of declaration.
const std::string kCondition = "ExistPreIndex=\"true\" PreIndex=\"2\" ToIndex3=\"5\"";

const Case kCases[] = {
    {"a story that plays through",
     {Start(1, 1), End(1, 0), Card(1, 1, 2), Dialogue(2, 1, {Choice("走", 3), "<ButtonNodes BtnText=\"留\" ToIndex1=\"3\" />"}),
      End(3, 1)},
     {}},
    {"a key taken twice",
     {Start(1, 1), End(1, 0), Card(1, 1, 2), End(2, 1), End(2, 1)},
     {"story.xml:7: node (2, 1): the node at line 6 has the same key and is the one the game finds, so this one "
      "can never be reached"}},
    {"a card's next node missing",
     {Start(1, 1), End(1, 0), Card(1, 1, 5)},
     {"story.xml:5: node (1, 1): ToNextIndex 5 names no node in story line 1"}},
    {"a target is looked up in the story line of its node",
     {Start(1, 1), End(1, 0), Card(1, 1, 2), End(2, 0)},
     {"story.xml:5: node (1, 1): ToNextIndex 2 names no node in story line 1",
      "story.xml:6: node (2, 0): no path from the opening node (0, -1) reaches this ending"}},
    {"every target a choice can take",
     {Start(1, 1), End(1, 0),
      Dialogue(1, 1,
               {Choice("走", 7), Choice("跑", 2, "ExistIndex2Random=\"true\" ToIndex1Random=\"8\""),
                Choice("等", 2, "ExistPreIndex=\"true\" PreIndex=\"6\" ToIndex3=\"9\"")}),
      End(2, 1)},
     {"story.xml:5: node (1, 1): choice 1 \"走\": ToIndex1 7 names no node in story line 1",
      "story.xml:5: node (1, 1): choice 2 \"跑\": ToIndex1Random 8 names no node in story line 1",
      "story.xml:5: node (1, 1): choice 3 \"等\": ToIndex3 9 names no node in story line 1"}},
    {"targets a choice never takes are not asked for",
     {Start(1, 1), End(1, 0),
      Dialogue(1, 1,
               {Choice("甲", 2, "ExistIndex2Random=\"false\" ToIndex1Random=\"8\" ToIndex3=\"9\""),
                Choice("乙", 2, "ExistIndex2Random=\"true\" ToIndex1Random=\"-1\"")}),
      End(2, 1)},
     {}},
    {"a character the start node offers leads nowhere",
     {Start(1, 3), End(1, 0)},
     {"story.xml:3: node (0, -1): SelectToIndexs entry 1 leads to (3, 1), which no node has"}},
    {"nodes and endings nothing leads to",
     {Start(1, 1), End(1, 0), End(1, 1), Card(5, 1, 1), End(6, 1)},
     {"story.xml:6: node (5, 1): no path from the opening node (0, -1) reaches this node",
      "story.xml:7: node (6, 1): no path from the opening node (0, -1) reaches this ending"}},
    // One mistyped target: its own line, and one line for the part of the story it cuts off.
    {"a bad target cuts a part off",
     {Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("走", 7), Choice("留", 5)}), Card(2, 1, 3), Card(3, 1, 4),
      Dialogue(4, 1, {Choice("回", 3), Choice("停", 6)}), End(5, 1), End(6, 1)},
     {"story.xml:5: node (1, 1): choice 1 \"走\": ToIndex1 7 names no node in story line 1",
      "story.xml:6: node (2, 1): no path from the opening node (0, -1) reaches this node, nor the 3 nodes behind it: "
      "(3, 1) at line 7, (4, 1) at line 8, (6, 1) at line 10"}},
    {"an unreached loop is one part",
     {Start(1, 1), End(1, 0), End(1, 1), Card(3, 1, 4), Card(4, 1, 3)},
     {"story.xml:6: node (3, 1): no path from the opening node (0, -1) reaches this node, nor the 1 node behind it: "
      "(4, 1) at line 7"}},
    {"a history condition met on one path and not on another",
     {Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("后院", 2), Choice("街上", 3)}), Dialogue(2, 1, {Choice("街上", 3)}),
      Dialogue(3, 1, {Choice("敲碗", 4, kCondition)}), End(4, 1), End(5, 1)},
     {}},
    {"a history condition no path meets",
     {Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("街上", 3)}), Dialogue(2, 1, {Choice("街上", 3)}),
      Dialogue(3, 1, {Choice("敲碗", 4, kCondition)}), End(4, 1), End(5, 1)},
     {"story.xml:6: node (2, 1): no path from the opening node (0, -1) reaches this node",
      "story.xml:9: node (5, 1): no path from the opening node (0, -1) reaches this ending"}},
    {"a history condition every path meets",
     {Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("后院", 2)}), Dialogue(2, 1, {Choice("街上", 3)}),
      Dialogue(3, 1, {Choice("敲碗", 4, kCondition)}), End(4, 1), End(5, 1)},
     {"story.xml:8: node (4, 1): no path from the opening node (0, -1) reaches this ending"}},
    {"a condition that holds hides the later choices",
     {Start(1, 1), End(1, 0),
      Dialogue(1, 1, {Choice("敲碗", 2, "ExistPreIndex=\"true\" PreIndex=\"1\" ToIndex3=\"3\""), Choice("走", 4)}),
      End(2, 1), End(3, 1), End(4, 1)},
     {"story.xml:6: node (2, 1): no path from the opening node (0, -1) reaches this ending",
      "story.xml:8: node (4, 1): no path from the opening node (0, -1) reaches this ending"}},
    // Node 2 is played several moves before the node that asks about it, on one path of two.
    {"a history condition asked several nodes after its node",
     {Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("后院", 2), Choice("街上", 6)}), Card(2, 1, 6), Card(6, 1, 7),
      Card(7, 1, 3), Dialogue(3, 1, {Choice("敲碗", 4, kCondition)}), End(4, 1), End(5, 1)},
     {}},
    // The asking node comes first and loops back through node 2, so only its second visit passes.
    {"a history condition met on coming round a loop",
     {Start(1, 1), End(1, 0), Card(1, 1, 3), Dialogue(3, 1, {Choice("敲碗", 2, kCondition)}), Card(2, 1, 3), End(5, 1)},
     {}},
    {"a history condition whose node only follows the question",
     {Start(1, 1), End(1, 0), Card(1, 1, 3), Dialogue(3, 1, {Choice("敲碗", 4, kCondition)}), Card(4, 1, 2),
      End(2, 1), End(5, 1)},
     {"story.xml:9: node (5, 1): no path from the opening node (0, -1) reaches this ending"}},
    // Back to the start from the opening node empties the history, and the opening node stays on
    // screen: the character is then chosen with no node played.
    {"a condition on the opening node fails after going back to the start",
     {Start(1, 1, 0, -1), End(1, 0), Dialogue(1, -1, {Choice("回", 3, "ExistPreIndex=\"true\" PreIndex=\"0\" ToIndex3=\"2\"")}),
      End(2, -1), End(3, -1)},
     {}},
    {"the alternative of a draw",
     {Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("喊", 2, "ExistIndex2Random=\"true\" ToIndex1Random=\"3\"")}),
      End(2, 1), End(3, 1)},
     {}},
    {"no draw without ExistIndex2Random",
     {Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("喊", 2, "ExistIndex2Random=\"false\" ToIndex1Random=\"3\"")}),
      End(2, 1), End(3, 1)},
     {"story.xml:7: node (3, 1): no path from the opening node (0, -1) reaches this ending"}},
    {"more choices than the panel has buttons",
     {Start(1, 1), End(1, 0),
      Dialogue(1, 1, {Choice("一", 2), Choice("二", 2), Choice("三", 2), Choice("四", 2), Choice("五", 3)}), End(2, 1),
      End(3, 1)},
     {"story.xml:5: node (1, 1): 5 choices, but the story panel has 4 choice buttons, so choice 5 and later cannot be "
      "shown",
      "story.xml:7: node (3, 1): no path from the opening node (0, -1) reaches this ending"}},
    {"a start node with one entry in an array",
     {"<SceneNodeList xsi:type=\"SceneStartNode\" Index=\"0\" MainCharacterNumber=\"-1\">"
      "<SelectCharacterImagePaths>Images/a</SelectCharacterImagePaths><SelectCharacterImagePaths>Images/b"
      "</SelectCharacterImagePaths><SelectCharacterDialogs>甲</SelectCharacterDialogs><SelectCharacterDialogs>乙"
      "</SelectCharacterDialogs><SelectCharacterNames>多尔万</SelectCharacterNames><SelectToIndexs>1</SelectToIndexs>"
      "<SelectToIndexs>1</SelectToIndexs><SelectToMainCharacterNumbers>0</SelectToMainCharacterNumbers>"
      "<SelectToMainCharacterNumbers>1</SelectToMainCharacterNumbers></SceneNodeList>",
      End(1, 0), End(1, 1)},
     {"story.xml:3: node (0, -1): SelectCharacterNames has 1 entry, and the character choice needs 2",
      "story.xml:4: node (1, 0): no path from the opening node (0, -1) reaches this ending",
      "story.xml:5: node (1, 1): no path from the opening node (0, -1) reaches this ending"}},
    {"a node of no kind",
     {Start(1, 1), End(1, 0), "<SceneNodeList Index=\"1\" MainCharacterNumber=\"1\" />"},
     {"story.xml:5: node (1, 1): the node names no kind (xsi:type), and the story panel cannot play a plain node"}},
    {"an item without a node",
     {Start(1, 1), End(1, 0), End(1, 1), "<SceneNodeList xsi:nil=\"true\" />"},
     {"story.xml:6: this item is marked xsi:nil and holds no node"}},
    {"no opening node",
     {Card(1, 1, 2), End(2, 1)},
     {"story.xml:2: there is no opening node (0, -1), where the story begins"}},
    {"no nodes at all", {}, {"story.xml:2: the story holds no nodes, and the game refuses a story without nodes"}},
    {"a dialogue line without text",
     {Start(1, 1), End(1, 0),
      "<SceneNodeList xsi:type=\"SceneCharacterNode\" Index=\"1\" MainCharacterNumber=\"1\" BackgroundImagePath=\"Images/b\">"
      "<CharacterNodes CharacterBQPath=\"Images/a\" />" + Choice("走", 2) + "</SceneNodeList>",
      End(2, 1)},
     {"story.xml:5: node (1, 1): dialogue line 1 has no CharacterDialog, so the dialogue stops there and no choice "
      "is shown",
      "story.xml:6: node (2, 1): no path from the opening node (0, -1) reaches this ending"}},
    // Written over several lines, so each fault points at the element that holds it.
    {"sprites and clips the store does not have",
     {Start(1, 1), End(1, 0),
      "<SceneNodeList xsi:type=\"SceneCharacterNode\" Index=\"1\" MainCharacterNumber=\"1\" BackgroundImagePath=\"Images/zz\">\n"
      "    <CharacterNodes CharacterDialog=\"喵\" CharacterBQPath=\"Images/a\" />\n"
      "    <CharacterNodes CharacterDialog=\"喵\" />\n"
      "    <ButtonNodes BtnText=\"走\" BtnMusicPath=\"Music/zz\" ToIndex1=\"2\" />\n"
      "    <ButtonNodes BtnText=\"留\" BtnMusicPath=\"\" ToIndex1=\"2\" />\n"
      "  </SceneNodeList>",
      "<SceneNodeList xsi:type=\"SceneEndNode\" Index=\"2\" MainCharacterNumber=\"1\" BackgroundImagePath=\"\" "
      "MusicPath=\"Music/yy\" />"},
     {"story.xml:5: node (1, 1): BackgroundImagePath \"Images/zz\" is not in the test store",
      "story.xml:7: node (1, 1): CharacterBQPath of dialogue line 2 is absent, so the image would be blank",
      "story.xml:8: node (1, 1): choice 1 \"走\": BtnMusicPath \"Music/zz\" is not in the test store",
      "story.xml:11: node (2, 1): CharacterImagePath is absent, so the image would be blank",
      "story.xml:11: node (2, 1): BackgroundImagePath is empty, so the image would be blank",
      "story.xml:11: node (2, 1): MusicPath \"Music/yy\" is not in the test store"}},
};

// GoogleTest finds this overload through the namespace of Case and prints the name with a failing
// parameter. Without it the fallback would be a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Needs no state of its own, since each case carries its whole story and builds a fresh document
// and checker.
class StoryCheckerCases : public testing::TestWithParam<Case> {};

// Runs once for each entry of kCases.
TEST_P(StoryCheckerCases, ReportsEachProblemWithLineAndKey) {
    // Compares whole vectors, so a problem that is reported in addition to the expected ones fails
    // as surely as one that is missing.
    EXPECT_EQ(Check(Story(GetParam().nodes)), GetParam().problems);
}

// ValuesIn copies the table, and the function after it makes a test name from each case's text.
INSTANTIATE_TEST_SUITE_P(Stories, StoryCheckerCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& each) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name and refuses duplicates. Here anything but an ASCII letter
                             // becomes an underscore, digits too: "a card's next node missing"
                             // turns into "a_card_s_next_node_missing", and "ExistIndex2Random"
                             // into "ExistIndex_Random".
                             for (const char* c = each.param.name; *c; ++c)
                                 name += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ? *c : '_';
                             return name;
                         });

// The panel types every line to a sound of its own, which no node names.
TEST(StoryChecker, AsksForTheTypingSoundWhenThereIsDialogue) {
    // Keeps the music that the helpers' nodes name, so the typing sound is the one clip that can
    // be found missing.
    const KnownAssets withoutTyping({"Music/m"});
    // Without a dialogue nothing is typed, so the absent sound must not be reported.
    EXPECT_EQ(Check(Story({Start(1, 1), End(1, 0), End(1, 1)}), withoutTyping), std::vector<std::string>{});
    EXPECT_EQ(Check(Story({Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("走", 2)}), End(2, 1)}), withoutTyping),
              std::vector<std::string>{"story.xml:5: node (1, 1): its dialogue lines are typed to the sound "
                                       "\"Music/敲键盘\", which is not in the test store"});
}

}  // namespace
