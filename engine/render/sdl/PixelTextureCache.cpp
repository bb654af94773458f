#include "engine/render/sdl/PixelTextureCache.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Log.h"
#include "engine/mesh/Texture2D.h"
#include "engine/render/sdl/SdlError.h"

namespace engine {
namespace {

constexpr int kSmallestSide = 4;

}  // namespace

PixelTextureCache::PixelTextureCache(SDL_Renderer* renderer) : m_renderer(renderer) {}

PixelTextureCache::~PixelTextureCache() = default;

const PixelTextureCache::Copy* PixelTextureCache::Find(const std::shared_ptr<const Texture2D>& texture, long long frame) {
    if (!texture) return nullptr;
    Entry& entry = m_entries[texture.get()];
    // An entry whose texture is gone but whose address came back belongs to another texture.
    if (entry.asset.expired()) {
        entry = Entry{};
        entry.asset = texture;
    }
    entry.lastUsed = frame;
    if (!entry.owned || entry.version != texture->version()) {
        if (entry.failed && entry.version == texture->version()) return nullptr;
        Make(*texture, entry);
    }
    return entry.owned ? &entry.copy : nullptr;
}

void PixelTextureCache::Make(const Texture2D& texture, Entry& entry) {
    entry.version = texture.version();
    entry.owned.reset();
    entry.failed = false;
    // SDL's software renderer samples a texture 2 pixels wide or high as if it were all its first
    // pixel; such small ones go up by a whole factor, which nearest sampling cannot tell apart.
    const int tw = texture.width(), th = texture.height();
    const int factor = std::max(1, (kSmallestSide + std::min(tw, th) - 1) / std::min(tw, th));
    const int w = tw * factor, h = th * factor;
    // ARGB8888, the software renderer's own target format, which it samples fastest.
    TexturePtr made(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h));
    // The texture's rows run up from the bottom, the renderer's down from the top.
    const auto& pixels = texture.pixelData();
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        const Color32* row = pixels.data() + static_cast<std::size_t>(th - 1 - y / factor) * static_cast<std::size_t>(tw);
        std::uint32_t* out = argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            const Color32 c = row[x / factor];
            out[x] = std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
            opaque = opaque && c.a == 255;
        }
    }
    if (!made || SDL_UpdateTexture(made.get(), nullptr, argb.data(), w * 4) != 0) {
        const std::string name = texture.path().empty() ? std::string("a texture made in memory") : texture.path();
        Log::Error("cannot draw " + name + " (" + std::to_string(w) + "x" + std::to_string(h) + "): " + SDL_GetError());
        entry.failed = true;
        return;
    }
    entry.copy = {made.get(), opaque};
    entry.owned = std::move(made);
}

void PixelTextureCache::Sweep(long long frame) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.asset.expired() || frame - it->second.lastUsed > kIdleFrames) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
