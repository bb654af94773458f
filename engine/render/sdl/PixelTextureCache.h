#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/sdl/SdlHandles.h"

namespace engine {

class Texture2D;

// The renderer's copies of in-memory textures (Texture2D), made from their pixels and made
// again when the pixels change. An entry holds only a weak reference to its texture, so
// releasing the texture lets Sweep free the copy too.
class PixelTextureCache {
public:
    struct Copy {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
    };

    // Copies not drawn for this many frames are dropped.
    static constexpr long long kIdleFrames = 600;

    explicit PixelTextureCache(SDL_Renderer* renderer);
    ~PixelTextureCache();
    PixelTextureCache(const PixelTextureCache&) = delete;
    PixelTextureCache& operator=(const PixelTextureCache&) = delete;

    // The copy to draw `texture` with; null when the renderer cannot hold it, which is logged
    // once per texture and version.
    const Copy* Find(const std::shared_ptr<const Texture2D>& texture, long long frame);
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

    void Make(const Texture2D& texture, Entry& entry);

    SDL_Renderer* m_renderer;
    std::unordered_map<const Texture2D*, Entry> m_entries;
};

}  // namespace engine
