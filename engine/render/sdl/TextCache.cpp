#include "engine/render/sdl/TextCache.h"

#include <functional>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"
#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/FontLibrary.h"
#include "engine/render/sdl/SdlError.h"
#include "engine/render/sdl/TextRasterizer.h"

namespace engine {
namespace {

void Mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

}  // namespace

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

TextCache::TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : m_renderer(renderer), m_fonts(fonts) {}

TextCache::~TextCache() = default;

const TextCache::Block* TextCache::Find(const TextRun& run, long long frame) {
    // The vertical placement happens at draw time; the pixels do not depend on it.
    TextRun key = run;
    key.verticalAlign = TextRun::VerticalAlign::Top;
    auto found = m_blocks.find(key);
    if (found == m_blocks.end()) found = m_blocks.emplace(key, Make(key)).first;
    found->second.lastUsed = frame;
    return found->second.failed ? nullptr : &found->second.block;
}

TextCache::Entry TextCache::Make(const TextRun& run) {
    Entry entry;
    try {
        // Lines break as the measurer breaks them: in the regular face at the measured size.
        FontFace& measured = m_fonts.Face(run.fontSize, TextRun::Style::Normal);
        FontFace& drawn = m_fonts.Face(run.pixelSize(), run.style);
        const TextLayout layout = TextLayout::Of(run, measured).MeasuredIn(run, drawn);
        entry.block.layoutWidth = layout.width;
        SurfacePtr pixels = TextRasterizer::Render(drawn, run, layout);
        if (!pixels) return entry;
        entry.owned.reset(SDL_CreateTextureFromSurface(m_renderer, pixels.get()));
        if (!entry.owned) throw SdlError("cannot upload the text \"" + run.text + "\"");
        SDL_SetTextureBlendMode(entry.owned.get(), SDL_BLENDMODE_BLEND);
        entry.block = {entry.owned.get(), pixels->w, pixels->h, layout.width};
    } catch (const std::exception& e) {
        Log::Error(e.what());
        entry.failed = true;
    }
    return entry;
}

void TextCache::Sweep(long long frame) {
    std::erase_if(m_blocks, [frame](const auto& item) { return frame - item.second.lastUsed > kIdleFrames; });
}

void TextCache::Clear() { m_blocks.clear(); }

}  // namespace engine
