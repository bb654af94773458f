// The shipped art as the game meets it. The story's own paths are checked by the story check;
// these are the pictures nobody else looks at: the sprites that templates and scenes name,
// where a wrong path draws nothing without a word, and the story's pictures themselves, which
// must rasterise to something visible.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Sprite.h"
#include "engine/image/ImageDecoder.h"

namespace {

namespace fs = std::filesystem;

fs::path Assets() { return fs::path(VESK_SOURCE_DIR) / "assets"; }

// Every template and scene document of the shipped assets.
std::vector<fs::path> Documents() {
    std::vector<fs::path> documents;
    for (const auto& entry : fs::recursive_directory_iterator(Assets())) {
        const fs::path ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".prefab" || ext == ".scene")) documents.push_back(entry.path());
    }
    return documents;
}

// The fraction of pixels that are not fully see-through.
double Covered(SDL_Surface* argb) {
    SDL_LockSurface(argb);
    std::size_t covered = 0;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 0) ++covered;
    }
    SDL_UnlockSurface(argb);
    return static_cast<double>(covered) / (static_cast<double>(argb->w) * argb->h);
}

class ShippedArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResourcesStore::Instance().Reset();
        engine::ResourcesStore::Instance().SetRoot(Assets() / "Resources");
    }
    void TearDown() override { engine::ResourcesStore::Instance().Reset(); }
};

TEST_F(ShippedArtTest, EverySpriteThatATemplateOrSceneNamesIsInTheStore) {
    std::set<std::string> dressed, missing;
    for (const fs::path& file : Documents()) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str())) << file;
        for (const pugi::xpath_node& image : doc.select_nodes("//Image[@sprite]")) {
            const std::string path = image.node().attribute("sprite").value();
            dressed.insert(file.filename().string());
            if (!engine::ResourcesStore::Instance().Load<engine::Sprite>(path))
                missing.insert(fs::relative(file, Assets()).string() + ": " + path);
        }
    }
    EXPECT_EQ(missing, std::set<std::string>{});
    // The screens the story game and the selection show are drawn with sprites, not flat colour.
    for (const char* file : {"00-Start.scene", "Panel-Start.prefab", "Panel-SceneUI.prefab"})
        EXPECT_TRUE(dressed.count(file)) << file << " names no sprite";
}

TEST_F(ShippedArtTest, EveryPictureOfTheStoryRasterisesToSomethingVisible) {
    const fs::path images = Assets() / "Resources" / "Images";
    std::size_t pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(images)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
        const std::string path = "Images/" + fs::relative(entry.path(), images).replace_extension().generic_string();
        SCOPED_TRACE(path);
        const std::shared_ptr<engine::Sprite> sprite = engine::ResourcesStore::Instance().Load<engine::Sprite>(path);
        ASSERT_NE(sprite, nullptr);
        const engine::Texture& texture = *sprite->texture();
        // A tenth of its size is enough to tell a drawing from an empty or broken one.
        const engine::SharedSurface pixels = engine::ImageDecoder::Decode(texture, texture.width() / 10 + 1, texture.height() / 10 + 1);
        EXPECT_GT(Covered(pixels.get()), 0.05);
        ++pictures;
    }
    EXPECT_GT(pictures, 0u);
}

}  // namespace
