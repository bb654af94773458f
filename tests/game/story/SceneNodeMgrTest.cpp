/*
 * Tests how the story node manager loads a story file and finds nodes in it by index and line
 * number. The tests share the process-wide manager and resource store, so each one sets up its
 * story or store before calling InitData(), and lookups come after that. The loading tests then
 * change the file or the store behind the manager to tell a stored result from a fresh read. The
 * last test walks the real story, collects the keys and asset paths its nodes name, and resolves
 * them all at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/AudioClip.h"
#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneNodeMgr.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"
#include "game/story/StoryFixture.h"

namespace {

using story_test::StoryTest;

// Turns a throw into text, so a test can compare the whole message and a missing throw shows up as
// "no error" in the mismatch. Exceptions not derived from std::exception pass through.
std::string Message(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class SceneNodeMgrTest : public StoryTest {};

TEST_F(SceneNodeMgrTest, FindsTheFirstNodeWithExactlyTheKey) {
    PutStory(R"(
  <SceneNodeList xsi:type="SceneTimeNode" Index="0" MainCharacterNumber="-1" DialogText="opening" />
  <SceneNodeList xsi:type="SceneTimeNode" Index="5" MainCharacterNumber="1" DialogText="first" />
  <SceneNodeList xsi:type="SceneTimeNode" Index="5" MainCharacterNumber="1" DialogText="second" />
  <SceneNodeList xsi:type="SceneTimeNode" Index="5" MainCharacterNumber="0" DialogText="other line" />
)");
    SceneNodeMgr& mgr = *SceneNodeMgr::Instance();
    EXPECT_EQ(&mgr, SceneNodeMgr::Instance());
    mgr.InitData();

    // Member access binds tighter than the leading star, so the star unwraps the optional
    // DialogText. The reference cast throws std::bad_cast if the node found is of another kind.
    const auto text = [&](int index, int line) {
        return *dynamic_cast<const SceneTimeNode&>(*mgr.GetSceneNode(index, line)).DialogText;
    };
    EXPECT_EQ(text(0, -1), "opening");
    EXPECT_EQ(text(5, 1), "first");
    EXPECT_EQ(mgr.GetSceneNode(5, 1), mgr.GetSceneNode(5, 1));  // the stored node, every time
    EXPECT_EQ(text(5, 0), "other line");
    // -1 is no wildcard, and the line counts.
    EXPECT_EQ(Message([&] { mgr.GetSceneNode(0, 0); }), "GetSceneNode() is error! index=0||mainCharacterNumber=0");
    EXPECT_EQ(Message([&] { mgr.GetSceneNode(3, 2); }), "GetSceneNode() is error! index=3||mainCharacterNumber=2");
    EXPECT_EQ(Message([&] { mgr.GetSceneNode(-4, -1); }), "GetSceneNode() is error! index=-4||mainCharacterNumber=-1");
}

TEST_F(SceneNodeMgrTest, ReadsTheStoryFileOnce) {
    PutStory(R"(<SceneNodeList xsi:type="SceneTimeNode" Index="0" MainCharacterNumber="-1" DialogText="kept" />)");
    SceneNodeMgr::Instance()->InitData();

    // Another story in another folder (which also empties the store's cache): a second read
    // would fail on it.
    const std::filesystem::path other = TempPath() / "other";
    std::filesystem::create_directories(other / "Texts");
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the overlay is added.
    std::ofstream(other / "Texts" / "SceneNodeFile.xml") << "<SceneNodeFile><broken";
    engine::ResourcesStore::Instance().AddOverlay(other);

    EXPECT_NO_THROW(SceneNodeMgr::Instance()->InitData());
    const auto& node = dynamic_cast<const SceneTimeNode&>(*SceneNodeMgr::Instance()->GetSceneNode(0, -1));
    EXPECT_EQ(node.DialogText, "kept");
}

// A list that was read but has no nodes counts as loaded: the error repeats on each call, and the
// file is not opened again.
TEST_F(SceneNodeMgrTest, AStoryWithoutNodesFailsOnEveryCallWithoutReadingAgain) {
    PutStory("");
    EXPECT_EQ(Message([] { SceneNodeMgr::Instance()->InitData(); }), "InitData() is error!");
    // A good story now, which the manager must not read: the empty one stays stored.
    PutStory(R"(<SceneNodeList Index="0" MainCharacterNumber="-1" />)");
    engine::ResourcesStore::Instance().AddOverlay(TempPath() / "Resources");  // empties the cache
    // A second read would find the node written above and give "no error", so the repeated message
    // proves that the empty list was kept.
    EXPECT_EQ(Message([] { SceneNodeMgr::Instance()->InitData(); }), "InitData() is error!");
}

TEST_F(SceneNodeMgrTest, FailedReadsPassTheirOwnErrorOnAndAreTriedAgain) {
    EXPECT_EQ(Message([] {
                  // The root must point at a folder that does not exist, and no overlay may supply
                  // the text, so that the store's own lookup error comes out through InitData().
                  engine::ResourcesStore::Instance().ClearOverlays();
                  engine::ResourcesStore::Instance().SetRoot(std::filesystem::temp_directory_path() / "vesk-no-such-store");
                  SceneNodeMgr::Instance()->InitData();
              }),
              "ReadFromResourcesPath: no text asset at the resource path \"Texts/SceneNodeFile\"");

    engine::ResourcesStore::Instance().SetRoot(TempPath() / "Resources");
    Put("Texts/SceneNodeFile.xml", "<SceneNodeFile><SceneNodeList Index=\"zero\"/></SceneNodeFile>");
    const std::string bad = Message([] { SceneNodeMgr::Instance()->InitData(); });
    // Only the quoted attribute name is checked, which leaves the rest of the parser's wording
    // free to change.
    EXPECT_NE(bad.find("\"Index\""), std::string::npos) << bad;

    // A document that reads as none (a nil root) is the manager's own error.
    Put("Texts/SceneNodeFile.xml",
        "<SceneNodeFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>");
    engine::ResourcesStore::Instance().SetRoot(TempPath() / "Resources");  // empties the cache
    // The message is the same as for an empty list, but the state differs: a nil document is not
    // kept, so the next call reads again.
    EXPECT_EQ(Message([] { SceneNodeMgr::Instance()->InitData(); }), "InitData() is error!");

    // Nothing was stored by the failures: a good story is read on the next call.
    PutStory(R"(<SceneNodeList Index="0" MainCharacterNumber="-1" />)");
    engine::ResourcesStore::Instance().SetRoot(TempPath() / "Resources");
    EXPECT_NO_THROW(SceneNodeMgr::Instance()->InitData());
    EXPECT_NO_THROW(SceneNodeMgr::Instance()->GetSceneNode(0, -1));
}

// The shipped story: every move it offers leads to a node that is there, and every sprite and
// clip it names exists, so no press of a player ends in a lookup error or a silent blank.
TEST_F(SceneNodeMgrTest, TheShippedStoryIsWhole) {
    engine::ResourcesStore::Instance().ClearOverlays();
    SceneNodeMgr& mgr = *SceneNodeMgr::Instance();
    mgr.InitData();

    // The opening key is seeded by hand because the game enters there without a move from another
    // node. The set also drops duplicates, so a node with many ways in is looked up once.
    std::set<std::pair<int, int>> targets{{0, -1}};
    // The panel plays this typing clip itself and takes it from no node field, so the walk below
    // would not find it.
    std::set<std::string> sprites, clips{"Music/敲键盘"};
    const auto addSprite = [&](const std::optional<std::string>& p) {
        if (p && !p->empty()) sprites.insert(*p);
    };
    const auto addClip = [&](const std::optional<std::string>& p) {
        if (p && !p->empty()) clips.insert(*p);
    };
    std::set<std::string> kinds;
    // The walk covers indexes 0 to 99 in the lines -1, 0 and 1. A node outside that range is not
    // inspected, though a move that leads to one is still looked up at the end.
    for (int line : {-1, 0, 1}) {
        for (int index = 0; index < 100; ++index) {
            const SceneNode* node = nullptr;
            try {
                node = mgr.GetSceneNode(index, line);
            } catch (const std::runtime_error&) {
                // Gaps in the numbering are normal here, so a missing key just moves the walk on.
                continue;
            }
            kinds.insert(typeid(*node).name());
            if (const auto* s = dynamic_cast<const SceneStartNode*>(node)) {
                addClip(s->MusicPath);
                for (const std::string& p : s->SelectCharacterImagePaths) addSprite(p);
                // A start node names the line of each target itself, while moves from the other
                // kinds stay in the node's own line. at() throws if a list has fewer than two
                // entries, which fails the test.
                for (std::size_t k = 0; k < 2; ++k) targets.insert({s->SelectToIndexs.at(k), s->SelectToMainCharacterNumbers.at(k)});
            } else if (const auto* t = dynamic_cast<const SceneTimeNode*>(node)) {
                addClip(t->BackgroundMusicPath);
                targets.insert({t->ToNextIndex, line});
            } else if (const auto* c = dynamic_cast<const SceneCharacterNode*>(node)) {
                addSprite(c->BackgroundImagePath);
                for (const CharacterNode& l : c->CharacterNodes) {
                    EXPECT_TRUE(l.CharacterDialog.has_value()) << index << "," << line;
                    addSprite(l.CharacterBQPath);
                }
                EXPECT_LE(c->ButtonNodes.size(), 4u) << index << "," << line;
                for (const ButtonNode& b : c->ButtonNodes) {
                    addClip(b.BtnMusicPath);
                    targets.insert({b.ToIndex1, line});
                    // Follows the panel's rule for a press: the alternative counts only if the
                    // flag is set and the index is not -1. A choice with the flag and -1 adds just
                    // its ToIndex1.
                    if (b.ExistIndex2Random && b.ToIndex2Random != -1) targets.insert({b.ToIndex2Random, line});
                    if (b.ExistPreIndex) targets.insert({b.ToIndex3, line});
                }
            } else if (const auto* e = dynamic_cast<const SceneEndNode*>(node)) {
                addSprite(e->CharacterImagePath);
                addSprite(e->BackgroundImagePath);
                addClip(e->MusicPath);
            }
        }
    }
    // Four dynamic types means start, time, character and end nodes all occur; a plain node beside
    // them would make it five.
    EXPECT_EQ(kinds.size(), 4u);
    for (const auto& [index, line] : targets)
        EXPECT_NO_THROW(mgr.GetSceneNode(index, line)) << "a move leads to (" << index << ", " << line << ")";
    auto& store = engine::ResourcesStore::Instance();
    for (const std::string& p : sprites) EXPECT_NE(store.Load<engine::Sprite>(p), nullptr) << p;
    for (const std::string& p : clips) EXPECT_NE(store.Load<engine::AudioClip>(p), nullptr) << p;
}

}  // namespace
