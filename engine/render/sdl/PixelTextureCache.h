#pragma once
#include <cstdint>
#include <memory>
#include <map>
#include <utility>

#include "engine/core/Color.h"
#include "engine/render/sdl/SdlHandles.h"

namespace engine {

class Texture2D;

// The renderer's copies of in-memory textures (Texture2D), each multiplied by a tint, made from
// their pixels and made again when the pixels change. An entry holds only a weak reference to
// its texture, so releasing the texture lets Sweep free the copy too.
class PixelTextureCache {
public:
    struct Copy {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
    };

    // Copies not drawn for this many frames are dropped, and so are the least recently drawn
    // tints of a texture beyond this many.
    static constexpr long long kIdleFrames = 600;
    static constexpr std::size_t kMaxTintsPerTexture = 8;

    explicit PixelTextureCache(SDL_Renderer* renderer);
    ~PixelTextureCache();
    PixelTextureCache(const PixelTextureCache&) = delete;
    PixelTextureCache& operator=(const PixelTextureCache&) = delete;

    // The copy to draw `texture` times `tint` with; null when the renderer cannot hold it, which
    // is logged once per texture and version.
    const Copy* Find(const std::shared_ptr<const Texture2D>& texture, Color32 tint, long long frame);
    void Sweep(long long frame);
    void Clear() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::weak_ptr<const Texture2D> asset;
        std::uint64_t version = 0;
        TexturePtr owned;
        Copy copy;
        bool failed = false;
        long long lastUsed = 0;
    };

    using Key = std::pair<const Texture2D*, std::uint32_t>;  // the tint's bytes, red lowest

    void Make(const Texture2D& texture, Color32 tint, Entry& entry);
    void DropOldestTint(const Texture2D* texture);

    SDL_Renderer* m_renderer;
    std::map<Key, Entry> m_entries;
};

}  // namespace engine
