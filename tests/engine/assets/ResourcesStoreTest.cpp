// The store's addressing, safety, shadowing, caching and asynchronous rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include "StoreFixture.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace assets_test;
using namespace std::literals;

namespace {

class ResourcesStoreTest : public StoreFixture {};

// Keeps the order of the assets, so comparing the result with a list checks the sorting as well as
// the contents. The auto parameter lets it take the lists of different asset kinds.
std::vector<std::string> PathsOf(const auto& assets) {
    std::vector<std::string> paths;
    for (const auto& a : assets) paths.push_back(a->path());
    return paths;
}

// Asking for the wrong kind is treated like asking for a missing file: a null result, no exception
// and no log line. Callers can therefore probe a path for several kinds.
TEST_F(ResourcesStoreTest, APathOfAnotherKindOrOfNothingGivesNoneSilently) {
    Put("UI/Button.png", Png(2, 2));
    Put("Data/notes.txt", FromText("notes"));
    // Created before the loads so that it sees whatever they write to the log; the check at the
    // end depends on it living through all of them.
    LogCapture log;

    EXPECT_EQ(Store().Load<TextAsset>("UI/Button"), nullptr);
    EXPECT_EQ(Store().Load<AudioClip>("UI/Button"), nullptr);
    EXPECT_EQ(Store().Load<Texture>("Data/notes"), nullptr);
    EXPECT_EQ(Store().Load<Sprite>("Data/notes"), nullptr);
    EXPECT_EQ(Store().Load<Texture>("UI/Missing"), nullptr);
    EXPECT_EQ(Store().Load<Texture>("UI/Button.png"), nullptr);  // the ending is the kind's to add
    EXPECT_EQ(Store().Load<Texture>("UI"), nullptr);
    EXPECT_TRUE(Store().LoadAll<AudioClip>("UI").empty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesStoreTest, WithoutARootNothingIsFound) {
    Put("Data/notes.txt", FromText("notes"));
    // Reset also forgets the root that SetUp gave the store. The file is still on disk, so a null
    // result can only come from the store having no folder to look in.
    Store().Reset();

    EXPECT_EQ(Store().Load<TextAsset>("Data/notes"), nullptr);
    EXPECT_TRUE(Store().LoadAll<TextAsset>("Data").empty());
}

// Each path would reach a real file if the store joined it to the folder naively.
TEST_F(ResourcesStoreTest, PathsThatTryToLeaveTheStoreNameNothing) {
    Put("Data/notes.txt", FromText("inside"));
    const auto secret = Temp().Write("Outside/secret.txt", FromText("outside"));
    // "Escape/secret" contains no suspicious part, so checking the text of a path is not enough.
    // The link has to be resolved and its target compared with the root. The leak.txt link below
    // tests the same for a single file.
    std::filesystem::create_directory_symlink(Temp().Resolve("Outside"), Temp().Resolve("Resources/Escape"));
    std::filesystem::create_symlink(secret, Temp().Resolve("Resources/Data/leak.txt"));
    // These two links point back inside the root and must keep working, so the store cannot simply
    // refuse every symlink.
    std::filesystem::create_symlink(Temp().Resolve("Resources/Data/notes.txt"), Temp().Resolve("Resources/Data/alias.txt"));
    std::filesystem::create_directory_symlink(Temp().Resolve("Resources/Data"), Temp().Resolve("Resources/Linked"));
    std::string absolute = secret.string();
    // Drops the four characters of ".txt". Once the store adds the ending again, the absolute path
    // would name the secret file exactly.
    absolute.resize(absolute.size() - 4);

    struct Case {
        std::string path;
        bool found;
    };
    // "Data/../Data/notes" is refused although it would end up inside the root, so a dot part is
    // rejected for its form and not for where it leads. The same goes for empty parts, as in
    // "Data//notes". The s suffix keeps the zero byte in its case: with ".txt" added after it, a C
    // file call would stop at the zero and open notes.txt.
    const Case cases[] = {
        {"Data/notes", true},
        {"Data/alias", true},   // a symlink that stays inside is an ordinary file
        {"Linked/notes", true},
        {"", false},
        {absolute, false},
        {"../Outside/secret", false},
        {"Data/../Data/notes", false},
        {"Data/..", false},
        {"./Data/notes", false},
        {"Data/./notes", false},
        {"Data\\notes", false},
        {"Data/notes.txt\0"s, false},
        {"/Data/notes", false},
        {"Data/notes/", false},
        {"Data//notes", false},
        {"Escape/secret", false},
        {"Data/leak", false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        const auto text = Store().Load<TextAsset>(c.path);
        EXPECT_EQ(text != nullptr, c.found);
        // Checks the contents too, so that a path which is found must lead to the file inside the
        // root and not to the one beside it.
        if (text) {
            EXPECT_EQ(text->text(), "inside");
        }
    }
    EXPECT_TRUE(log.Lines().empty());

    // Folder names follow the same rules as asset paths. "Data/" and "/Data" are refused although
    // plain "Data" lists two assets.
    for (const char* folder : {"..", "Escape", "./Data", "Data/", "/Data"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(Store().LoadAll<TextAsset>(folder).empty());
    }
    // A listing skips the leaking symlink and keeps the one that stays inside.
    EXPECT_EQ(PathsOf(Store().LoadAll<TextAsset>("Data")), (std::vector<std::string>{"Data/alias", "Data/notes"}));
}

// The listing stays in the one folder, so "UI/Nested/c" is absent. Two files that share a path,
// a.svg and a.png, give one entry, the same one that Load would pick.
TEST_F(ResourcesStoreTest, LoadAllListsOneFolderSortedAndOfTheKindOnly) {
    Put("top.txt", FromText("top"));
    Put("UI/b.png", Png(1, 1));
    Put("UI/a.svg", Svg(R"(width="1" height="1")"));
    Put("UI/a.png", Png(2, 2));
    Put("UI/中.jpg", Jpeg(3, 3));
    Put("UI/readme.txt", FromText("not an image"));
    Put("UI/Nested/c.png", Png(1, 1));
    // A folder whose name ends like an image must not be taken for a file and opened.
    std::filesystem::create_directories(Temp().Resolve("Resources/UI/folder.png"));

    const auto textures = Store().LoadAll<Texture>("UI");
    // Paths are ordered by their bytes. In UTF-8 "中" starts with a byte above those of the ASCII
    // letters, so it comes last.
    EXPECT_EQ(PathsOf(textures), (std::vector<std::string>{"UI/a", "UI/b", "UI/中"}));
    EXPECT_EQ(textures[0]->fileType(), Texture::FileType::Png);  // the preferred ending of "UI/a"
    // The empty string names the root when listing, although Load refuses it as an asset path.
    EXPECT_EQ(PathsOf(Store().LoadAll<TextAsset>("")), std::vector<std::string>{"top"});
    EXPECT_TRUE(Store().LoadAll<Texture>("Nowhere").empty());
}

// An overlay takes the place of the Resources folder itself, so its files start at "UI/" with no
// "Resources/" in front.
TEST_F(ResourcesStoreTest, OverlaysShadowTheBaseAndEarlierOverlays) {
    TempFolder mod;
    TempFolder test;
    Put("UI/A.png", Png(1, 1));
    Put("UI/B.png", Png(2, 2));
    Put("UI/Base.png", Png(3, 3));
    mod.Write("UI/A.svg", Svg(R"(width="10" height="10")"));  // shadows the base even with a later ending
    mod.Write("UI/B.png", Png(20, 20));
    test.Write("UI/B.jpg", Jpeg(30, 30));
    test.Write("UI/C.png", Png(40, 40));
    // The order of these two calls decides who wins, because the overlay added last is searched
    // first. For UI/B, test's 30-pixel JPEG therefore beats mod's 20-pixel PNG and the base's
    // 2-pixel one. The folder is settled before the ending is considered.
    Store().AddOverlay(mod.path());
    Store().AddOverlay(test.path());

    EXPECT_EQ(Store().Load<Texture>("UI/A")->width(), 10);
    EXPECT_EQ(Store().Load<Texture>("UI/B")->width(), 30);
    EXPECT_EQ(Store().Load<Texture>("UI/B")->file(), test.Resolve("UI/B.jpg"));
    std::vector<int> widths;
    for (const auto& t : Store().LoadAll<Texture>("UI")) widths.push_back(t->width());
    EXPECT_EQ(widths, (std::vector<int>{10, 30, 3, 40}));  // UI/A, UI/B, UI/Base, UI/C

    // Removing the overlays brings back the base files they hid, so UI/A is 1 pixel wide again.
    // UI/C existed only in an overlay and is gone, which leaves A, B and Base.
    Store().ClearOverlays();
    EXPECT_EQ(Store().Load<Texture>("UI/A")->width(), 1);
    EXPECT_EQ(Store().Load<Texture>("UI/C"), nullptr);
    EXPECT_EQ(Store().LoadAll<Texture>("UI").size(), 3u);
}

TEST_F(ResourcesStoreTest, ACorruptFileIsAnErrorWhereAMissingOneIsNone) {
    const auto file = Put("音乐/坏.wav", FromText("RIFF"));

    EXPECT_EQ(Store().Load<AudioClip>("音乐/好"), nullptr);
    try {
        Store().Load<AudioClip>("音乐/坏");
        ADD_FAILURE() << "no ResourceError";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.file(), file);
        // Compares the whole message, so its wording is fixed: the kind, the path as asked for,
        // the full file name and then the fault.
        EXPECT_EQ(std::string(e.what()), "cannot load AudioClip \"音乐/坏\" from " + file.string() + ": not a WAV file");
    }
    // One bad file makes the entire listing throw; it is not skipped to return the rest.
    EXPECT_THROW(Store().LoadAll<AudioClip>("音乐"), ResourceError);
}

TEST_F(ResourcesStoreTest, AnUnreadableFileIsAnErrorNamingIt) {
    // Root may read a file whatever its permission bits say, so the load would succeed and the
    // test would fail for no reason.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
    const auto file = Put("Data/locked.txt", FromText("secret"));
    std::filesystem::permissions(file, std::filesystem::perms::none);

    try {
        Store().Load<TextAsset>("Data/locked");
        ADD_FAILURE() << "no ResourceError";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

// The cache key is path and kind together, so the texture and the sprite of one path are two
// entries. A sprite loads its texture through the same cache, which is why the count is 2 and not
// 3.
TEST_F(ResourcesStoreTest, CachesOneObjectPerPathAndKindUntilTheFoldersChange) {
    Put("UI/Icon.png", Png(8, 8));

    const auto texture = Store().Load<Texture>("UI/Icon");
    const auto sprite = Store().Load<Sprite>("UI/Icon");
    EXPECT_EQ(Store().Load<Texture>("UI/Icon"), texture);
    EXPECT_EQ(Store().Load<Sprite>("UI/Icon"), sprite);
    EXPECT_EQ(Store().LoadAll<Texture>("UI").at(0), texture);
    EXPECT_EQ(Store().CachedCount(), 2u);

    // Cached assets may be shadowed by a new folder, so the store lets go of them.
    TempFolder mod;
    Store().AddOverlay(mod.path());
    EXPECT_EQ(Store().CachedCount(), 0u);
    // The test still holds the old texture, so its address cannot be used again. A different
    // pointer therefore proves that the file was loaded anew.
    EXPECT_NE(Store().Load<Texture>("UI/Icon"), texture);
}

TEST_F(ResourcesStoreTest, UnloadUnusedAssetsReleasesOnlyWhatNothingHolds) {
    Put("Data/kept.txt", FromText("kept"));
    Put("Data/dropped.txt", FromText("dropped"));
    Put("UI/Held.png", Png(4, 4));
    Put("UI/Loose.png", Png(4, 4));
    const auto kept = Store().Load<TextAsset>("Data/kept");
    // The shared pointer returned by Load dies at the end of this statement and leaves the cache
    // as the only owner. The weak pointer lets the test see the object go without keeping it
    // alive.
    const std::weak_ptr<TextAsset> dropped = Store().Load<TextAsset>("Data/dropped");
    auto sprite = Store().Load<Sprite>("UI/Held");
    const std::weak_ptr<Texture> spriteTexture = sprite->texture();
    Store().Load<Texture>("UI/Loose");
    // Kept, dropped, the sprite, the sprite's texture and the loose texture make five.
    ASSERT_EQ(Store().CachedCount(), 5u);

    // The call only queues the work. Nothing is released until the next poll, so the operation is
    // not done and the count is still 5.
    const auto unload = Store().UnloadUnusedAssets();
    EXPECT_FALSE(unload->isDone());
    EXPECT_EQ(Store().CachedCount(), 5u);
    AsyncOperation::PollAll();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(Store().CachedCount(), 3u);  // kept, the sprite and the texture it holds
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(Store().Load<TextAsset>("Data/kept"), kept);
    // If the texture had been released, lock() would give null and the fresh load would not match
    // it.
    EXPECT_EQ(Store().Load<Texture>("UI/Held"), spriteTexture.lock());

    // Once the sprite goes, its texture is held by the cache alone and goes in the same round.
    sprite.reset();
    // The returned operation is not kept, yet the next poll must still carry it out. The texture
    // becomes unused only when the cache lets go of the sprite, so a single pass that visited the
    // texture first would leave it behind. Only the kept text remains.
    Store().UnloadUnusedAssets();
    AsyncOperation::PollAll();
    EXPECT_EQ(Store().CachedCount(), 1u);
    EXPECT_TRUE(spriteTexture.expired());
}

// The asset is already cached when the request is made, and the request still waits for a poll.
// Callers can thus rely on having time to add a completion callback before it runs.
TEST_F(ResourcesStoreTest, LoadAsyncCompletesOnALaterPoll) {
    Put("Data/notes.txt", FromText("notes"));
    const auto loaded = Store().Load<TextAsset>("Data/notes");

    const auto request = Store().LoadAsync<TextAsset>("Data/notes");
    bool completed = false;
    request->AddCompleted([&](AsyncOperation&) { completed = true; });
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->asset(), nullptr);
    EXPECT_FALSE(completed);

    AsyncOperation::PollAll();
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(completed);
    // The request delivers the cached object itself. Asking for it as another kind gives null
    // instead of a wrongly typed pointer.
    EXPECT_EQ(request->assetAs<TextAsset>(), loaded);
    EXPECT_EQ(request->assetAs<Texture>(), nullptr);
    EXPECT_TRUE(request->error().empty());
}

// Asynchronous loads do not throw. A missing or refused path ends with an empty error and a silent
// log, while a corrupt file ends with an error text that is also logged once, word for word.
TEST_F(ResourcesStoreTest, LoadAsyncOfNothingOrOfACorruptFileCompletesWithoutAnAsset) {
    const auto file = Put("UI/Broken.png", FromText("not an image"));
    LogCapture log;

    const auto missing = Store().LoadAsync<Texture>("UI/Missing");
    const auto refused = Store().LoadAsync<Texture>("../UI/Broken");
    const auto broken = Store().LoadAsync<Texture>("UI/Broken");
    AsyncOperation::PollAll();

    for (const auto& request : {missing, refused, broken}) {
        SCOPED_TRACE(request->resourcePath());
        EXPECT_TRUE(request->isDone());
        EXPECT_EQ(request->asset(), nullptr);
    }
    EXPECT_TRUE(missing->error().empty());
    EXPECT_TRUE(refused->error().empty());
    EXPECT_NE(broken->error().find(file.string()), std::string::npos) << broken->error();
    EXPECT_NE(broken->error().find("not a PNG image"), std::string::npos) << broken->error();
    // Must stop the test if it fails, since the next lines read the first log entry.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Log::Level::Error);
    EXPECT_EQ(log.Lines()[0].text, broken->error());
}

}  // namespace
