#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Workers.h"
#include "engine/core/GameObject.h"
#include "engine/image/ImageDecoder.h"
#include "engine/platform/Platform.h"
#include "engine/platform/TempFolder.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/sdl/RasterDiskCache.h"
#include "engine/render/sdl/RasterPool.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "RenderImages.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::RasterDiskCache;

// A canvas whose reference matches the 320x180 drawing area, with a panel holding a picture.
class PreparedPicturesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Platform::SetScreenSize(320, 180);
    }
    void TearDown() override {
        // The engine holds a bare pointer to the renderer, and the renderer was built on the
        // presenter, so they go in this order: unregister, renderer, presenter. The check covers a
        // test that ends before Start.
        if (renderer) Eng().RemoveSystem(renderer.get());
        renderer.reset();
        presenter.reset();
        EngineTest::TearDown();
        engine::Platform::ResetToDefaults();
    }

    // With 0 threads nothing is made ahead, and each picture is rasterised by the draw that first
    // needs it. A test that calls this twice must remove the old renderer from the engine first,
    // because the assignment below destroys it.
    void Start(int rasterThreads) {
        presenter = engine::SdlPresenter::Headless(320, 180, rasterThreads);
        renderer = std::make_unique<engine::CanvasRenderer>(*presenter);
        Eng().AddSystem(renderer.get());
    }

    // A canvas with a shown picture, and a panel (inactive unless `shown`) with another.
    GameObject* MakeScreen(bool shown) {
        // The two pictures lie side by side: the shown one spans x 0 to 150 and the panel 160 to
        // 310, both y 0 to 90. A probe at (200, 40) therefore lands in the left half of the panel,
        // which ends at 235.
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>()->SetReferenceResolution({320, 180});
        Picture(canvas, "Shown", 0, render_test::SplitSvg(16, 8, "#ff0000", "#00ff00"));
        GameObject* panel = Picture(canvas, "Panel", 160, render_test::SplitSvg(10, 10, "#0000ff", "#ffff00"));
        panel->SetActive(shown);
        return panel;
    }

    static GameObject* Picture(GameObject* parent, const std::string& name, float x, std::shared_ptr<engine::Texture> t) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        auto& rt = engine::RectTransform::Require(*go);
        // Anchors and pivot at the top left make the anchored position count from the canvas's top
        // left corner, so x is the picture's left edge in pixels.
        rt.SetAnchors({0, 1}, {0, 1});
        rt.SetPivot({0, 1});
        rt.SetAnchoredPosition({x, 0});
        rt.SetSizeDelta({150, 90});
        go->AddComponent<engine::Image>()->SetSprite(std::make_shared<engine::Sprite>(std::move(t)));
        return go;
    }

    std::unique_ptr<engine::SdlPresenter> presenter;
    std::unique_ptr<engine::CanvasRenderer> renderer;
};

class PreparedPicturesByWorkersTest : public PreparedPicturesTest, public testing::WithParamInterface<int> {};

// On worker threads, and as slices of the main loop where there are no threads (the browser).
INSTANTIATE_TEST_SUITE_P(ThreadsOrSlices, PreparedPicturesByWorkersTest, testing::Values(2, engine::RasterPool::kSliced));

TEST_P(PreparedPicturesByWorkersTest, AHiddenPanelsPictureIsMadeAheadSoShowingItMakesNothing) {
    Start(GetParam());
    GameObject* panel = MakeScreen(false);
    Frame();
    // The shown picture is made by whoever gets to it first; the hidden one only by a worker.
    presenter->rasterPool().Drain();
    const std::size_t madeAtDraw = presenter->textures().madeAtDraw();
    panel->SetActive(true);
    Frame();
    EXPECT_EQ(presenter->textures().madeAtDraw(), madeAtDraw);
    EXPECT_EQ(presenter->textures().madeAhead() + madeAtDraw, 2u);
    EXPECT_EQ(presenter->rasterPool().jobCount(), 0u);
}

