#pragma once
#include <cstddef>
#include <unordered_map>

#include "engine/render/TextRun.h"
#include "engine/render/sdl/SdlHandles.h"

namespace engine {

class FontLibrary;

// Rendered text blocks, white so one block serves every colour, kept while they are in use:
// a block not drawn for a while is dropped, so texts that scrolled by do not pile up.
class TextCache {
public:
    struct Block {
        SDL_Texture* texture = nullptr;  // null when the run shows nothing
        int width = 0;
        int height = 0;
        int layoutWidth = 0;  // the measured width the lines are aligned in
    };

    // Blocks not drawn for this many frames are dropped.
    static constexpr long long kIdleFrames = 600;

    TextCache(SDL_Renderer* renderer, FontLibrary& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The block for `run` (its vertical alignment aside), rendered on first use; null when it
    // cannot be rendered, which is logged once per text.
    const Block* Find(const TextRun& run, long long frame);
    void Sweep(long long frame);
    void Clear();
    std::size_t size() const { return m_blocks.size(); }

private:
    struct Entry {
        TexturePtr owned;
        Block block;
        bool failed = false;
        long long lastUsed = 0;
    };
    struct RunHash {
        std::size_t operator()(const TextRun& run) const;
    };

    Entry Make(const TextRun& run);

    SDL_Renderer* m_renderer;
    FontLibrary& m_fonts;
    std::unordered_map<TextRun, Entry, RunHash> m_blocks;
};

}  // namespace engine
