#include "engine/render/sdl/TextRasterizer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/SdlError.h"

namespace engine {
namespace {

int LineX(const TextRun& run, int blockWidth, int lineWidth) {
    switch (run.align) {
        case TextRun::Align::Left: return 0;
        case TextRun::Align::Center: return (blockWidth - lineWidth) / 2;
        case TextRun::Align::Right: return blockWidth - lineWidth;
    }
    return 0;
}

std::uint32_t* Row(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// Lines may overlap when the spacing is tight; keeping the larger coverage of the two keeps both
// lines whole, where a plain copy would cut the lower line's box into the upper line's glyphs.
void MergeCoverage(SDL_Surface* line, SDL_Surface* block, int atX, int atY) {
    const int x0 = std::max(0, atX);
    const int x1 = std::min(block->w, atX + line->w);
    const int y0 = std::max(0, atY);
    const int y1 = std::min(block->h, atY + line->h);
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* src = Row(line, y - atY);
        std::uint32_t* dst = Row(block, y);
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t a = src[x - atX] & 0xFF000000u;
            if (a > (dst[x] & 0xFF000000u)) dst[x] = a | 0x00FFFFFFu;
        }
    }
}

SurfacePtr RenderLine(FontFace& face, const std::string& text) {
    SurfacePtr rendered(TTF_RenderUTF8_Blended(face.handle(), text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!rendered) throw SdlError("cannot render the text \"" + text + "\"");
    if (rendered->format->format == SDL_PIXELFORMAT_ARGB8888) return rendered;
    SurfacePtr converted(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) throw SdlError("cannot convert the rendered text \"" + text + "\"");
    return converted;
}

}  // namespace

SurfacePtr TextRasterizer::Render(FontFace& face, const TextRun& run, const TextLayout& layout) {
    std::vector<std::pair<const TextLine*, SurfacePtr>> lines;
    int blockWidth = layout.width;
    for (const TextLine& line : layout.lines) {
        if (line.end == line.begin) continue;
        SurfacePtr s = RenderLine(face, run.text.substr(line.begin, line.end - line.begin));
        blockWidth = std::max(blockWidth, s->w);
        lines.emplace_back(&line, std::move(s));
    }
    if (lines.empty() || blockWidth <= 0 || layout.height <= 0) return nullptr;

    SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, blockWidth, layout.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) throw SdlError("cannot make a " + std::to_string(blockWidth) + "x" + std::to_string(layout.height) + " text surface");
    SDL_FillRect(block.get(), nullptr, 0x00FFFFFFu);
    SDL_LockSurface(block.get());
    for (const auto& [line, surface] : lines) {
        const auto index = static_cast<int>(line - layout.lines.data());
        SDL_LockSurface(surface.get());
        MergeCoverage(surface.get(), block.get(), LineX(run, layout.width, line->width), index * layout.lineStep);
        SDL_UnlockSurface(surface.get());
    }
    SDL_UnlockSurface(block.get());
    return block;
}

}  // namespace engine