// The panel is already visible, so its first sprite is made and drawn before the count is taken.
// Only the new sprite could raise the count after that.
TEST_F(PreparedPicturesTest, ASpriteAskedForIsMadeAheadAtItsImagesPlace) {
    Start(2);
    GameObject* panel = MakeScreen(true);
    Frame();
    presenter->rasterPool().Drain();
    const std::size_t madeAtDraw = presenter->textures().madeAtDraw();
    auto* image = panel->GetComponent<engine::Image>();
    auto next = std::make_shared<engine::Sprite>(render_test::SolidSvg(7, 3, "#00ffff"));
    image->Prepare(next);
    // This frame runs between Prepare and Drain so that the request is dealt with while the old
    // sprite is still the one shown. The sprite is swapped only once its raster is finished.
    Frame();
    presenter->rasterPool().Drain();
    image->SetSprite(next);
    Frame();
    EXPECT_EQ(presenter->textures().madeAtDraw(), madeAtDraw);
    EXPECT_TRUE(render_test::PixelIs(presenter->ReadPixels(), 200, 40, 0, 255, 255));
}

// The same scene objects are drawn twice, first with no workers and then with two, and the whole
// images are compared byte for byte. The single pixel at the end guards against two equally blank
// images passing.
TEST_F(PreparedPicturesTest, PicturesLookTheSameMadeAheadOrWhenDrawn) {
    Start(0);
    MakeScreen(true);
    Frame();
    const engine::PixelImage without = presenter->ReadPixels();
    EXPECT_EQ(presenter->textures().madeAtDraw(), 2u);

    // Start replaces the renderer, so the engine must let go of the old one before it is
    // destroyed.
    Eng().RemoveSystem(renderer.get());
    Start(2);
    Frame();
    EXPECT_EQ(presenter->ReadPixels().rgba, without.rgba);
    EXPECT_TRUE(render_test::PixelIs(without, 200, 40, 0, 0, 255));
}

// From when the frame being drawn asks for a picture until that frame is shown, the workers start
// nothing else: the frame has the cores and the memory to itself. A job still queued is made by
// whoever takes it, so `ahead` tells whether a worker got to it.
TEST(RasterPoolOrder, PicturesForLaterWaitWhileAFrameWaitsUntilItIsShown) {
    using engine::PrepareFor;
    // The null argument means no disk cache, which the polling below relies on: finished rasters
    // then show up in readyBytes.
    engine::RasterPool pool(2, nullptr);
    const auto now = render_test::SolidSvg(10, 10, "#110000");
    const auto later = render_test::SolidSvg(10, 10, "#220000");
    const auto madeAhead = [&] {
        // Without a disk cache a finished raster waits in memory.
        for (int i = 0; i < 500 && pool.readyBytes() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Take hands over a raster even if no worker has begun it, by making it on the calling
        // thread. That is why the wait above gives up after 500 steps of 10 ms, about 5 seconds,
        // and `ahead` decides the result.
        const std::optional<engine::RasterPool::Raster> taken = pool.Take(*later, 40, 40);
        return taken && taken->pixels && taken->ahead;
    };

    pool.Submit(later, 40, 40);
    EXPECT_TRUE(madeAhead()) << "with no frame waiting, a picture for later is made at once";

    pool.Submit(now, 40, 40, PrepareFor::ThisFrame);
    pool.Submit(later, 40, 40);
    // Taking the frame's own picture does not end the hold on later work; only FrameShown does, as
    // the last block checks.
    ASSERT_TRUE(pool.Take(*now, 40, 40));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // time enough for an idle worker
    const std::optional<engine::RasterPool::Raster> early = pool.Take(*later, 40, 40);
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->ahead) << "started before the frame that waited was shown";

    pool.Submit(now, 40, 40, PrepareFor::ThisFrame);
    pool.Submit(later, 40, 40);
    ASSERT_TRUE(pool.Take(*now, 40, 40));
    // The one difference from the block before: the frame is reported as shown, and the queued
    // picture may start.
    pool.FrameShown();
    EXPECT_TRUE(madeAhead()) << "still held after the frame was shown";
}

