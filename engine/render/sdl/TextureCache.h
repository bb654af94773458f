#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Presenter.h"
#include "engine/sdl/SdlHandles.h"

namespace engine {

class RasterPool;
class RasterDiskCache;
class Texture;

// The renderer's copies of texture assets, each at the sizes it is drawn at. An entry holds
// only a weak reference to its asset, so releasing the asset lets Sweep free the pixels too.
//
// How a size is picked depends on the renderer. A GPU scales for free, so a vector image is kept
// once per size bucket (quarter octaves, rounded up: sharp without a raster per pixel of an
// animated size) and a bitmap at its own size. SDL's software renderer scales a blended image
// about five times slower than it copies one, so there every image is kept at exactly the size
// it is drawn, and an opaque one is copied without blending at all.
class TextureCache {
public:
    enum class Sizing { Buckets, Exact };

    struct Raster {
        SDL_Texture* texture = nullptr;
        // Raster pixels per texture (header) pixel, on each axis.
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        bool opaque = false;
    };

    // Rasters of one asset beyond this many (least recently drawn first), and rasters not drawn
    // for kIdleFrames frames, are dropped.
    static constexpr std::size_t kMaxRastersPerAsset = 4;
    static constexpr long long kIdleFrames = 600;
    // Beyond this many bytes of pixels, rasters not drawn in the frame that ends go, least
    // recently drawn first, so a long run through many screens stays bounded. It is about one
    // full-screen picture more than a screen shows: the pictures of a screen no longer shown are
    // let go, and coming back to it reads them from the disk cache or the workers.
    static constexpr std::size_t kMaxBytes = 8u << 20;

    // `pool`, when given, makes rasters asked for by Prepare ahead; it must outlive the cache.
    // `disk`, when given, keeps rasters between runs (see RasterDiskCache).
    TextureCache(SDL_Renderer* renderer, Sizing sizing, RasterPool* pool = nullptr, RasterDiskCache* disk = nullptr);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The raster to draw `texture` with when the whole image would cover wholeWidth x
    // wholeHeight pixels; null when the image cannot be decoded, which is logged once per asset,
    // naming the file.
    const Raster* Find(const std::shared_ptr<Texture>& texture, float wholeWidth, float wholeHeight, long long frame);
    // Asks the pool for the raster Find would want for the same arguments, unless it is kept
    // already, so that the first Find finds it made.
    void Prepare(const std::shared_ptr<Texture>& texture, float wholeWidth, float wholeHeight,
                 PrepareFor use = PrepareFor::LaterScreen);
    // Frees the rasters of assets that no longer exist, and those not drawn for a while.
    void Sweep(long long frame);
    void Clear();
    std::size_t rasterCount() const;
    std::size_t byteCount() const;
    // Rasters made by a worker ahead of their first draw, and those the drawing thread made.
    std::size_t madeAhead() const { return m_madeAhead; }
    std::size_t madeAtDraw() const { return m_madeAtDraw; }

private:
    struct Record;

    std::pair<int, int> SizeFor(const Texture& texture, float wholeWidth, float wholeHeight) const;
    Raster Make(const Texture& texture, std::pair<int, int> size);
    // The raster the disk cache holds, uploaded; none when it holds none (or there is no cache).
    std::optional<Raster> ReadFromDisk(const Texture& texture, std::pair<int, int> size);
    Raster Finish(const Texture& texture, SDL_Texture* uploaded, int width, int height, bool opaque);
    void KeepWithinBytes(long long frame);

    SDL_Renderer* m_renderer;
    Sizing m_sizing;
    RasterPool* m_pool;
    RasterDiskCache* m_disk;
    int m_maxSize;
    std::size_t m_madeAhead = 0;
    std::size_t m_madeAtDraw = 0;
    std::unordered_map<const Texture*, Record> m_records;
};

}  // namespace engine
