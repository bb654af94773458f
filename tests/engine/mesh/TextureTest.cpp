// 2-D textures: decoding through the store, readable pixels, and packing atlases.
#include <gtest/gtest.h>

#include "../assets/StoreFixture.h"
#include "engine/assets/ResourceError.h"
#include "engine/mesh/Texture2D.h"

using namespace engine;
using namespace assets_test;

namespace {

// Every pixel gets the same colour, so a test may sample anywhere in the packed copy and still
// know which texture it came from. SetPixels32 is handed exactly width * height pixels.
std::shared_ptr<Texture2D> Filled(int width, int height, Color32 color) {
    auto t = std::make_shared<Texture2D>(width, height);
    std::vector<Color32> pixels(static_cast<std::size_t>(width * height), color);
    t->SetPixels32(pixels);
    return t;
}

// Gives each index its own colour: 0 is {40, 0, 200, 255} and 1 is {80, 1, 200, 255}. Red wraps
// from index 6 on (280 becomes 24), but green still holds the index itself, so the colours stay
// distinct up to 255.
Color32 Shade(std::size_t i) { return {static_cast<std::uint8_t>(40 * (i + 1)), static_cast<std::uint8_t>(i), 200, 255}; }

class Texture2DStore : public StoreFixture {};

TEST_F(Texture2DStore, DecodesWithTheBottomRowFirst) {
    // In SVG y grows downwards, so the red bar without a y is the top row and the blue one at y =
    // 1 is the bottom.
    Put("Textures/Split.svg", FromText(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2">
      <rect width="4" height="1" fill="#FF0000"/><rect y="1" width="4" height="1" fill="#0000FF"/></svg>)"));
    const auto texture = Store().Load<Texture2D>("Textures/Split");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 2);
    // Row 0 is the bottom of the picture, hence blue here and red at y = 1. A decoder that kept
    // the file's own row order would swap the two.
    EXPECT_EQ(texture->GetPixel(0, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(texture->GetPixel(3, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(texture->GetPixel(9, -3), texture->GetPixel(3, 0)) << "coordinates clamp to the edges";
}

TEST_F(Texture2DStore, AnUndecodableImageIsAnErrorNamingTheFileAndHarmsNoOther) {
    // A PNG header with no image after it.
    Put("Textures/Broken.png", Png(3, 2));
    // Both files are in the store before the first load, so the good one is loaded by a store that
    // has just met a failure.
    Put("Textures/Good.svg", Svg(R"(width="3" height="2")"));
    try {
        Store().Load<Texture2D>("Textures/Broken");
        // FAIL leaves the test at once, so the second load is tried only after the first has
        // thrown.
        FAIL() << "no error";
    } catch (const ResourceError& e) {
        // The load asks for the name without an extension, while the message has to give the
        // actual file with it.
        EXPECT_NE(std::string(e.what()).find("Broken.png"), std::string::npos) << e.what();
    }
    const auto good = Store().Load<Texture2D>("Textures/Good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->width(), 3);
}

TEST(Texture2DPixels, AnUnreadableTextureRefusesScriptsButStillHoldsItsPixels) {
    auto t = Filled(2, 2, {1, 2, 3, 4});
    // Passing true gives up script access: from here on GetPixels32 and SetPixel throw, while
    // pixelData() still reads the pixels.
    t->Apply(true);
    EXPECT_FALSE(t->isReadable());
    EXPECT_THROW(t->GetPixels32(), std::logic_error);
    EXPECT_THROW(t->SetPixel(0, 0, {}), std::logic_error);
    EXPECT_EQ(t->pixelData()[3], (Color32{1, 2, 3, 4}));
    // A fresh texture is readable, so this throw comes from the coordinate: x = 2 is one past the
    // last column. Writing does not clamp as GetPixel does.
    EXPECT_THROW(Filled(2, 2, {})->SetPixel(2, 0, {}), std::out_of_range);
    EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
}

// One row of the table below. The sizes stand in the order in which the textures are passed, and a
// texture's index also picks its Shade.
struct PackCase {
    const char* name;
    std::vector<std::pair<int, int>> sizes;  // {0, 0} for a null texture
    int padding;
    int maxSize;
    // The expected size may come out turned: a case that gives 512 by 256 also accepts 256 by 512.
    int atlasWidth, atlasHeight;  // 0: only bounded by maxSize
};

class PackTextures : public testing::TestWithParam<PackCase> {};

// Every rectangle in the atlas, apart from the others by the padding, holding its texture's
// pixels, and the atlas no bigger than maxSize (and exactly the expected size where given).
TEST_P(PackTextures, PlacesEveryTextureApartInsideTheLimit) {
    const PackCase& c = GetParam();
    std::vector<std::shared_ptr<Texture2D>> textures;
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
        textures.push_back(c.sizes[i].first ? Filled(c.sizes[i].first, c.sizes[i].second, Shade(i)) : nullptr);
    // The starting size differs from each expected atlas size, so a case that names one passes
    // only if PackTextures resizes the atlas.
    Texture2D atlas(1920, 1920);

    const std::vector<TextureRect> rects = atlas.PackTextures(textures, c.padding, c.maxSize);

    // Fatal on purpose, since the loops below index both vectors with the same i.
    ASSERT_EQ(rects.size(), textures.size());
    EXPECT_LE(atlas.width(), c.maxSize);
    EXPECT_LE(atlas.height(), c.maxSize);
    // Equal area and equal longer side together fix the size except for its orientation. Area
    // alone would let 1024 by 128 pass for 512 by 256.
    if (c.atlasWidth) {
        EXPECT_EQ(atlas.width() * atlas.height(), c.atlasWidth * c.atlasHeight) << atlas.width() << "x" << atlas.height();
        EXPECT_EQ(std::max(atlas.width(), atlas.height()), std::max(c.atlasWidth, c.atlasHeight));
    }
    // Rectangles are fractions of the atlas, so the final width and height turn them back into
    // pixels.
    const auto W = static_cast<float>(atlas.width()), H = static_cast<float>(atlas.height());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(i);
        const TextureRect& r = rects[i];
        // A null texture keeps its place in the result with a default rectangle, so later indices
        // still match. It has no pixels to compare.
        if (!textures[i]) {
            EXPECT_EQ(r, TextureRect{});
            continue;
        }
        EXPECT_GE(r.xMin(), 0.0f);
        EXPECT_GE(r.yMin(), 0.0f);
        EXPECT_LE(r.xMax(), 1.0f + 1e-6f);
        EXPECT_LE(r.yMax(), 1.0f + 1e-6f);
        // The centre in pixels: a rectangle from 0.5 to 1 in an atlas 512 wide gives 0.75 * 512 =
        // 384.
        const int cx = static_cast<int>((r.xMin() + r.xMax()) * 0.5f * W), cy = static_cast<int>((r.yMin() + r.yMax()) * 0.5f * H);
        EXPECT_EQ(atlas.GetPixel(cx, cy), Shade(i));
        // The lowest corner catches a rectangle that starts a pixel too early, which the centre
        // would not show.
        EXPECT_EQ(atlas.GetPixel(static_cast<int>(r.xMin() * W), static_cast<int>(r.yMin() * H)), Shade(i));
        // Looking back at earlier rectangles only compares each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            const TextureRect& o = rects[j];
            if (!textures[j]) continue;
            // Of the two differences on an axis, one is the gap if the rectangles are apart there,
            // and both are negative if they overlap. Being apart on one axis is enough: two 256
            // squares side by side give gapX = 0 and gapY = -256, and the larger, 0, meets a
            // padding of 0.
            const float gapX = std::max(o.xMin() - r.xMax(), r.xMin() - o.xMax()) * W;
            const float gapY = std::max(o.yMin() - r.yMax(), r.yMin() - o.yMax()) * H;
            EXPECT_GE(std::max(gapX, gapY), static_cast<float>(c.padding) - 1e-3f) << "with " << j;
        }
    }
}

// Two 1500 squares need 3000 on one side, and a texture 900 tall exceeds 512 by itself, so these
// cases pass only if the textures are scaled down. The names become part of the test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, PackTextures,
                         testing::Values(PackCase{"TwoSquaresSideBySide", {{256, 256}, {256, 256}}, 0, 1920, 512, 256},
                                         PackCase{"FourFillASquare", {{128, 128}, {128, 128}, {128, 128}, {128, 128}}, 0, 1920, 256, 256},
                                         PackCase{"OneKeepsItsSize", {{300, 20}}, 0, 1920, 300, 20},
                                         PackCase{"PaddingKeepsThemApart", {{100, 50}, {30, 60}, {100, 50}, {7, 7}}, 4, 1920, 0, 0},
                                         PackCase{"TooBigTogetherShrinkAlike", {{1500, 1500}, {1500, 1500}}, 0, 1920, 0, 0},
                                         PackCase{"TallerThanTheLimit", {{10, 900}}, 2, 512, 0, 0},
                                         PackCase{"NullTexturesTakeNoRoom", {{64, 64}, {0, 0}, {64, 64}}, 0, 1920, 128, 64}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PackTexturesSharing, ATextureGivenMoreThanOnceIsPackedOnceAndSharesItsRectangle) {
    Texture2D atlas(1920, 1920);
    const auto brick = Filled(64, 64, Shade(0)), stone = Filled(64, 64, Shade(1));
    // The first uses are at indices 0 and 1; indices 2, 3 and 4 repeat them and must get equal
    // rectangles.
    const std::vector<std::shared_ptr<Texture2D>> textures{brick, stone, brick, brick, stone};
    const auto rects = atlas.PackTextures(textures, 0, 1920);
    ASSERT_EQ(rects.size(), textures.size());
    // Two 64 squares cover 8192 pixels, which is 128 * 64. Packing all five entries would need
    // 20480.
    EXPECT_EQ(atlas.width() * atlas.height(), 128 * 64) << "two textures' room, no more";
    EXPECT_EQ(rects[2], rects[0]);
    EXPECT_EQ(rects[3], rects[0]);
    EXPECT_EQ(rects[4], rects[1]);
    EXPECT_NE(rects[0], rects[1]);
}

TEST(PackTexturesShrinking, KeepsTheProportionsOfTexturesScaledDown) {
    Texture2D atlas(1, 1);
    // Side by side these need 3000 pixels and stacked they need 2250, both above 1920, so some
    // scaling is unavoidable.
    const std::vector<std::shared_ptr<Texture2D>> textures{Filled(1500, 1500, {}), Filled(1500, 750, {})};
    const auto rects = atlas.PackTextures(textures, 0, 1920);
    // The atlas size is read after packing, because the rectangles are fractions of the new size
    // and not of the 1 by 1 it began with.
    const float w0 = rects[0].width * atlas.width(), w1 = rects[1].width * atlas.width();
    const float h1 = rects[1].height * atlas.height();
    EXPECT_LT(w0, 1500.0f);
    // Equal widths must stay equal and the second height must stay half its width, as 750 is to
    // 1500. The tolerance of one pixel leaves room for rounding to whole pixels.
    EXPECT_NEAR(w0, w1, 1.0f);
    EXPECT_NEAR(h1, w1 / 2.0f, 1.0f);
}

TEST(PackTexturesErrors, NameWhatIsWrongAndLeaveTheAtlasAlone) {
    auto unreadable = Filled(4, 4, {});
    unreadable->Apply(true);
    struct Case {
        std::vector<std::shared_ptr<Texture2D>> textures;
        int padding, maxSize;
        const char* message;
    };
    // Texture positions in messages count from 0. In the last case no shrinking can help: the
    // textures are already one pixel, and in a 2 by 2 atlas no two pixels have a free pixel
    // between them.
    const Case cases[] = {
        {{Filled(4, 4, {}), unreadable}, 0, 64, "PackTextures: texture 1 (a texture made in memory) is not readable"},
        {{Filled(4, 4, {})}, -1, 64, "PackTextures: the padding is negative (-1)"},
        {{Filled(4, 4, {})}, 0, 0, "PackTextures: the maximum size is below 1 (0)"},
        {{Filled(1, 1, {}), Filled(1, 1, {}), Filled(1, 1, {})}, 1, 2, "PackTextures: 3 textures do not fit in 2x2 with padding 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new atlas for each case, with a size and colour of its own, so that any change made
        // before the throw shows in the checks after it.
        auto atlas = Filled(8, 8, {9, 9, 9, 9});
        try {
            atlas->PackTextures(c.textures, c.padding, c.maxSize);
            // Unlike FAIL this does not return, so the atlas is still checked and the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(atlas->width(), 8);
        EXPECT_EQ(atlas->GetPixel(3, 3), (Color32{9, 9, 9, 9}));
    }
}

}  // namespace