// Sliced, the jobs wait for the main loop's slices, and the slices keep the workers' order: the
// picture a frame waits for first, nothing for later while that frame is not shown yet.
TEST(RasterPoolOrder, SlicesOfTheMainLoopMakeJobsInTheWorkersOrder) {
    using engine::PrepareFor;
    namespace workers = engine::workers;
    engine::RasterPool pool(engine::RasterPool::kSliced, nullptr);
    const auto now = render_test::SolidSvg(10, 10, "#110000");
    const auto later = render_test::SolidSvg(10, 10, "#220000");
    const auto takenAhead = [&](const engine::Texture& t) {
        const std::optional<engine::RasterPool::Raster> taken = pool.Take(t, 40, 40);
        return taken && taken->pixels && taken->ahead;
    };

    pool.Submit(later, 40, 40);
    EXPECT_EQ(pool.readyBytes(), 0u) << "made before the loop gave it a slice";
    EXPECT_FALSE(workers::RunSlices(std::chrono::seconds(5))) << "work left with time to spare";
    EXPECT_GT(pool.readyBytes(), 0u);
    EXPECT_TRUE(takenAhead(*later));

    // One round of slices makes one picture: the one the frame waits for, though asked for last.
    pool.Submit(later, 40, 40);
    pool.Submit(now, 40, 40, PrepareFor::ThisFrame);
    EXPECT_TRUE(workers::RunSlices(std::chrono::seconds(0)));
    EXPECT_TRUE(takenAhead(*now));
    EXPECT_EQ(pool.readyBytes(), 0u) << "the picture for later was made in the same round";

    // Until that frame is shown, the slices start nothing for later.
    workers::RunSlices(std::chrono::seconds(5));
    EXPECT_EQ(pool.readyBytes(), 0u) << "made while the frame that waited was not shown";
    pool.FrameShown();
    workers::RunSlices(std::chrono::seconds(5));
    EXPECT_TRUE(takenAhead(*later));
}

// Big pictures, each of its own colour, so no two share a raster.
std::vector<std::shared_ptr<engine::Texture>> ManyPictures(int count) {
    std::vector<std::shared_ptr<engine::Texture>> out;
    for (int i = 0; i < count; ++i) {
        // Room for '#', six hex digits and the terminator. The red channel is 10 + i, so picture 0
        // is #0a0000 and picture 7 has red 17; the pixel checks below count on this. Two digits
        // are enough while i stays at 245 or less.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x0000", 10 + i);
        out.push_back(render_test::SolidSvg(10, 10, colour));
    }
    return out;
}

// Eight pictures are drawn one per frame with no workers, about 46 MB in all against a bound that
// holds four. The bound is checked after each frame, not just at the end, and the last picture,
// with red 17, must still be readable.
TEST(RasterMemory, DrawnRastersStayWithinTheirBoundAndTheFrameOnScreenIsKept) {
    auto presenter = engine::SdlPresenter::Headless(200, 100, 0);
    const auto pictures = ManyPictures(8);
    // 1200 x 1200 is 5.76 MB of pixels: the bound holds four.
    for (const auto& picture : pictures) {
        presenter->BeginFrame(engine::Color::Black());
        presenter->DrawTexture(picture, {0, 0, 10, 10}, {0, 0, 1200, 1200}, engine::Color::White(), {});
        presenter->EndFrame();
        EXPECT_LE(presenter->textures().byteCount(), engine::TextureCache::kMaxBytes);
    }
    EXPECT_EQ(presenter->textures().rasterCount(), engine::TextureCache::kMaxBytes / (1200 * 1200 * 4));
    EXPECT_TRUE(render_test::PixelIs(presenter->ReadPixels(), 5, 5, 17, 0, 0));
}

TEST(RasterMemory, PicturesMadeAheadAndNeverShownAreLetGoBeyondTheirBound) {
    auto presenter = engine::SdlPresenter::Headless(200, 100, 2);
    const auto pictures = ManyPictures(8);
    for (const auto& picture : pictures) presenter->Prepare(picture, {0, 0, 10, 10}, {0, 0, 1200, 1200});
    presenter->rasterPool().Drain();
    // An empty frame draws none of the pictures but gives the presenter a frame in which to let
    // the surplus go. The lower check then makes sure it did not simply drop them all.
    presenter->BeginFrame(engine::Color::Black());
    presenter->EndFrame();
    EXPECT_LE(presenter->rasterPool().readyBytes(), engine::RasterPool::kMaxReadyBytes);
    EXPECT_GT(presenter->rasterPool().readyBytes(), 0u);
}

