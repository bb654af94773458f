/*
 * Pins down how story XML becomes node objects. The helper Read wraps item markup in a root
 * element and runs the serializer; As then fetches an item as its concrete kind. An item's
 * xsi:type selects the class, and an item without one becomes a plain SceneNode. Absent strings
 * stay unset while absent numbers and flags read as 0 and false, a difference many of the checks
 * rest on. The last test builds nodes through constructors instead, whose defaults are not the
 * same.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/assets/XmlDocumentError.h"
#include "framework/assets/XmlSerializer.h"
#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneNodeFile.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"

using Vesk::Basic::XmlSerializer;

namespace {

std::unique_ptr<SceneNodeFile> Read(const std::string& nodes) {
    return XmlSerializer::Read<SceneNodeFile>(
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
        "<SceneNodeFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">" +
        nodes + "</SceneNodeFile>");
}

template <class T>
const T& As(const SceneNodeFile& file, std::size_t i) {
    // The cast gives null for an item of another kind, and the throw then names the position, so a
    // test fails there instead of reading through null. An index past the end throws from at().
    // The returned reference points into the file, so the file must outlive it.
    const T* node = dynamic_cast<const T*>(file.SceneNodeList.at(i).get());
    if (!node) throw std::logic_error("item " + std::to_string(i) + " is of another kind");
    return *node;
}

// A stored story file as the game's files lay it out: every kind, in document order.
TEST(SceneNodeFile, ReadsEveryKindAsStoredFilesLayItOut) {
    // The last item has no xsi:type and skips Index 4, which shows that positions in the list come
    // from document order and not from the Index attribute.
    const auto file = Read(R"(
  <SceneNodeList xsi:type="SceneStartNode" Index="0" MainCharacterNumber="-1" MusicPath="Music/开场">
    <SelectCharacterImagePaths>Images/a</SelectCharacterImagePaths>
    <SelectCharacterImagePaths>Images/b</SelectCharacterImagePaths>
    <SelectCharacterDialogs>甲 &amp; 乙</SelectCharacterDialogs>
    <SelectCharacterDialogs></SelectCharacterDialogs>
    <SelectCharacterNames>多尔万</SelectCharacterNames>
    <SelectCharacterNames>老板</SelectCharacterNames>
    <SelectToIndexs>1</SelectToIndexs>
    <SelectToIndexs>4</SelectToIndexs>
    <SelectToMainCharacterNumbers>0</SelectToMainCharacterNumbers>
    <SelectToMainCharacterNumbers>1</SelectToMainCharacterNumbers>
  </SceneNodeList>
  <SceneNodeList xsi:type="SceneTimeNode" Index="1" MainCharacterNumber="0" BackgroundMusicPath="" DialogText="夜" ToNextIndex="2" />
  <SceneNodeList xsi:type="SceneCharacterNode" Index="2" MainCharacterNumber="0" BackgroundImagePath="Images/bg">
    <CharacterNodes CharacterDialog="喵" CharacterBQPath="Images/q1" />
    <CharacterNodes CharacterDialog="" />
    <ButtonNodes BtnText="走" BtnMusicPath="Music/x" ExistPreIndex="true" PreIndex="7" ToIndex1="3" ExistIndex2Random="true" ToIndex1Random="-1" ToIndex3="9" />
  </SceneNodeList>
  <SceneNodeList xsi:type="SceneEndNode" Index="3" MainCharacterNumber="0" CharacterImagePath="Images/c" BackgroundImagePath="Images/d" MusicPath="Music/e" EndDialog="完" />
  <SceneNodeList Index="5" MainCharacterNumber="1" />
)");
    ASSERT_EQ(file->SceneNodeList.size(), 5u);

    const auto& start = As<SceneStartNode>(*file, 0);
    EXPECT_EQ(start.Index, 0);
    EXPECT_EQ(start.MainCharacterNumber, -1);
    EXPECT_EQ(start.MusicPath, "Music/开场");
    EXPECT_EQ(start.SelectCharacterImagePaths, (std::vector<std::string>{"Images/a", "Images/b"}));
    // The entity is decoded to a plain ampersand, and the empty element still counts as an entry.
    // Dropping it would leave this list one shorter than its neighbours and shift whatever
    // follows.
    EXPECT_EQ(start.SelectCharacterDialogs, (std::vector<std::string>{"甲 & 乙", ""}));
    EXPECT_EQ(start.SelectCharacterNames, (std::vector<std::string>{"多尔万", "老板"}));
    EXPECT_EQ(start.SelectToIndexs, (std::vector<int>{1, 4}));
    EXPECT_EQ(start.SelectToMainCharacterNumbers, (std::vector<int>{0, 1}));

    const auto& time = As<SceneTimeNode>(*file, 1);
    EXPECT_EQ(time.BackgroundMusicPath, "");  // empty, not absent
    EXPECT_EQ(time.DialogText, "夜");
    EXPECT_EQ(time.ToNextIndex, 2);

    const auto& character = As<SceneCharacterNode>(*file, 2);
    EXPECT_EQ(character.BackgroundImagePath, "Images/bg");
    ASSERT_EQ(character.CharacterNodes.size(), 2u);
    EXPECT_EQ(character.CharacterNodes[0].CharacterDialog, "喵");
    EXPECT_EQ(character.CharacterNodes[0].CharacterBQPath, "Images/q1");
    EXPECT_EQ(character.CharacterNodes[1].CharacterDialog, "");
    // Absent is kept apart from empty: the second entry has CharacterDialog="" and reads as an
    // empty string, but has no CharacterBQPath at all and so holds no value.
    EXPECT_FALSE(character.CharacterNodes[1].CharacterBQPath.has_value());
    ASSERT_EQ(character.ButtonNodes.size(), 1u);
    const ButtonNode& choice = character.ButtonNodes[0];
    EXPECT_EQ(choice.BtnText, "走");
    EXPECT_EQ(choice.BtnMusicPath, "Music/x");
    EXPECT_TRUE(choice.ExistPreIndex);
    EXPECT_EQ(choice.PreIndex, 7);
    EXPECT_EQ(choice.ToIndex1, 3);
    EXPECT_TRUE(choice.ExistIndex2Random);
    // The value comes from the attribute ToIndex1Random; the member and its attribute have
    // different names.
    EXPECT_EQ(choice.ToIndex2Random, -1);
    EXPECT_EQ(choice.ToIndex3, 9);

    const auto& end = As<SceneEndNode>(*file, 3);
    EXPECT_EQ(end.CharacterImagePath, "Images/c");
    EXPECT_EQ(end.BackgroundImagePath, "Images/d");
    EXPECT_EQ(end.MusicPath, "Music/e");
    EXPECT_EQ(end.EndDialog, "完");

    const SceneNode& plain = *file->SceneNodeList[4];
    // Compares the exact dynamic type. A cast to the base class would succeed for every kind of
    // node and prove nothing here.
    EXPECT_EQ(typeid(plain), typeid(SceneNode));
    EXPECT_EQ(plain.Index, 5);
    EXPECT_EQ(plain.MainCharacterNumber, 1);
}

// Guards the odd pairing of attribute and member. Renaming the attribute to match the member would
// make stored files lose their value silently: 6 under the member's name reads as 0, with no
// error.
TEST(SceneNodeFile, TheRandomTargetIsReadOnlyFromToIndex1Random) {
    struct Case {
        const char* attributes;
        int toIndex2Random;
    };
    const Case cases[] = {
        {R"(ExistIndex2Random="true")", 0},                        // absent: the node 0 of the line
        {R"(ExistIndex2Random="true" ToIndex2Random="6")", 0},     // the member's own name is no attribute
        {R"(ExistIndex2Random="true" ToIndex1Random="6")", 6},
        {R"(ToIndex1Random="-1")", -1},
    };
    for (const Case& c : cases) {
        const auto file = Read(std::string(R"(<SceneNodeList xsi:type="SceneCharacterNode" Index="1" MainCharacterNumber="0">)") +
                               "<ButtonNodes " + c.attributes + " /></SceneNodeList>");
        // The flag and the number are read independently: the last case has no ExistIndex2Random
        // and still yields -1.
        EXPECT_EQ(As<SceneCharacterNode>(*file, 0).ButtonNodes.at(0).ToIndex2Random, c.toIndex2Random) << c.attributes;
    }
}

TEST(SceneNodeFile, MissingAttributesAndChildrenLeaveTheDefaults) {
    const auto file = Read(R"(
  <SceneNodeList xsi:type="SceneCharacterNode" />
  <SceneNodeList xsi:type="SceneStartNode" Index="0" MainCharacterNumber="-1">
    <SelectCharacterNames>只有一位</SelectCharacterNames>
    <SelectToIndexs>1</SelectToIndexs>
  </SceneNodeList>
  <SceneNodeList xsi:type="SceneCharacterNode" Index="4"><ButtonNodes /></SceneNodeList>
)");
    // Without attributes the node looks like one written with Index="0", so a reader of the result
    // cannot tell the two apart.
    const auto& bare = As<SceneCharacterNode>(*file, 0);
    EXPECT_EQ(bare.Index, 0);
    EXPECT_EQ(bare.MainCharacterNumber, 0);
    EXPECT_FALSE(bare.BackgroundImagePath.has_value());
    // Arrays without entries read as empty ones, so the panel can still play such a node.
    EXPECT_TRUE(bare.CharacterNodes.empty());
    EXPECT_TRUE(bare.ButtonNodes.empty());

    // One entry per array reads fine; only playing it fails.
    const auto& start = As<SceneStartNode>(*file, 1);
    EXPECT_FALSE(start.MusicPath.has_value());
    EXPECT_EQ(start.SelectCharacterNames.size(), 1u);
    // Each list is filled on its own and none is padded to match another: one name here stands
    // beside no image path.
    EXPECT_TRUE(start.SelectCharacterImagePaths.empty());

    // An element without attributes still makes an entry, so this node has one choice whose
    // members all hold their defaults.
    const ButtonNode& choice = As<SceneCharacterNode>(*file, 2).ButtonNodes.at(0);
    EXPECT_FALSE(choice.BtnText.has_value());
    EXPECT_FALSE(choice.BtnMusicPath.has_value());
    EXPECT_FALSE(choice.ExistPreIndex);
    EXPECT_FALSE(choice.ExistIndex2Random);
    EXPECT_EQ(choice.PreIndex, 0);
    EXPECT_EQ(choice.ToIndex1, 0);
    EXPECT_EQ(choice.ToIndex2Random, 0);
    EXPECT_EQ(choice.ToIndex3, 0);
}

// Both items carry Index 5 and both must survive in the order written. A container keyed by Index
// would lose one of them.
TEST(SceneNodeFile, KeepsDocumentOrderAndDuplicateKeys) {
    // A root without items is a valid file with an empty list, not an error.
    const auto empty = Read("");
    EXPECT_TRUE(empty->SceneNodeList.empty());

    const auto file = Read(R"(
  <SceneNodeList xsi:type="SceneTimeNode" Index="5" MainCharacterNumber="1" DialogText="first" />
  <Other Index="9" />
  <SceneNodeList xsi:type="SceneTimeNode" Index="5" MainCharacterNumber="1" DialogText="second" />
)");
    // Three children give two items: the element with the unknown name is skipped without an error
    // and leaves no gap between its neighbours.
    ASSERT_EQ(file->SceneNodeList.size(), 2u);
    EXPECT_EQ(As<SceneTimeNode>(*file, 0).DialogText, "first");
    EXPECT_EQ(As<SceneTimeNode>(*file, 1).DialogText, "second");
}

// Covers an unknown xsi:type, a number that is not one, and a flag spelled "yes". The last two
// expect the attribute name in quotes, so a message that merely contains the word does not pass.
TEST(SceneNodeFile, BadItemsAreErrorsNamingWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(<SceneNodeList xsi:type="SceneChoiceNode" Index="1" />)", "SceneChoiceNode"},
        {R"(<SceneNodeList Index="one" />)", "\"Index\""},
        {R"(<SceneNodeList xsi:type="SceneCharacterNode"><ButtonNodes ExistPreIndex="yes" /></SceneNodeList>)",
         "\"ExistPreIndex\""},
    };
    for (const auto& [nodes, named] : cases) {
        try {
            Read(nodes);
            // Reached only when Read did not throw. It records the failure and lets the remaining
            // cases run; an exception of another type is not caught here and fails the test.
            ADD_FAILURE() << "read without error: " << nodes;
        } catch (const Vesk::Basic::XmlDocumentError& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
            EXPECT_EQ(e.line(), 2);  // the items stand on the root's line
        }
    }
}

// The constructors that take fields are no path the story takes, but two of them hold traps.
TEST(SceneNodeFile, ConstructorsTakeTheirArgumentsInTheirOwnOrder) {
    // The two targets stand side by side, 3 for ToIndex1 and 9 for ToIndex3, with no argument for
    // the random one between them. That one becomes -1, whereas a ButtonNode read from XML without
    // the attribute gets 0.
    const ButtonNode plain("走", std::nullopt, false, 0, 3, 9);
    EXPECT_FALSE(plain.ExistIndex2Random);
    EXPECT_EQ(plain.ToIndex2Random, -1);  // only this constructor defaults to "no alternative"
    EXPECT_EQ(plain.ToIndex1, 3);
    EXPECT_EQ(plain.ToIndex3, 9);

    // The last four arguments are all texts, so swapping two of them still compiles. Distinct
    // values show where each one lands: music, dialog, character image, then background image.
    const SceneEndNode end(3, 1, "Music/m", "完", "Images/c", "Images/b");
    EXPECT_EQ(end.MusicPath, "Music/m");
    EXPECT_EQ(end.EndDialog, "完");
    EXPECT_EQ(end.CharacterImagePath, "Images/c");
    EXPECT_EQ(end.BackgroundImagePath, "Images/b");
}

}  // namespace
