#pragma once
#include <cstdint>
#include <memory>
#include <map>
#include <utility>

#include "engine/core/Color.h"
#include "engine/sdl/SdlHandles.h"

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
        bool tinted = false;  // false: the caller applies the tint itself
    };

    // Copies not drawn for this many frames are dropped. A texture has at most 8 tinted copies,
    // and fewer when they would pass 64 MB together (a 1920 x 1920 atlas gets 4).
    static constexpr long long kIdleFrames = 600;
    static constexpr std::size_t kMaxTintsPerTexture = 8;
    static constexpr std::size_t kTintBytesPerTexture = 64u << 20;

    explicit PixelTextureCache(SDL_Renderer* renderer, std::size_t tintBytesPerTexture = kTintBytesPerTexture);
    ~PixelTextureCache();
    PixelTextureCache(const PixelTextureCache&) = delete;
    PixelTextureCache& operator=(const PixelTextureCache&) = delete;

    // The copy to draw `texture` times `tint` with: a tinted one, or, when the texture has no
    // room for another tinted copy, the untinted one (`tinted` false); null when the renderer
    // cannot hold it, which is logged once per texture and version.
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
    static Key KeyOf(const Texture2D* texture, Color32 tint);
    bool HasRoomForTint(const Texture2D& texture) const;
    const Copy* Get(const std::shared_ptr<const Texture2D>& texture, Color32 tint, long long frame);

    SDL_Renderer* m_renderer;
    std::size_t m_tintBytes;
    std::map<Key, Entry> m_entries;
    Copy m_untinted;  // what Find hands out when the tint is the caller's to apply
};

}  // namespace engine