// With a disk cache the workers leave what they make on disk, and showing it reads it from there;
// a file gone meanwhile is made at once when shown.
TEST(RasterMemory, WithADiskCachePicturesMadeAheadWaitOnDiskNotInMemory) {
    for (const bool removeFiles : {false, true}) {
        SCOPED_TRACE(removeFiles ? "files removed before showing" : "files kept");
        engine::test::TempFolder folder;
        // The variable is set only while the presenter is created, which is when the cache folder
        // is picked up. Unsetting it straight afterwards keeps presenters made by later tests from
        // using this folder.
        ASSERT_EQ(setenv("VESK_RASTER_CACHE", folder.path().c_str(), 1), 0);
        auto presenter = engine::SdlPresenter::Headless(200, 100, 2);
        unsetenv("VESK_RASTER_CACHE");
        const auto pictures = ManyPictures(3);
        for (const auto& picture : pictures) presenter->Prepare(picture, {0, 0, 10, 10}, {0, 0, 1200, 1200});
        presenter->rasterPool().Drain();
        presenter->BeginFrame(engine::Color::Black());
        presenter->EndFrame();
        // Nothing waits in memory, yet there is one file for each of the three pictures.
        EXPECT_EQ(presenter->rasterPool().readyBytes(), 0u);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
        if (removeFiles)
            for (const auto& e : fs::directory_iterator(folder.path())) fs::remove(e.path());

        presenter->BeginFrame(engine::Color::Black());
        presenter->DrawTexture(pictures[1], {0, 0, 10, 10}, {0, 0, 1200, 1200}, engine::Color::White(), {});
        presenter->EndFrame();
        // A raster read back from its file counts as made ahead. With the file gone the same draw
        // has to make it, and the counts swap. Red 11 is picture 1 in both cases.
        EXPECT_EQ(presenter->textures().madeAhead(), removeFiles ? 0u : 1u);
        EXPECT_EQ(presenter->textures().madeAtDraw(), removeFiles ? 1u : 0u);
        EXPECT_TRUE(render_test::PixelIs(presenter->ReadPixels(), 5, 5, 11, 0, 0));
    }
}

// Another scene's pictures are made into the disk cache and forgotten, whoever held their
// assets (the laid-out copy they were seen in is gone at once); asked for again by a loaded
// screen, one is kept as that screen's are; without a disk cache none is asked for.
TEST(RasterMemory, AnotherScenesPicturesAreMadeOnlyIntoTheDiskCache) {
    struct Case {
        const char* name;
        bool disk;
        bool alsoForThisScene;  // else the asset asked with is let go at once, and another one drawn
        std::size_t filesMade, madeAhead, madeAtDraw;
    };
    // The numbers are files, made ahead, made at draw. With the asset let go, the file exists but
    // the pool has forgotten the job, so the draw counts as its own work. Asking again for this
    // scene keeps the job, and the draw counts as made ahead.
    for (const Case& c : {Case{"asset let go", true, false, 1, 0, 1}, Case{"asked for again", true, true, 1, 1, 0},
                          Case{"no disk cache", false, false, 0, 0, 1}}) {
        SCOPED_TRACE(c.name);
        engine::test::TempFolder folder;
        ASSERT_EQ(setenv("VESK_RASTER_CACHE", c.disk ? folder.path().c_str() : "off", 1), 0);
        auto presenter = engine::SdlPresenter::Headless(200, 100, 2);
        unsetenv("VESK_RASTER_CACHE");
        const engine::PixelRect source{0, 0, 10, 10}, dest{0, 0, 1200, 1200};
        auto picture = render_test::SolidSvg(10, 10, "#2a0000");
        presenter->Prepare(picture, source, dest, engine::PrepareFor::AnotherScene);
        if (!c.disk) {
            // Checked before Drain, so it shows that no job was queued at all, not that one had
            // already finished.
            EXPECT_EQ(presenter->rasterPool().jobCount(), 0u);
        }
        // The second request uses the same texture object. The other branch drops that object and
        // draws a new one with equal bytes, so only the content links it to the file.
        if (c.alsoForThisScene)
            presenter->Prepare(picture, source, dest);
        else
            picture = render_test::SolidSvg(10, 10, "#2a0000");  // the same content
        presenter->rasterPool().Drain();
        presenter->BeginFrame(engine::Color::Black());
        presenter->EndFrame();
        EXPECT_EQ(presenter->rasterPool().readyBytes(), 0u);
        // The job kept for this scene still counts while its pixels are on disk, which is why
        // readyBytes is 0 and the job count is 1.
        EXPECT_EQ(presenter->rasterPool().jobCount(), c.alsoForThisScene ? 1u : 0u);
        EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator())),
                  c.filesMade);

        presenter->BeginFrame(engine::Color::Black());
        presenter->DrawTexture(picture, source, dest, engine::Color::White(), {});
        presenter->EndFrame();
        EXPECT_EQ(presenter->textures().madeAhead(), c.madeAhead);
        EXPECT_EQ(presenter->textures().madeAtDraw(), c.madeAtDraw);
        EXPECT_TRUE(render_test::PixelIs(presenter->ReadPixels(), 5, 5, 42, 0, 0));
    }
}

