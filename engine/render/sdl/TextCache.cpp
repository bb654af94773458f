/*
 * Answers text draws from two maps: laid-out runs, and rendered lines that runs share. A caller
 * takes a run's lines from Layout, then asks Raster for the ones it shows; a miss goes through
 * MakeLayout or MakeLine, and a failure is stored like a result, so later calls return null
 * without trying or logging again. Each call stamps its entry with the frame number, and Sweep
 * reads those stamps to drop idle or excess entries. Returned pointers lead into the maps' nodes,
 * so they hold until Sweep or Clear removes the entry.
 */
#include "engine/render/sdl/TextCache.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/core/Excerpt.h"
#include "engine/core/Log.h"
#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/FontLibrary.h"
#include "engine/render/sdl/TextRasterizer.h"
#include "engine/sdl/SdlError.h"

namespace engine {
namespace {

std::size_t BytesOf(const TextCache::Line& line) {
    return static_cast<std::size_t>(line.width) * static_cast<std::size_t>(line.height) * 4;
}

// Folds one more field into the hash. The shifts of the running seed make the order count, so two
// fields that swap values normally hash differently.
void Mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

}  // namespace

// Vertical alignment is left out because Layout sets it to Top in every key.
std::size_t TextCache::RunHash::operator()(const TextRun& run) const {
    std::size_t seed = std::hash<std::string>{}(run.text);
    Mix(seed, std::hash<int>{}(run.fontSize));
    Mix(seed, std::hash<float>{}(run.scale));
    Mix(seed, static_cast<std::size_t>(run.style));
    Mix(seed, std::hash<float>{}(run.wrapWidth));
    Mix(seed, std::hash<float>{}(run.lineSpacing));
    Mix(seed, static_cast<std::size_t>(run.align));
    Mix(seed, std::hash<float>{}(run.maxHeight));
    return seed;
}

std::size_t TextCache::LineHash::operator()(const LineKey& key) const {
    std::size_t seed = std::hash<std::string>{}(key.text);
    Mix(seed, std::hash<int>{}(key.pixelSize));
    Mix(seed, static_cast<std::size_t>(key.style));
    return seed;
}

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : m_renderer(renderer), m_fonts(fonts) {}

TextCache::~TextCache() = default;

const TextLayout* TextCache::Layout(const TextRun& run, long long frame) {
    // The vertical placement happens at draw time; the lines do not depend on it.
    TextRun key = run;
    key.verticalAlign = TextRun::VerticalAlign::Top;
    auto found = m_layouts.find(key);
    if (found == m_layouts.end()) found = m_layouts.emplace(key, MakeLayout(key)).first;
    found->second.lastUsed = frame;
    return found->second.failed ? nullptr : &found->second.layout;
}

TextCache::LayoutEntry TextCache::MakeLayout(const TextRun& run) {
    LayoutEntry entry;
    try {
        // Lines break as the measurer breaks them: in the regular face at the measured size.
        FontFace& measured = m_fonts.Face(run.fontSize, TextRun::Style::Normal);
        // The widths come from the face and size really rendered, while the line breaks stay those
        // of the measured face.
        FontFace& drawn = m_fonts.Face(run.pixelSize(), run.style);
        entry.layout = TextLayout::Of(run, measured).MeasuredIn(run, drawn);
    } catch (const std::exception& e) {
        Log::Error("cannot lay out the text " + Excerpt(run.text) + ": " + e.what());
        entry.failed = true;
    }
    return entry;
}

const TextCache::Line* TextCache::Raster(const TextRun& run, const TextLine& line, long long frame) {
    LineKey key{run.text.substr(line.begin, line.end - line.begin), run.pixelSize(), run.style};
    auto found = m_lines.find(key);
    if (found == m_lines.end()) {
        // Made before the emplace because MakeLine reads the key, which the emplace then moves
        // from.
        LineEntry made = MakeLine(key);
        found = m_lines.emplace(std::move(key), std::move(made)).first;
    }
    found->second.lastUsed = frame;
    return found->second.failed ? nullptr : &found->second.line;
}

TextCache::LineEntry TextCache::MakeLine(const LineKey& key) {
    LineEntry entry;
    // An empty line is a success with a null texture and no bytes; SDL_ttf would report an error
    // for text of zero width.
    if (key.text.empty()) return entry;
    try {
        SurfacePtr pixels = TextRasterizer::RenderLine(m_fonts.Face(key.pixelSize, key.style), key.text);
        entry.owned.reset(SDL_CreateTextureFromSurface(m_renderer, pixels.get()));
        if (!entry.owned) throw SdlError("cannot upload the text " + Excerpt(key.text));
        SDL_SetTextureBlendMode(entry.owned.get(), SDL_BLENDMODE_BLEND);
        entry.line = {entry.owned.get(), pixels->w, pixels->h};
    } catch (const std::exception& e) {
        Log::Error(e.what());
        entry.failed = true;
    }
    return entry;
}

void TextCache::Sweep(long long frame) {
    // An entry last used in frame 100 is still kept in frame 700 and goes in frame 701.
    const auto idle = [frame](const auto& item) { return frame - item.second.lastUsed > kIdleFrames; };
    std::erase_if(m_layouts, idle);
    std::erase_if(m_lines, idle);
    std::size_t bytes = byteCount();
    if (bytes <= kMaxBytes) return;
    // Erasing from an unordered_map invalidates only the erased iterator, so the collected ones
    // stay usable through the loop below.
    std::vector<decltype(m_lines)::iterator> old;
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it)
        if (it->second.lastUsed < frame) old.push_back(it);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    for (const auto& it : old) {
        if (bytes <= kMaxBytes) break;
        bytes -= BytesOf(it->second.line);
        m_lines.erase(it);
    }
}

std::size_t TextCache::byteCount() const {
    std::size_t bytes = 0;
    for (const auto& [key, entry] : m_lines) bytes += BytesOf(entry.line);
    return bytes;
}

// Forgets failures too, so a text that could not be rendered is tried, and logged, again.
void TextCache::Clear() {
    m_layouts.clear();
    m_lines.clear();
}

}  // namespace engine
