/*
 * Tests how story text becomes a document: which line each node and child element is on, and what
 * the error says when the text cannot be read. Most tests build their text with the Story helpers
 * and read it with FromText; two go through FromFile, one with a real file in a temporary folder
 * and one with a path that does not exist. The line numbers expected are either counted by hand
 * from the helpers' layout or, for the long story, counted again from the text itself. Failures
 * arrive as StoryReadError, which holds line, node and message separately.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/story/SceneCharacterNode.h"
#include "game/storytools/StoryDocument.h"
#include "tests/game/storytools/StoryText.h"

using namespace storytools_test;

namespace {

// The search goes on behind the inserted text. That matters when the new text contains the old:
// turning "\n" into "\r\n" would otherwise find the same "\n" again and never end. An empty search
// text would not end either, so it must not be passed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The game's objects keep no places; the document finds the line of every node and of each
// element in it, whatever ends the lines.
TEST(StoryDocument, FindsTheLinesOfNodesAndTheirElements) {
    const std::string text = Story({Start(1, 1),
                                    "<SceneNodeList xsi:type=\"SceneCharacterNode\" Index=\"1\" MainCharacterNumber=\"1\">\n"
                                    "    <CharacterNodes CharacterDialog=\"喵\" />\n"
                                    "    <ButtonNodes ToIndex1=\"2\" />\n"
                                    "\n"
                                    "    <ButtonNodes ToIndex1=\"3\" />\n"
                                    "  </SceneNodeList>",
                                    End(2, 1)});
    // Each style of line ending must give the same numbers: "\r\n" counts as one break, not two,
    // and a lone "\r" counts as well.
    for (const char* ending : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(ending));
        const StoryDocument document = StoryDocument::FromText(Replaced(text, "\n", ending), "story.xml");
        ASSERT_EQ(document.size(), 3u);
        EXPECT_EQ(document.rootLine(), 2);
        EXPECT_EQ(document.line(0), 3);
        EXPECT_EQ(document.line(1), 4);
        EXPECT_EQ(document.childLine(1, "CharacterNodes", 0), 5);
        EXPECT_EQ(document.childLine(1, "ButtonNodes", 0), 6);
        EXPECT_EQ(document.childLine(1, "ButtonNodes", 1), 8);
        EXPECT_EQ(document.childLine(1, "ButtonNodes", 2), 4);  // no such element: the node's line
        EXPECT_EQ(document.line(2), 10);
        // The cast to a reference throws if the node is of another kind, which fails the test. The
        // target 3 then shows that button 1 of the object is the same element whose line was found
        // above.
        const auto& character = dynamic_cast<const SceneCharacterNode&>(*document.node(1));
        EXPECT_EQ(character.ButtonNodes.at(1).ToIndex1, 3);
    }
}

// A long story is read a few nodes at a time; the lines count on across those pieces.
TEST(StoryDocument, FindsTheLinesOfEveryNodeOfALongStory) {
    // The start node takes position 0, so the node with Index k also sits at position k of the
    // document.
    std::vector<std::string> nodes{Start(1, 1)};
    for (int k = 1; k <= 3000; ++k)
        nodes.push_back(k % 2 ? Dialogue(k, 1, {Choice("去", k + 1), Choice("回", k + 1)}) : Card(k, 1, k + 1));
    // Breaks the line between adjoining tags, so a dialogue spans several lines and the simple
    // rule of one node per line no longer gives the answer.
    const std::string text = Replaced(Story(nodes), "><", ">\n<");
    const StoryDocument document = StoryDocument::FromText(text, "story.xml");
    ASSERT_EQ(document.size(), nodes.size());
    std::size_t counted = 0;
    int line = 1;
    // Counts just the breaks between the last position asked for and this one, which keeps the
    // whole test to one pass over the text. Positions must therefore never go backwards. They do
    // not here: a node's start comes first, then its second button, then the next node.
    const auto lineAt = [&](std::size_t at) {
        line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                            text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        counted = at;
        return line;
    };
    std::size_t at = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        at = text.find("<SceneNodeList", at + 1);
        ASSERT_EQ(document.line(k), lineAt(at)) << "node " << k;
        // Odd positions hold the dialogues, which have two buttons; cards have none.
        if (k % 2 == 1) {
            const std::size_t second = text.find("<ButtonNodes", text.find("<ButtonNodes", at) + 1);
            ASSERT_EQ(document.childLine(k, "ButtonNodes", 1), lineAt(second)) << "node " << k;
        }
    }
}

// A byte-order mark goes as the game's text assets drop it: the lines stay the same.
TEST(StoryDocument, ReadsAFileWithAByteOrderMarkAsTheGameDoes) {
    const std::string text = Story({Start(1, 1), End(1, 0)});
    // The destructor removes the folder even when an ASSERT leaves the test early, and the process
    // id keeps test processes running side by side apart.
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("vesk-storydoc-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() { std::filesystem::remove_all(path); }
    } dir;
    const auto file = dir.path / "故事.xml";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // FromFile reads them.
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" << text;
    const StoryDocument document = StoryDocument::FromFile(file);
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document.line(1), 4);
}

// A text that must be refused, with what the error has to say about it.
struct Unreadable {
    const char* name;
    std::string text;
    int line;
    // The key as written, even if it is no number, as in "(abc, 1)". Empty where the error names
    // no node.
    std::string node;
    std::string says;  // a part of the message
};

void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.name; }

class StoryDocumentRefuses : public testing::TestWithParam<Unreadable> {};

TEST_P(StoryDocumentRefuses, SaysWhereAndInWhichNode) {
    const Unreadable& c = GetParam();
    // Reading without an exception runs into FAIL. An exception of another type is not caught
    // here, and GoogleTest reports it as a failure.
    try {
        StoryDocument::FromText(c.text, "story.xml");
        FAIL() << "read";
    } catch (const StoryReadError& e) {
        EXPECT_EQ(e.line(), c.line);
        EXPECT_EQ(e.node(), c.node);
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with("the file does not read as a story: ")) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // The place is the error's own; the reader's prefix is not repeated.
        EXPECT_EQ(message.find("story.xml"), std::string::npos) << message;
    }
}

// The names go to GoogleTest unchanged, so they must hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoryDocumentRefuses,
    testing::Values(
        Unreadable{"NotAnInteger",
                   Story({Start(1, 1), "<SceneNodeList xsi:type=\"SceneEndNode\" Index=\"abc\" MainCharacterNumber=\"1\" />"}),
                   4, "(abc, 1)", "\"abc\""},
        Unreadable{"UnknownKind",
                   Story({Start(1, 1), End(1, 0), "<SceneNodeList xsi:type=\"SceneFooNode\" Index=\"3\" MainCharacterNumber=\"1\" />"}),
                   5, "(3, 1)", "SceneFooNode"},
        Unreadable{"BadValueInsideANode",
                   Story({Start(1, 1), Dialogue(1, 1, {Choice("走", 2, "ExistPreIndex=\"yes\"")})}), 4, "(1, 1)",
                   "\"yes\""},
        Unreadable{"NotWellFormed", Story({Start(1, 1), "<SceneNodeList Index=\"1\" MainCharacterNumber=\"1\">"}), 5, "",
                   "not well-formed"},
        Unreadable{"AnotherRoot", "<?xml version=\"1.0\"?>\n<Story />\n", 2, "", "Story"}),
    [](const testing::TestParamInfo<Unreadable>& each) { return std::string(each.param.name); });

// With no text read there is no place to point at, so the line is 0 and the message is the
// system's reason, without the "does not read as a story" beginning.
TEST(StoryDocument, SaysWhenTheFileCannotBeOpened) {
    try {
        StoryDocument::FromFile(std::filesystem::temp_directory_path() / "vesk-no-such-story.xml");
        FAIL() << "read";
    } catch (const StoryReadError& e) {
        EXPECT_EQ(e.line(), 0);
        EXPECT_EQ(std::string(e.what()), "cannot open the file: No such file or directory");
    }
}

}  // namespace
