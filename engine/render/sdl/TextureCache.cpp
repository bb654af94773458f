/*
 * Keeps SDL textures of image assets, each asset at the few pixel sizes it is drawn at. Find turns
 * the wanted size into a raster size with SizeFor and returns the kept raster, or has Make get one
 * from the worker pool, the disk cache or a decode on the spot. Prepare sends the pool the size
 * the same SizeFor gives, so a later Find can take the finished picture. Find stamps rasters with
 * the frame number, and Sweep uses the stamps to decide what goes.
 */
#include "engine/render/sdl/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/Texture.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/render/sdl/RasterDiskCache.h"
#include "engine/render/sdl/RasterPool.h"
#include "engine/sdl/SdlError.h"

namespace engine {
namespace {

// Four steps per doubling, so neighbouring buckets differ by about 19 percent; the buckets span
// scales from 1/64 to 16.
constexpr int kStepsPerOctave = 4;
constexpr int kLowestBucket = -6 * kStepsPerOctave;
constexpr int kHighestBucket = 4 * kStepsPerOctave;

// The upper edge of the bucket a scale falls in; a hair of tolerance keeps an exact step
// (scale 2 is 8 steps) in its own bucket.
float BucketScale(float scale) {
    // Written as a negated comparison so that NaN lands here too, along with zero and negative
    // scales.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return 1.0f;
    // Scale 1.1 gives 0.55 steps, rounded up to bucket 1, which is a scale of about 1.19.
    const int bucket = static_cast<int>(std::ceil(std::log2(scale) * kStepsPerOctave - 1e-3f));
    return std::exp2(static_cast<float>(std::clamp(bucket, kLowestBucket, kHighestBucket)) / kStepsPerOctave);
}

}  // namespace

// What is kept for one asset. The map is keyed by the asset's address and the weak pointer does
// not keep the asset alive, so expiry has to be checked before a record is believed.
struct TextureCache::Record {
    struct Slot {
        TexturePtr owned;
        Raster raster;
        long long lastUsed = 0;
        std::size_t bytes = 0;
    };
    std::weak_ptr<Texture> asset;
    std::vector<std::pair<std::pair<int, int>, Slot>> bySize;
    // Set by one failed size, and from then on Find returns null for every size of this asset.
    bool failed = false;
};

TextureCache::TextureCache(SDL_Renderer* renderer, Sizing sizing, RasterPool* pool, RasterDiskCache* disk)
    : m_renderer(renderer), m_sizing(sizing), m_pool(pool), m_disk(disk), m_maxSize(0) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) m_maxSize = std::min(info.max_texture_width, info.max_texture_height);
    // Reached when the query fails or the renderer reports no limit.
    if (m_maxSize <= 0) m_maxSize = 8192;
}

TextureCache::~TextureCache() = default;

// Exact sizing rounds the wanted size; otherwise an SVG goes up to its bucket and other images
// keep their own size. An SVG of 100 by 50 wanted at 220 by 110 has scale 2.2, bucket scale about
// 2.378, and is made at 238 by 119.
std::pair<int, int> TextureCache::SizeFor(const Texture& texture, float wholeWidth, float wholeHeight) const {
    const auto w = static_cast<float>(texture.width());
    const auto h = static_cast<float>(texture.height());
    float width = w, height = h;
    if (m_sizing == Sizing::Exact) {
        width = std::round(wholeWidth), height = std::round(wholeHeight);
    } else if (texture.fileType() == Texture::FileType::Svg && w > 0 && h > 0) {
        const float scale = BucketScale(std::max(wholeWidth / w, wholeHeight / h));
        width = std::ceil(w * scale), height = std::ceil(h * scale);
    }
    // A NaN would pass through std::clamp and make the conversion to int undefined.
    if (!std::isfinite(width) || !std::isfinite(height)) width = w, height = h;
    const auto clampSide = [&](float side) { return static_cast<int>(std::clamp(side, 1.0f, static_cast<float>(m_maxSize))); };
    // The sides are clamped separately, so the proportions can change at the limit; Finish
    // therefore works out a scale per axis.
    return {clampSide(width), clampSide(height)};
}

