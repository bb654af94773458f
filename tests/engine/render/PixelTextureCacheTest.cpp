// The renderer's copies of in-memory textures: one per tint while there is room, then the
// untinted one for the caller to tint; a new copy when the pixels change.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/mesh/Texture2D.h"
#include "engine/render/sdl/PixelTextureCache.h"

using namespace engine;

namespace {

class PixelTextureCacheTest : public testing::Test {
protected:
    void SetUp() override {
        target.reset(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888));
        renderer.reset(SDL_CreateSoftwareRenderer(target.get()));
        ASSERT_NE(renderer, nullptr);
    }
    // The middle pixel of the target with the copy drawn over black.
    std::uint32_t Shown(SDL_Texture* texture) {
        SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer.get());
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer.get(), texture, nullptr, nullptr);
        SDL_RenderPresent(renderer.get());
        return static_cast<const std::uint32_t*>(target->pixels)[4 * 8 + 4];
    }

    SurfacePtr target;
    RendererPtr renderer;
};

TEST_F(PixelTextureCacheTest, TintsGetCopiesWhileTheyFitThenTheCallerTints) {
    // 16 x 16 pixels are 1 KB: a 2 KB budget holds two tinted copies.
    PixelTextureCache cache(renderer.get(), 2048);
    auto texture = std::make_shared<Texture2D>(16, 16);
    const Color32 white{255, 255, 255, 255};
    for (std::uint8_t shade : {200, 100}) {
        const PixelTextureCache::Copy* copy = cache.Find(texture, {shade, shade, shade, 255}, 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->tinted);
    }
    const PixelTextureCache::Copy* third = cache.Find(texture, {50, 50, 50, 255}, 0);
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->tinted);
    EXPECT_EQ(third->texture, cache.Find(texture, white, 0)->texture) << "the untinted copy";
    EXPECT_TRUE(cache.Find(texture, {200, 200, 200, 255}, 0)->tinted) << "a tint it holds stays";

    texture->SetPixels32(std::vector<Color32>(16 * 16, Color32{255, 0, 0, 255}));
    EXPECT_EQ(Shown(cache.Find(texture, white, 2)->texture), 0xFFFF0000u) << "changed pixels, a new copy";
    EXPECT_EQ(Shown(cache.Find(texture, {200, 200, 200, 255}, 2)->texture), 0xFFC80000u) << "a held tint, made anew";
    EXPECT_EQ(cache.Find(nullptr, white, 2), nullptr);
}

TEST_F(PixelTextureCacheTest, CopiesOfGoneOrIdleTexturesAreSweptAway) {
    PixelTextureCache cache(renderer.get());
    auto kept = std::make_shared<Texture2D>(4, 4), dropped = std::make_shared<Texture2D>(4, 4);
    cache.Find(kept, {255, 255, 255, 255}, 0);
    cache.Find(dropped, {255, 255, 255, 255}, 0);
    dropped.reset();
    cache.Sweep(1);
    EXPECT_EQ(cache.size(), 1u);
    cache.Sweep(1 + PixelTextureCache::kIdleFrames + 1);
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
