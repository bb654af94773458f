/*
 * Serves draws from a map keyed by texture address and tint, uploading pixels only when an entry
 * is new or its texture's version has changed. Find chooses between a tinted copy and the plain
 * one, Get looks up or adds the entry, and Make multiplies the pixels and uploads them. Get stamps
 * each entry with the caller's frame number and Sweep compares against it, so both must be given
 * the same running count.
 */
#include "engine/render/sdl/PixelTextureCache.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/mesh/Texture2D.h"
#include "engine/sdl/SdlError.h"

namespace engine {
namespace {

constexpr int kSmallestSide = 4;

}  // namespace

PixelTextureCache::PixelTextureCache(SDL_Renderer* renderer, std::size_t tintBytesPerTexture)
    : m_renderer(renderer), m_tintBytes(tintBytesPerTexture) {}

PixelTextureCache::~PixelTextureCache() = default;

// The result points into the map or at m_untinted, so use it before the next Find, Sweep or Clear.
const PixelTextureCache::Copy* PixelTextureCache::Find(const std::shared_ptr<const Texture2D>& texture, Color32 tint,
                                                      long long frame) {
    if (!texture) return nullptr;
    constexpr Color32 kWhite{255, 255, 255, 255};
    if (tint == kWhite) return Get(texture, tint, frame);
    // A tint already held is served even when the texture is at its limit; only a new one needs
    // room. A tinted copy that cannot be made falls through to the plain one.
    if (const Copy* tinted = m_entries.contains(KeyOf(texture.get(), tint)) || HasRoomForTint(*texture)
                                 ? Get(texture, tint, frame)
                                 : nullptr)
        return tinted;
    const Copy* plain = Get(texture, kWhite, frame);
    if (!plain) return nullptr;
    // A copy of the struct, because the map's own entry must keep `tinted` true for draws that ask
    // for white.
    m_untinted = *plain;
    m_untinted.tinted = false;
    return &m_untinted;
}

// Tint {255, 128, 0, 255} gives 0xFF0080FF.
PixelTextureCache::Key PixelTextureCache::KeyOf(const Texture2D* texture, Color32 tint) {
    return {texture, std::uint32_t{tint.r} | std::uint32_t{tint.g} << 8 | std::uint32_t{tint.b} << 16 |
                         std::uint32_t{tint.a} << 24};
}

bool PixelTextureCache::HasRoomForTint(const Texture2D& texture) const {
    const std::size_t bytes = static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height()) * 4;
    // With the default 64 MB, a 1024 x 1024 texture takes 4 MB a copy, so 16 would fit and the cap
    // makes it 8; one too big for the budget still gets 1.
    const std::size_t room = std::clamp<std::size_t>(m_tintBytes / std::max<std::size_t>(bytes, 1), 1, kMaxTintsPerTexture);
    // Keys sort by address first, so a texture's tints lie side by side, between tint 0 and
    // UINT32_MAX.
    const auto first = m_entries.lower_bound({&texture, 0}), end = m_entries.upper_bound({&texture, UINT32_MAX});
    // The untinted copy does not count.
    const std::size_t held = static_cast<std::size_t>(std::distance(first, end)) - (m_entries.contains(KeyOf(&texture, {255, 255, 255, 255})) ? 1 : 0);
    return held < room;
}

const PixelTextureCache::Copy* PixelTextureCache::Get(const std::shared_ptr<const Texture2D>& texture, Color32 tint,
                                                     long long frame) {
    auto found = m_entries.find(KeyOf(texture.get(), tint));
    // An entry whose texture is gone but whose address came back belongs to another texture.
    if (found != m_entries.end() && found->second.asset.expired()) {
        m_entries.erase(found);
        found = m_entries.end();
    }
    if (found == m_entries.end()) {
        found = m_entries.emplace(KeyOf(texture.get(), tint), Entry{}).first;
        found->second.asset = texture;
    }
    Entry& entry = found->second;
    entry.lastUsed = frame;
    if (!entry.owned || entry.version != texture->version()) {
        // A failed upload is not tried again until the version changes, which also keeps the error
        // from being logged every frame.
        if (entry.failed && entry.version == texture->version()) return nullptr;
        Make(*texture, tint, entry);
    }
    return entry.owned ? &entry.copy : nullptr;
}

void PixelTextureCache::Make(const Texture2D& texture, Color32 tint, Entry& entry) {
    // Recorded before the upload, so that a failure is tied to this version too.
    entry.version = texture.version();
    entry.owned.reset();
    entry.failed = false;
    // SDL's software renderer samples a texture 2 pixels wide or high as if it were all its first
    // pixel; such small ones go up by a whole factor, which nearest sampling cannot tell apart.
    const int tw = texture.width(), th = texture.height();
    // Rounds up: a shorter side of 1 gives 4, 3 gives 2 (6 pixels), and 4 or more gives 1.
    const int factor = std::max(1, (kSmallestSide + std::min(tw, th) - 1) / std::min(tw, th));
    const int w = tw * factor, h = th * factor;
    // ARGB8888, the software renderer's own target format, which it samples fastest.
    TexturePtr made(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h));
    // The texture's rows run up from the bottom, the renderer's down from the top.
    const auto& pixels = texture.pixelData();
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        // For a texture 2 high at factor 2, output rows 0 and 1 read row 1, and rows 2 and 3 read
        // row 0.
        const Color32* row = pixels.data() + static_cast<std::size_t>(th - 1 - y / factor) * static_cast<std::size_t>(tw);
        std::uint32_t* out = argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            const Color32 c = row[x / factor];
            // 255 leaves a channel as it is; 200 times 128 gives 100, rounded down.
            const auto times = [](std::uint8_t v, std::uint8_t t) { return std::uint32_t{v} * t / 255; };
            const std::uint32_t a = times(c.a, tint.a);
            out[x] = a << 24 | times(c.r, tint.r) << 16 | times(c.g, tint.g) << 8 | times(c.b, tint.b);
            // Judged after the tint, so a tint with alpha below 255 makes the copy not opaque.
            opaque = opaque && a == 255;
        }
    }
    if (!made || SDL_UpdateTexture(made.get(), nullptr, argb.data(), w * 4) != 0) {
        const std::string name = texture.path().empty() ? std::string("a texture made in memory") : texture.path();
        Log::Error("cannot draw " + name + " (" + std::to_string(w) + "x" + std::to_string(h) + "): " + SDL_GetError());
        entry.failed = true;
        return;
    }
    // The raw pointer is taken before the move empties `made`.
    entry.copy = {made.get(), opaque, true};
    entry.owned = std::move(made);
}

void PixelTextureCache::Sweep(long long frame) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // An entry last used at frame 100 stays through frame 700 and goes at 701.
        if (it->second.asset.expired() || frame - it->second.lastUsed > kIdleFrames) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