const TextureCache::Raster* TextureCache::Find(const std::shared_ptr<Texture>& texture, float wholeWidth, float wholeHeight,
                                               long long frame) {
    if (!texture) return nullptr;
    // A new record starts with an empty weak pointer, which counts as expired, so the next check
    // fills it in as well.
    Record& record = m_records[texture.get()];
    // An entry whose asset is gone but whose address came back belongs to another asset.
    if (record.asset.expired()) record = Record{texture, {}, false};
    if (record.failed) return nullptr;

    const std::pair<int, int> size = SizeFor(*texture, wholeWidth, wholeHeight);
    auto& slots = record.bySize;
    auto known = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.first == size; });
    if (known == slots.end()) {
        try {
            const Raster raster = Make(*texture, size);
            // Runs only after Make has succeeded, so a failed size does not cost the asset a
            // raster it already has.
            if (slots.size() >= kMaxRastersPerAsset)
                slots.erase(std::min_element(slots.begin(), slots.end(),
                                             [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; }));
            const std::size_t bytes = static_cast<std::size_t>(size.first) * static_cast<std::size_t>(size.second) * 4;
            slots.push_back({size, Record::Slot{TexturePtr(raster.texture), raster, frame, bytes}});
            known = slots.end() - 1;
        } catch (const std::exception& e) {
            record.failed = true;
            // A caught error, which the player shows whatever the game's log switch says: a
            // picture that is simply missing is otherwise easily missed.
            CaughtErrors::Record("drawing", e.what());
            return nullptr;
        }
    }
    known->second.lastUsed = frame;
    // Points into the record's vector: another Find that adds a size for this asset, a Sweep or a
    // Clear can invalidate it.
    return &known->second.raster;
}

// Looks the record up without creating one. A record whose asset has expired counts as unknown,
// because its address may now belong to this texture.
void TextureCache::Prepare(const std::shared_ptr<Texture>& texture, float wholeWidth, float wholeHeight, PrepareFor use) {
    if (!m_pool || !texture) return;
    const auto known = m_records.find(texture.get());
    const std::pair<int, int> size = SizeFor(*texture, wholeWidth, wholeHeight);
    if (known != m_records.end() && !known->second.asset.expired()) {
        const Record& record = known->second;
        if (record.failed) return;
        if (std::any_of(record.bySize.begin(), record.bySize.end(), [&](const auto& s) { return s.first == size; })) return;
    }
    m_pool->Submit(texture, size.first, size.second, use);
}

// Tries the pool first. If the pool has nothing, or says its result is on disk, the disk cache is
// read, and only a miss there decodes on the calling thread. Failures leave as exceptions, which
// Find turns into a failed record.
TextureCache::Raster TextureCache::Make(const Texture& texture, std::pair<int, int> size) {
    RasterPool::Raster made;
    bool asked = false;
    if (m_pool)
        if (std::optional<RasterPool::Raster> taken = m_pool->Take(texture, size.first, size.second)) {
            made = std::move(*taken);
            asked = true;
        }
    if (!asked || made.onDisk) {
        if (std::optional<Raster> read = ReadFromDisk(texture, size)) {
            ++(asked ? m_madeAhead : m_madeAtDraw);
            return *read;
        }
        // Not on disk after all (the cache trims itself): made here at once.
        made = RasterPool::Make(texture, size.first, size.second, m_disk);
    }
    ++(made.ahead ? m_madeAhead : m_madeAtDraw);
    if (!made.pixels) throw std::runtime_error(made.error);
    const SharedSurface pixels = std::move(made.pixels);
    const bool opaque = made.opaque;
    SDL_Texture* uploaded = SDL_CreateTextureFromSurface(m_renderer, pixels.get());
    if (!uploaded) throw SdlError("cannot upload the image \"" + texture.file().string() + "\"");
    return Finish(texture, uploaded, pixels->w, pixels->h, opaque);
}

