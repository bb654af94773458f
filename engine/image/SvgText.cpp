#include "engine/image/SvgText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <mutex>

namespace engine::svg {
namespace {

// A font of its own, apart from the drawing backend's (which belongs to the presenter's thread):
// pictures are drawn on the raster pool's threads.
struct TextFont {
    std::mutex lock;
    std::string path;
    int faceIndex = 0;
    TTF_Font* font = nullptr;
    bool failed = false;
};

TextFont& Font() {
    static TextFont* font = new TextFont;  // kept to the end of the process: threads may still draw
    return *font;
}

}  // namespace

void SetTextFont(const std::string& path, int faceIndex) {
    TextFont& f = Font();
    const std::lock_guard<std::mutex> hold(f.lock);
    if (f.path == path && f.faceIndex == faceIndex) return;
    if (f.font) TTF_CloseFont(f.font);
    f.font = nullptr;
    f.failed = false;
    f.path = path;
    f.faceIndex = faceIndex;
}

bool HasTextFont() {
    TextFont& f = Font();
    const std::lock_guard<std::mutex> hold(f.lock);
    return !f.path.empty() && !f.failed;
}

std::optional<TextCoverage> DrawTextLine(const std::string& utf8, int pixelSize, bool bold) {
    TextFont& f = Font();
    const std::lock_guard<std::mutex> hold(f.lock);
    if (f.path.empty() || f.failed || utf8.empty()) return std::nullopt;
    pixelSize = std::max(1, pixelSize);
    if (!f.font) {
        // SDL_ttf counts its starts; this one is never stopped, as the font is never closed.
        static const bool started = TTF_Init() == 0;
        if (!started) {
            f.failed = true;
            return std::nullopt;
        }
        SDL_RWops* file = SDL_RWFromFile(f.path.c_str(), "rb");
        f.font = file ? TTF_OpenFontIndexRW(file, 1, pixelSize, f.faceIndex) : nullptr;
        if (!f.font) {
            f.failed = true;
            return std::nullopt;
        }
    } else if (TTF_SetFontSize(f.font, pixelSize) != 0) {
        return std::nullopt;
    }
    TTF_SetFontStyle(f.font, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(f.font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!drawn) return std::nullopt;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(drawn);
    if (!argb) return std::nullopt;
    TextCoverage c;
    c.w = argb->w;
    c.h = argb->h;
    c.ascent = TTF_FontAscent(f.font);
    c.alpha.resize(static_cast<std::size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < c.w; ++x) c.alpha[static_cast<std::size_t>(y) * c.w + x] = static_cast<std::uint8_t>(row[x] >> 24);
    }
    SDL_FreeSurface(argb);
    return c;
}

}  // namespace engine::svg
