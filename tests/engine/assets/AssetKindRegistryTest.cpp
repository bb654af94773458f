// Kinds defined outside the engine: registered once, loaded by class or by name.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"

using namespace engine;
using namespace assets_test;

namespace {

// A game's own document kind: one node of a dialogue, "speaker: line".
class DialogueNode : public Asset {
public:
    DialogueNode(std::string speaker, std::string line) : m_speaker(std::move(speaker)), m_line(std::move(line)) {}

    static const AssetKind& Kind() {
        // A function-local static runs the registration on the first call only, which matters
        // because a second one under the same name is refused. Later calls return the same
        // reference, and the tests compare its address.
        static const AssetKind& kind = ResourcesStore::Instance().RegisterKind({
            "DialogueNode",
            {".dlg", ".txt"},  // shares .txt with the Text kind
            [](const std::filesystem::path&, std::vector<unsigned char> bytes, const std::string&) {
                const std::string text(bytes.begin(), bytes.end());
                // Splits at the first ": ", so "a: b: c" gives the speaker "a" and the line "b:
                // c". The + 2 below steps over both the colon and the space.
                const auto colon = text.find(": ");
                if (colon == std::string::npos) throw std::runtime_error("a dialogue node needs \"speaker: line\"");
                return std::make_shared<DialogueNode>(text.substr(0, colon), text.substr(colon + 2));
            },
        });
        return kind;
    }

    const std::string& speaker() const { return m_speaker; }
    const std::string& line() const { return m_line; }

private:
    std::string m_speaker;
    std::string m_line;
};

class AssetKindRegistry : public StoreFixture {};

// One file is loaded as two kinds. Asking by class or by looked-up name must return the same
// object, while the Text kind gets an object of its own, so the cache ends with two entries for
// one path.
TEST_F(AssetKindRegistry, AGameKindLoadsByClassAndByNameBesideAKindSharingItsEnding) {
    Put("Dialogue/开场.txt", FromText("狐狸: 你好"));

    const auto node = Store().Load<DialogueNode>("Dialogue/开场");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->speaker(), "狐狸");
    EXPECT_EQ(node->line(), "你好");
    // The asset's name is the last part of the path, without folder or ending.
    EXPECT_EQ(node->name(), "开场");
    EXPECT_EQ(Store().FindKind("DialogueNode"), &DialogueNode::Kind());
    EXPECT_EQ(Store().Load(*Store().FindKind("DialogueNode"), "Dialogue/开场"), node);

    const auto text = Store().Load<TextAsset>("Dialogue/开场");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "狐狸: 你好");
    EXPECT_EQ(Store().CachedCount(), 2u);
}

TEST_F(AssetKindRegistry, TheBasicKindsAreRegisteredByName) {
    for (const AssetKind* kind : {&TextAsset::Kind(), &Texture::Kind(), &Sprite::Kind()}) {
        SCOPED_TRACE(kind->name);
        // Compares addresses: the lookup must return the registered object itself, not an equal
        // copy.
        EXPECT_EQ(Store().FindKind(kind->name), kind);
    }
    EXPECT_EQ(Store().FindKind("AudioClip")->endings, (std::vector<std::string>{".wav", ".ogg"}));
    EXPECT_EQ(Store().FindKind("Nothing"), nullptr);
}

// The loader throws a plain runtime_error that knows nothing of the file. The test expects the
// store to wrap it, putting the kind, the asset path and the file in front of the loader's own
// words.
TEST_F(AssetKindRegistry, AGameLoadersFaultBecomesAResourceErrorNamingTheFile) {
    const auto file = Put("Dialogue/broken.dlg", FromText("no colon here"));

    try {
        Store().Load<DialogueNode>("Dialogue/broken");
        // Reached only if the load returns normally, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE() << "no ResourceError";
    } catch (const ResourceError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot load DialogueNode \"Dialogue/broken\" from " + file.string() +
                                             ": a dialogue node needs \"speaker: line\"");
    }
}

TEST_F(AssetKindRegistry, MalformedOrDuplicateKindsAreRefused) {
    const auto loader = [](const std::filesystem::path&, std::vector<unsigned char>, const std::string&) {
        return std::shared_ptr<Asset>();
    };
    struct Case {
        AssetKind kind;
        const char* message;
    };
    // Each row breaks one rule and is otherwise well formed, so the message shows which check
    // refused it. The last row has a fresh ending but takes the name of a kind that already
    // exists.
    const Case cases[] = {
        {{"", {".a"}, loader}, "an asset kind needs a name"},
        {{"NoLoader", {".a"}, nullptr}, "asset kind \"NoLoader\" has no loader"},
        {{"NoEndings", {}, loader}, "asset kind \"NoEndings\" has no file endings"},
        {{"NoDot", {"png"}, loader}, "asset kind \"NoDot\" has a malformed file ending \"png\""},
        {{"Slash", {".a/b"}, loader}, "asset kind \"Slash\" has a malformed file ending \".a/b\""},
        {{"Sprite", {".a"}, loader}, "asset kind \"Sprite\" is already registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            Store().RegisterKind(c.kind);
            ADD_FAILURE() << "registered";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A refused kind must leave no entry behind under its name.
    EXPECT_EQ(Store().FindKind("NoDot"), nullptr);
}

TEST_F(AssetKindRegistry, AKindThatWasNeverRegisteredCannotLoad) {
    Put("Data/a.txt", FromText("a"));
    // Has the name "Text" and the real kind's loader, and the file exists, yet it is a separate
    // object. The load must fail because this object was never registered, however much it
    // resembles one that was.
    const AssetKind stray{"Text", {".txt"}, TextAsset::Kind().load};

    EXPECT_THROW(Store().Load(stray, "Data/a"), std::logic_error);
}

TEST_F(AssetKindRegistry, AFileThatNeedsItselfToLoadIsAnError) {
    // Static storage lets the captureless lambda below name this variable, and keeps the reference
    // usable for as long as the loader may be called.
    static const AssetKind& selfish = Store().RegisterKind({
        "Selfish",
        {".self"},
        [](const std::filesystem::path&, std::vector<unsigned char>, const std::string& path) {
            // Asks for the very path that is being loaded. Without detection in the store this
            // would recurse until the stack ran out.
            return ResourcesStore::Instance().Load(selfish, path);
        },
    });
    const auto file = Put("Loop/me.self", FromText(""));

    try {
        Store().Load(selfish, "Loop/me");
        ADD_FAILURE() << "no ResourceError";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_NE(std::string(e.what()).find("refers to itself"), std::string::npos) << e.what();
    }
    // The failed load must not leave a half-made entry in the cache.
    EXPECT_EQ(Store().CachedCount(), 0u);
}

}  // namespace