// A cache kept for later launches also takes the pictures already drawn; one that goes with the
// run (the browser's) takes only those made for later, as nothing would read the others again.
TEST(RasterMemory, ACacheThatGoesWithTheRunKeepsOnlyPicturesForLater) {
    using engine::PrepareFor;
    for (const bool outlivesRun : {true, false}) {
        SCOPED_TRACE(outlivesRun ? "kept for later launches" : "gone with the run");
        engine::test::TempFolder folder;
        RasterDiskCache cache(folder.path(), RasterDiskCache::kDefaultBound, outlivesRun);
        engine::RasterPool pool(2, &cache);
        const auto files = [&] { return std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()); };

        const auto drawn = render_test::SolidSvg(10, 10, "#310000");
        pool.Submit(drawn, 40, 40, PrepareFor::ThisFrame);
        // Not taken before its write, a kept raster waits on disk instead.
        const std::optional<engine::RasterPool::Raster> taken = pool.Take(*drawn, 40, 40);
        ASSERT_TRUE(taken && (taken->pixels || taken->onDisk));
        pool.FrameShown();
        pool.Drain();
        const engine::RasterPool::Raster madeAtDraw =
            engine::RasterPool::Make(*render_test::SolidSvg(10, 10, "#320000"), 40, 40, &cache);
        ASSERT_TRUE(madeAtDraw.pixels);
        EXPECT_EQ(files(), outlivesRun ? 2 : 0);

        const auto later = render_test::SolidSvg(10, 10, "#330000");
        pool.Submit(later, 40, 40, PrepareFor::AnotherScene);
        pool.Drain();
        EXPECT_EQ(files(), outlivesRun ? 3 : 1);
        EXPECT_TRUE(cache.Read(later->bytes(), 40, 40)) << "the picture for later is read back from the cache";
    }
}

// --- the disk cache ---

class RasterDiskCacheTest : public ::testing::Test {
protected:
    // EXPECT is used because a function that returns a value cannot use ASSERT. With no file it
    // returns an empty path.
    fs::path OnlyFile() const {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder.path())) files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files[0];
    }
    engine::SharedSurface Pixels(int w, int h) const { return engine::ImageDecoder::Decode(*texture, w, h); }

    // The folder is declared before the cache because members are built in this order and the
    // cache takes its path.
    engine::test::TempFolder folder;
    RasterDiskCache cache{folder.path()};
    std::shared_ptr<engine::Texture> texture = render_test::SplitSvg(20, 10, "#ff0000", "#0000ff");
};

// A raster is found by both the image bytes and the size: one row more, or another colour in the
// picture, finds nothing. The comparison covers 40 x 20 x 4 = 3,200 bytes, and the opaque flag
// must come back as it was written.
TEST_F(RasterDiskCacheTest, GivesBackTheSamePixelsForTheSameContentAndSizeOnly) {
    const engine::SharedSurface made = Pixels(40, 20);
    cache.Write(texture->bytes(), 40, 20, made.get(), false);
    const auto read = cache.Read(texture->bytes(), 40, 20);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->surface->w, 40);
    EXPECT_EQ(std::memcmp(read->surface->pixels, made->pixels, 40 * 20 * 4), 0);
    EXPECT_FALSE(read->opaque);
    EXPECT_FALSE(cache.Read(texture->bytes(), 40, 21));
    EXPECT_FALSE(cache.Read(render_test::SplitSvg(20, 10, "#ff0000", "#00ff00")->bytes(), 40, 20));
}

struct Damage {
    const char* name;
    void (*apply)(const fs::path& file);
};