// Failures here, SDL's included, come back as nullopt, so Make falls back to decoding instead of
// marking the asset failed.
std::optional<TextureCache::Raster> TextureCache::ReadFromDisk(const Texture& texture, std::pair<int, int> size) {
    if (!m_disk) return std::nullopt;
    const auto [width, height] = size;
    TexturePtr made;
    bool opaque = false;
    if (m_sizing == Sizing::Exact) {
        // The software renderer's texture is plain memory that locking hands out as it is, so
        // the file is read straight into it.
        made.reset(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
        void* pixels = nullptr;
        int pitch = 0;
        if (!made || SDL_LockTexture(made.get(), nullptr, &pixels, &pitch) != 0) return std::nullopt;
        const bool read = m_disk->ReadInto(texture.bytes(), width, height, pixels, pitch, opaque);
        // Unlocked before the result is checked, so both outcomes leave the texture unlocked.
        SDL_UnlockTexture(made.get());
        if (!read) return std::nullopt;
    } else {
        std::optional<RasterDiskCache::Pixels> read = m_disk->Read(texture.bytes(), width, height);
        if (!read) return std::nullopt;
        made.reset(SDL_CreateTextureFromSurface(m_renderer, read->surface.get()));
        if (!made) return std::nullopt;
        opaque = read->opaque;
    }
    // Ownership leaves the TexturePtr here and is taken up again only in Find's slot, so nothing
    // on the way there may throw.
    return Finish(texture, made.release(), width, height, opaque);
}

TextureCache::Raster TextureCache::Finish(const Texture& texture, SDL_Texture* uploaded, int width, int height, bool opaque) {
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(uploaded, SDL_ScaleModeLinear);
    Raster raster{uploaded, 1.0f, 1.0f, opaque};
    // Raster pixels per asset pixel, taken from the rounded size: 238 over 100 gives 2.38, not the
    // bucket's 2.378. An asset without a width keeps 1.
    if (texture.width() > 0) raster.scaleX = static_cast<float>(width) / static_cast<float>(texture.width());
    if (texture.height() > 0) raster.scaleY = static_cast<float>(height) / static_cast<float>(texture.height());
    return raster;
}

void TextureCache::Sweep(long long frame) {
    if (m_pool) m_pool->DropUnclaimed();
    // Comes before the loop so that records it empties are removed in the same sweep.
    KeepWithinBytes(frame);
    for (auto it = m_records.begin(); it != m_records.end();) {
        Record& record = it->second;
        std::erase_if(record.bySize, [&](const auto& s) { return frame - s.second.lastUsed > kIdleFrames; });
        // A failed record stays while its asset lives, so its error is logged only once.
        const bool done = record.asset.expired() || (record.bySize.empty() && !record.failed);
        it = done ? m_records.erase(it) : std::next(it);
    }
}

// Failures are forgotten as well, so those assets are tried again.
void TextureCache::Clear() { m_records.clear(); }

std::size_t TextureCache::byteCount() const {
    std::size_t bytes = 0;
    for (const auto& [key, record] : m_records)
        for (const auto& slot : record.bySize) bytes += slot.second.bytes;
    return bytes;
}

// Each pass searches all records for the least recently used raster and erases it, until the total
// fits. With stamps 7, 9 and 10 in frame 10, 7 goes first, then 9; 10 stays even if the total is
// still too big.
void TextureCache::KeepWithinBytes(long long frame) {
    std::size_t bytes = byteCount();
    while (bytes > kMaxBytes) {
        Record* oldestRecord = nullptr;
        std::size_t oldestSlot = 0;
        for (auto& [key, record] : m_records)
            for (std::size_t i = 0; i < record.bySize.size(); ++i) {
                const long long used = record.bySize[i].second.lastUsed;
                if (used < frame && (!oldestRecord || used < oldestRecord->bySize[oldestSlot].second.lastUsed))
                    oldestRecord = &record, oldestSlot = i;
            }
        if (!oldestRecord) return;  // everything left is on screen
        bytes -= oldestRecord->bySize[oldestSlot].second.bytes;
        oldestRecord->bySize.erase(oldestRecord->bySize.begin() + static_cast<std::ptrdiff_t>(oldestSlot));
    }
}

// Counts rasters, not assets: one asset kept at three sizes counts three.
std::size_t TextureCache::rasterCount() const {
    std::size_t count = 0;
    for (const auto& [key, record] : m_records) count += record.bySize.size();
    return count;
}

}  // namespace engine
