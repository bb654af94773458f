/*
 * Checks how dialogue documents become nodes, how nodes lead to each other and how faults are
 * reported. Put() supplies a document under a resource path, Load() fetches the node from the
 * store by that path without its extension, and FromText() parses a text directly. References
 * between nodes hold a path and are followed on get(), so a missing target shows up there and not
 * while loading. A faulty document throws, a faulty picture is only reported, and a missing node
 * loads as null. The last test walks the shipped tale itself.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "engine/assets/DocumentError.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Sprite.h"
#include "engine/core/ErrorBoundary.h"
#include "game/haylow/DialogueNode.h"
#include "game/haylow/DialogueSystem.h"
#include "HaylowFixture.h"

using Haylow::DialogueNode;

namespace {

class DialogueNodeTest : public haylow_test::HaylowTest {
protected:
    static std::shared_ptr<DialogueNode> Load(const std::string& path) {
        return engine::ResourcesStore::Instance().Load<DialogueNode>(path);
    }
};

TEST_F(DialogueNodeTest, ADocumentGivesTheTextThePictureTheChoicesAndFollowsItsReferences) {
    Put("Test/Start.dialogue", R"(<DialogueNode Dialog="第一句" Background="Haylow/Pictures/封面">
  <!-- the two ways on -->
  <SelelctButtons>
    <DialogButton ButtonText="往左" NextDialogue="Test/Left"/>
    <DialogButton ButtonText="往右"/>
  </SelelctButtons>
</DialogueNode>)");
    Put("Test/Left.dialogue", R"(<DialogueNode Dialog="左边" NextDialogue="Test/End"/>)");
    // An element without attributes or children is a valid node: empty text, no picture, no
    // choices and nothing next.
    Put("Test/End.dialogue", R"(<DialogueNode/>)");

    auto start = Load("Test/Start");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->Dialog, "第一句");
    ASSERT_TRUE(start->Background);
    EXPECT_EQ(start->Background->path(), "Haylow/Pictures/封面");
    // A node with choices may leave its own NextDialogue unset; the ways on then hang on the
    // buttons, and a button may lack one too.
    EXPECT_FALSE(start->NextDialogue);
    ASSERT_EQ(start->SelelctButtons.size(), 2u);
    EXPECT_EQ(start->SelelctButtons[0].ButtonText, "往左");
    EXPECT_EQ(start->SelelctButtons[1].ButtonText, "往右");
    EXPECT_FALSE(start->SelelctButtons[1].NextDialogue);

    auto left = start->SelelctButtons[0].NextDialogue.get();
    ASSERT_TRUE(left);
    // Equal pointers: following a reference and loading the same path give one shared node, so a
    // change to it would be seen through both.
    EXPECT_EQ(left, Load("Test/Left"));  // the store's node, not a copy
    auto end = left->NextDialogue.get();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->Dialog, "");
    EXPECT_FALSE(end->Background);
    // The last node of a chain: no choices and nothing next.
    EXPECT_TRUE(end->SelelctButtons.empty());
    EXPECT_FALSE(end->NextDialogue);
}

TEST_F(DialogueNodeTest, AChainMayLoopBackOnItself) {
    Put("Test/A.dialogue", R"(<DialogueNode Dialog="A" NextDialogue="Test/B"/>)");
    Put("Test/B.dialogue", R"(<DialogueNode Dialog="B" NextDialogue="Test/A"/>)");
    auto a = Load("Test/A");
    ASSERT_TRUE(a);
    // Two steps lead from A to B and back to the very same A. Code that walks a chain therefore
    // cannot count on reaching an end.
    EXPECT_EQ(a->NextDialogue.get()->NextDialogue.get(), a);
}

TEST_F(DialogueNodeTest, AReferenceToNoNodeFailsWhenFollowedNamingBothNodes) {
    Put("Test/Lost.dialogue", R"(<DialogueNode NextDialogue="Test/Nowhere"/>)");
    auto lost = Load("Test/Lost");
    ASSERT_TRUE(lost);
    // A reference tests true when it names a path, whether or not a node exists there. Only get()
    // finds out.
    ASSERT_TRUE(lost->NextDialogue);
    try {
        lost->NextDialogue.get();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The error names the node that holds the reference as well as the missing target, since
        // the target's path alone would not tell which document to correct.
        EXPECT_STREQ(e.what(), "dialogue node \"Test/Lost\" leads to \"Test/Nowhere\", which names no dialogue node");
    }
}

TEST_F(DialogueNodeTest, FaultyDocumentsAreRefusedNamingTheFileTheLineAndTheFault) {
    struct Case {
        const char* document;
        const char* message;
    } cases[] = {
        {"<DialogueNode Dialg=\"x\"/>", "Test/Bad.dialogue:1: unknown attribute \"Dialg\" of <DialogueNode>"},
        {"<DialogueNode Dialog=\"x\" Dialog=\"y\"/>", "Test/Bad.dialogue:1: not well-formed XML: attribute \"Dialog\" appears twice in element <DialogueNode>"},
        {"<DialogueNode>\n  <Choices/>\n</DialogueNode>",
         "Test/Bad.dialogue:2: unknown element <Choices> in <DialogueNode>; expected <SelelctButtons>"},
        {"<DialogueNode>\n  <SelelctButtons>\n    <DialogButton ButtonText=\"只有一个\"/>\n  </SelelctButtons>\n</DialogueNode>",
         "Test/Bad.dialogue:2: a node with choices needs at least two: the left and the right one"},
        {"<DialogueNode>\n  <SelelctButtons/>\n  <SelelctButtons/>\n</DialogueNode>",
         "Test/Bad.dialogue:3: <SelelctButtons> is given twice"},
        {"<DialogueNode>\n  <SelelctButtons>\n    <Button/>\n  </SelelctButtons>\n</DialogueNode>",
         "Test/Bad.dialogue:3: unknown element <Button> in <SelelctButtons>; expected <DialogButton>"},
        {"<DialogueNode>\n  <SelelctButtons>\n    <DialogButton Text=\"a\"/>\n    <DialogButton/>\n  </SelelctButtons>\n</DialogueNode>",
         "Test/Bad.dialogue:3: unknown attribute \"Text\" of <DialogButton>"},
        {"<DialogueNode>typed here</DialogueNode>", "Test/Bad.dialogue:1: unexpected text in <DialogueNode>"},
        {"<Dialogue/>", "Test/Bad.dialogue"},
        {"<DialogueNode", "Test/Bad.dialogue:1"},
    };
    for (const Case& c : cases) {
        try {
            DialogueNode::FromText(c.document, "Test/Bad.dialogue");
            // ADD_FAILURE() rather than FAIL(), so that the remaining rows are still tried.
            ADD_FAILURE() << "accepted: " << c.document;
        } catch (const engine::DocumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A picture is the node's to show, not its reason to be: without one the tale still plays.
TEST_F(DialogueNodeTest, APictureThatCannotBeShownLeavesTheNodeWithoutOneAndIsReported) {
    // An empty file exists but holds no picture, which gives a load error instead of the "names no
    // sprite" of the first two rows.
    Put("Test/Broken.svg", "");
    struct Case {
        const char* background;
        const char* message;
    } cases[] = {
        {"Haylow/Pictures/没有这张", "Test/Node.dialogue:2: Background \"Haylow/Pictures/没有这张\" names no sprite"},
        {"Haylow/../Haylow/Pictures/封面", "Test/Node.dialogue:2: Background \"Haylow/../Haylow/Pictures/封面\" names no sprite"},
        {"Test/Broken", "Test/Node.dialogue:2: Background: cannot load Texture \"Test/Broken\" from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        // Taken anew for each row, so that Since() returns just the report of this row.
        const std::size_t before = engine::CaughtErrors::Count();
        const auto node = DialogueNode::FromText(
            "<DialogueNode Dialog=\"还在\"\n    Background=\"" + std::string(c.background) + "\"/>", "Test/Node.dialogue");
        EXPECT_EQ(node->Dialog, "还在");
        EXPECT_FALSE(node->Background);
        const auto errors = engine::CaughtErrors::Since(before);
        ASSERT_EQ(errors.size(), 1u);
        // rfind() with position 0 matches at the start of the text only, so this is a prefix test;
        // the last row leaves out the path and cause that follow.
        EXPECT_EQ(errors[0].message.rfind(c.message, 0), 0u) << errors[0].message;
    }
}

TEST_F(DialogueNodeTest, TheStoreNamesTheFileOfAFaultyNode) {
    Put("Test/Broken.dialogue", "<DialogueNode>\n  <SelelctButtons><DialogButton/></SelelctButtons>\n</DialogueNode>");
    try {
        Load("Test/Broken");
        FAIL() << "no error";
    } catch (const engine::ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("Test/Broken.dialogue:2: a node with choices needs at least two"),
                  std::string::npos)
            << e.what();
    }
    // No file at all is not an error: the result is null, and the caller has to check for it.
    EXPECT_FALSE(Load("Test/Missing"));
}

TEST_F(DialogueNodeTest, TheLookupGivesTheNodeAtAnIndexAndRefusesOthers) {
    auto* system = engine::GameObject::Create("DialogueSystem")->AddComponent<Haylow::DialogueSystem>();
    system->DialogueNodes = {DialogueNode::FromText("<DialogueNode Dialog=\"零\"/>", "0"),
                             DialogueNode::FromText("<DialogueNode Dialog=\"一\"/>", "1")};
    EXPECT_EQ(system->GetDialogue(0)->Dialog, "零");
    EXPECT_EQ(system->GetDialogue(1)->Dialog, "一");
    // Both ends are covered: -1 lies below the range and 2 is the first index past two nodes. With
    // an empty list, even 0 is refused.
    for (int index : {-1, 2, 100}) {
        try {
            system->GetDialogue(index);
            ADD_FAILURE() << "index " << index << " accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "异常索引!");
        }
    }
    system->DialogueNodes.clear();
    EXPECT_THROW(system->GetDialogue(0), std::out_of_range);
}

// The shipped tale: the left choices lead through every node to the end of the chain, each
// node has its picture and a text, and every choice node offers a left and a right caption.
TEST_F(DialogueNodeTest, TheShippedTaleRunsFromItsFirstNodeToItsEnd) {
    std::set<std::string> seen;
    std::shared_ptr<DialogueNode> node = Load("Haylow/Dialogues/01");
    int choices = 0;
    while (node) {
        // This stops the walk if a path comes up a second time; without it a loop in the tale
        // would keep the test running forever.
        ASSERT_TRUE(seen.insert(node->path()).second) << "the chain comes back to " << node->path();
        EXPECT_TRUE(node->Background) << node->path();
        EXPECT_FALSE(node->Dialog.empty()) << node->path();
        if (node->SelelctButtons.empty()) {
            // An unset reference gives null here, which ends the loop: this is the normal end of
            // the tale.
            node = node->NextDialogue.get();
            continue;
        }
        ++choices;
        ASSERT_EQ(node->SelelctButtons.size(), 2u) << node->path();
        EXPECT_FALSE(node->SelelctButtons[0].ButtonText.empty()) << node->path();
        EXPECT_FALSE(node->SelelctButtons[1].ButtonText.empty()) << node->path();
        node = node->SelelctButtons[0].NextDialogue.get();
        // On a choice node the left way must go on, so a null is a failure here and not the end of
        // the chain.
        ASSERT_TRUE(node) << "a left choice leads nowhere";
    }
    // Lower bounds, so the tale can grow without a change here.
    EXPECT_GE(seen.size(), 12u);
    EXPECT_GE(choices, 4);
}

}  // namespace