const Damage kDamages[] = {
    {"torn", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
    {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }},
    {"a pixel changed",
     [](const fs::path& f) {
         // Opening for both reading and writing keeps the content; writing alone would empty the
         // file. One byte near the end changes and the length does not, so a check of the size
         // alone would miss this damage.
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(static_cast<std::streamoff>(fs::file_size(f) - 5));
         io.put('\x7f');
     }},
    {"foreign bytes of the same length",
     [](const fs::path& f) {
         // The junk is built first because opening the stream below cuts the file to nothing, and
         // its size could no longer be read.
         const std::string junk(fs::file_size(f), 'x');
         std::ofstream(f, std::ios::binary) << junk;
     }},
    {"a folder in its place",
     [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
     }},
};

class RasterDiskCacheDamageTest : public RasterDiskCacheTest, public ::testing::WithParamInterface<Damage> {};

// Each kind of damage must read as a miss, and the read itself removes the bad file, so the next
// write starts afresh. A folder is also a miss but is left where it is, and the test ends there.
TEST_P(RasterDiskCacheDamageTest, ADamagedFileReadsAsNoRasterAndTheNextWriteMendsIt) {
    const engine::SharedSurface made = Pixels(40, 20);
    cache.Write(texture->bytes(), 40, 20, made.get(), false);
    const fs::path file = OnlyFile();
    GetParam().apply(file);
    EXPECT_FALSE(cache.Read(texture->bytes(), 40, 20));
    if (fs::is_directory(file)) return;  // not ours to remove
    EXPECT_FALSE(fs::exists(file));
    cache.Write(texture->bytes(), 40, 20, made.get(), false);
    EXPECT_TRUE(cache.Read(texture->bytes(), 40, 20));
}

INSTANTIATE_TEST_SUITE_P(Damages, RasterDiskCacheDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& each) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "a
                             // pixel changed" becomes a_pixel_changed. The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (const char* c = each.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(RasterDiskCacheTest, KeepsWithinItsBoundByDroppingTheLeastRecentlyUsed) {
    // Each 40x20 raster is 3,200 bytes of pixels and a header: three fit in 10,000 bytes.
    RasterDiskCache small(folder.path(), 10'000);
    // All four entries share these pixels. Only their keys differ, which is enough as the test
    // asks just whether an entry is present.
    const engine::SharedSurface made = Pixels(40, 20);
    std::vector<std::shared_ptr<engine::Texture>> images;
    for (const char* colour : {"#000001", "#000002", "#000003", "#000004"})
        images.push_back(render_test::SplitSvg(20, 10, "#ff0000", colour));
    // Every pass moves all files written so far back an hour, which leaves image 0 about three
    // hours old, image 1 two and image 2 one.
    for (std::size_t i = 0; i < 3; ++i) {
        small.Write(images[i]->bytes(), 40, 20, made.get(), false);
        // File times are coarse on some file systems: make the order plain.
        for (const auto& e : fs::directory_iterator(folder.path()))
            fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::hours(1));
    }
    ASSERT_TRUE(small.Read(images[0]->bytes(), 40, 20));  // now the most recently used
    // Four rasters need at least 12,800 bytes, so one has to go. The read above made image 0
    // recent, which leaves image 1 as the oldest and the one dropped.
    small.Write(images[3]->bytes(), 40, 20, made.get(), false);
    std::uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(folder.path())) total += e.file_size();
    EXPECT_LE(total, 10'000u);
    EXPECT_TRUE(small.Read(images[0]->bytes(), 40, 20));
    EXPECT_TRUE(small.Read(images[3]->bytes(), 40, 20));
    EXPECT_FALSE(small.Read(images[1]->bytes(), 40, 20));
}

TEST_F(RasterDiskCacheTest, AFolderThatCannotBeMadeOnlyMeansNoCache) {
    std::ofstream(folder.path() / "file") << "x";
    // The parent of this path is a regular file, so the folder cannot be created. Construction and
    // Write must both pass without throwing, and Read then finds nothing.
    RasterDiskCache blocked(folder.path() / "file" / "rasters");
    const engine::SharedSurface made = Pixels(40, 20);
    blocked.Write(texture->bytes(), 40, 20, made.get(), false);
    EXPECT_FALSE(blocked.Read(texture->bytes(), 40, 20));
}

}  // namespace
