#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/render/TextLayout.h"
#include "engine/sdl/SdlHandles.h"
#include "engine/view/TextRun.h"

namespace engine {

class FontLibrary;

// Rendered text, kept while in use and drawn line by line: the layout of each run, and one
// white raster per line (so one raster serves every colour, and a line shared by two texts is
// rendered once). Only the lines a draw shows are rendered, so a long text in a scroll view
// costs what is on screen, not what it holds; lines and layouts not drawn for a while are
// dropped, so texts that scrolled by do not pile up, and so are the least recently drawn beyond
// a bound.
class TextCache {
public:
    struct Line {
        SDL_Texture* texture = nullptr;  // null when the line shows nothing
        int width = 0;
        int height = 0;
    };

    // Layouts and lines not used for this many frames are dropped.
    static constexpr long long kIdleFrames = 600;
    // Beyond this many bytes of line rasters, lines not drawn in the frame that ends go, least
    // recently drawn first: a line typing on makes a raster a frame, one character longer each.
    static constexpr std::size_t kMaxBytes = 2u << 20;

    TextCache(SDL_Renderer* renderer, FontLibrary& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The lines of `run` (its vertical alignment aside) in the pixels of the drawn font; null when
    // the font cannot lay it out, which is logged once per text.
    const TextLayout* Layout(const TextRun& run, long long frame);
    // The raster of one line of `run`, `line` being one of Layout(run)'s; null when it cannot be
    // rendered, which is logged once per line.
    const Line* Raster(const TextRun& run, const TextLine& line, long long frame);
    void Sweep(long long frame);
    void Clear();
    // Lines rendered and kept, and their pixels' bytes.
    std::size_t size() const { return m_lines.size(); }
    std::size_t byteCount() const;

private:
    struct LayoutEntry {
        TextLayout layout;
        bool failed = false;
        long long lastUsed = 0;
    };
    struct LineKey {
        std::string text;
        int pixelSize = 0;
        TextRun::Style style = TextRun::Style::Normal;
        bool operator==(const LineKey&) const = default;
    };
    struct LineEntry {
        TexturePtr owned;
        Line line;
        bool failed = false;
        long long lastUsed = 0;
    };
    struct RunHash {
        std::size_t operator()(const TextRun& run) const;
    };
    struct LineHash {
        std::size_t operator()(const LineKey& key) const;
    };

    LayoutEntry MakeLayout(const TextRun& run);
    LineEntry MakeLine(const LineKey& key);

    SDL_Renderer* m_renderer;
    FontLibrary& m_fonts;
    std::unordered_map<TextRun, LayoutEntry, RunHash> m_layouts;
    std::unordered_map<LineKey, LineEntry, LineHash> m_lines;
};

}  // namespace engine
