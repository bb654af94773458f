/*
 * Checks typed loading from the resource store through ResourceSystem: single assets, whole
 * folders, callbacks on a later frame, and the delayed release of unused assets. The tests keep
 * two outcomes apart: an asset that isn't there gives none silently, while a store error gives
 * none plus two error lines. The fixture writes a small set of files and captures the log. For the
 * asynchronous and release tests, frames are stepped by hand, so each expectation is tied to a
 * particular frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "framework/assets/ResourceSystem.h"

using engine::TextAsset;
using engine::Texture;
using Vesk::Basic::ResourceSystem;

// The asynchronous load is private to ResourceSystem; this reaches it for its tests.
namespace Vesk::Basic::detail {
// Access to a private member needs a friend declaration that names this struct, so renaming it or
// moving it to another namespace breaks the build.
struct ResourceSystemProbe {
    template <class T>
    static void LoadAssetAsync(const std::string& path, std::function<void(std::shared_ptr<T>)> action) {
        ResourceSystem::LoadAssetAsync<T>(path, std::move(action));
    }
};
}  // namespace Vesk::Basic::detail

namespace {

using Probe = Vesk::Basic::detail::ResourceSystemProbe;

// A kind the store was never told about: every request for it is a store error.
class UnknownAsset : public engine::Asset {
public:
    // The function-local static gives one kind object with one address for the whole run, however
    // often it is asked for.
    static const engine::AssetKind& Kind() {
        static const engine::AssetKind kind{"Unknown", {".unknown"}, nullptr};
        return kind;
    }
};

class ResourceSystemTest : public framework_test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Put("Texts/a.txt", "alpha");
        Put("Texts/b.txt", "beta");
        // Shares the folder with the two texts, so loads by type have something to leave out.
        Put("Texts/picture.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\"/>");
        // The file exists but can't be decoded, which makes it a store error and not a missing
        // asset.
        Put("Broken/bad.png", "not a png at all");
    }
    // Rebuilt from the captured lines on each call, so after m_log.Clear() it reports only what
    // was logged since.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& line : m_log.Lines())
            if (line.level == engine::Log::Level::Error) out.push_back(line.text);
        return out;
    }
    engine::LogCapture m_log;
};

TEST_F(ResourceSystemTest, LoadAssetGivesTheResourceOrNoneWithoutAWord) {
    const auto text = ResourceSystem::LoadAsset<TextAsset>("Texts/a");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "alpha");
    EXPECT_EQ(ResourceSystem::LoadAsset<TextAsset>("Texts/missing"), nullptr);
    EXPECT_EQ(ResourceSystem::LoadAsset<TextAsset>("Texts/picture"), nullptr);  // a texture, not a text
    EXPECT_NE(ResourceSystem::LoadAsset<Texture>("Texts/picture"), nullptr);
    EXPECT_TRUE(m_log.Lines().empty());
}

TEST_F(ResourceSystemTest, StoreErrorsAreLoggedAsTwoLinesAndGiveNone) {
    EXPECT_EQ(ResourceSystem::LoadAsset<Texture>("Broken/bad"), nullptr);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "LoadAsset() is error! assetPath = Broken/bad");
    // The second line carries the store's own message; only the path in it is checked, so its
    // wording may change.
    EXPECT_NE(errors[1].find("Broken/bad"), std::string::npos) << errors[1];

    m_log.Clear();
    // A failed folder load gives nullopt, which callers can tell from an empty list: one
    // undecodable file fails the whole folder.
    EXPECT_EQ(ResourceSystem::LoadAllAssets<Texture>("Broken"), std::nullopt);
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_EQ(Errors()[0], "LoadAllAssets() is error! assetPath = Broken");
}

TEST_F(ResourceSystemTest, LoadAllAssetsGivesEveryResourceOfTheTypeInTheFolder) {
    const auto texts = ResourceSystem::LoadAllAssets<TextAsset>("Texts");
    ASSERT_TRUE(texts.has_value());
    ASSERT_EQ(texts->size(), 2u);
    // Order is part of the expectation: a.txt comes before b.txt, and picture.svg is not counted.
    EXPECT_EQ((*texts)[0]->text(), "alpha");
    EXPECT_EQ((*texts)[1]->text(), "beta");

    // The broken picture is not a text, so it is passed over without an error, and the result is a
    // present but empty list.
    const auto none = ResourceSystem::LoadAllAssets<TextAsset>("Broken");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST_F(ResourceSystemTest, AsyncLoadCallsBackOnALaterFrameWithTheResourceOrNone) {
    StartedGameManager();
    // Start-up of the game manager switches the log off; without this line the check for no errors
    // would pass even if errors had been reported.
    engine::Log::SetEnabled(true);
    std::vector<std::string> got;
    // Turns a null result into a visible entry, so a callback with none can be told from no
    // callback at all. It holds got by reference, so got must outlive the pending loads.
    auto record = [&got](std::shared_ptr<TextAsset> t) { got.push_back(t ? t->text() : "<none>"); };
    Probe::LoadAssetAsync<TextAsset>("Texts/b", record);
    Probe::LoadAssetAsync<TextAsset>("Texts/missing", record);
    EXPECT_TRUE(got.empty());
    Frame();
    // Both callbacks arrive in the same frame and in the order of the requests.
    EXPECT_EQ(got, (std::vector<std::string>{"beta", "<none>"}));
    // Further frames must add nothing: each request calls back once.
    Frames(2);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ResourceSystemTest, AsyncLoadThatCannotStartLogsAndNeverCallsBack) {
    StartedGameManager();
    engine::Log::SetEnabled(true);
    int calls = 0;
    // The path itself is a valid text, so the failure comes from the kind alone. Unlike a missing
    // asset, which calls back with none, a load that can't start makes no callback.
    Probe::LoadAssetAsync<UnknownAsset>("Texts/a", [&calls](std::shared_ptr<UnknownAsset>) { ++calls; });
    Frames(2);
    EXPECT_EQ(calls, 0);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "LoadAssetAsync() is error! assetPath=Texts/a");
    EXPECT_NE(errors[1].find("Unknown"), std::string::npos) << errors[1];
}

TEST_F(ResourceSystemTest, ClearAllUnsedDataReleasesInTwoPassesOnLaterFrames) {
    auto& store = engine::ResourcesStore::Instance();
    ResourceSystem::LoadAsset<TextAsset>("Texts/a");  // held by nobody
    // This reference keeps b alive through the first pass, so the count goes 2, 1, 0 and shows the
    // passes one at a time.
    auto heldUntilSecondPass = ResourceSystem::LoadAsset<TextAsset>("Texts/b");
    ASSERT_EQ(store.CachedCount(), 2u);
    ResourceSystem::ClearAllUnsedData();
    EXPECT_EQ(store.CachedCount(), 2u);  // nothing inside the call
    Frame();
    EXPECT_EQ(store.CachedCount(), 1u);  // first pass
    heldUntilSecondPass.reset();
    Frame();
    EXPECT_EQ(store.CachedCount(), 0u);  // second pass

    // An unheld entry is bait for a further pass; it must survive all three frames.
    ResourceSystem::LoadAsset<TextAsset>("Texts/a");
    Frames(3);
    EXPECT_EQ(store.CachedCount(), 1u);  // the task has ended: no third pass
}

TEST_F(ResourceSystemTest, TwoClearCallsRunTwoIndependentTasks) {
    auto& store = engine::ResourcesStore::Instance();
    auto held = ResourceSystem::LoadAsset<TextAsset>("Texts/a");
    ResourceSystem::ClearAllUnsedData();
    Frame();
    ResourceSystem::ClearAllUnsedData();  // its first pass runs with the other's second
    held.reset();
    Frame();
    EXPECT_EQ(store.CachedCount(), 0u);
    // Loaded again and let go at once, so there is something to collect. Only the second task
    // still has a pass left; had the two calls been merged into one task, the count would stay at
    // 1.
    held = ResourceSystem::LoadAsset<TextAsset>("Texts/a");
    held.reset();
    EXPECT_EQ(store.CachedCount(), 1u);
    Frame();  // the second task's second pass
    EXPECT_EQ(store.CachedCount(), 0u);
    ResourceSystem::LoadAsset<TextAsset>("Texts/a");
    Frames(2);
    EXPECT_EQ(store.CachedCount(), 1u);  // both tasks have ended
}

}  // namespace
