// The browser has no fontconfig and no system fonts: the site carries its own font, a subset of
// the desktop's made when the site is built (tools/web/font-subset.py), in every asset package
// at the same path.
#include "engine/render/sdl/FontFinder.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <stdexcept>

namespace engine {

namespace {
constexpr const char* kSiteFont = "/fonts/vesk.ttf";
}

const FontFile& FontFinder::ChineseFont() {
    static const FontFile font = [] {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(kSiteFont, ec))
            throw std::runtime_error(std::string("the site's font ") + kSiteFont + " is not in the asset package");
        return FontFile{kSiteFont, 0, "WenQuanYi Micro Hei"};
    }();
    return font;
}

bool FontFinder::Covers(const FontFile& font, char32_t codePoint) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
    TTF_Font* face = TTF_OpenFontIndex(font.path.c_str(), 16, font.faceIndex);
    if (!face) return false;
    const bool covered = TTF_GlyphIsProvided32(face, static_cast<Uint32>(codePoint)) != 0;
    TTF_CloseFont(face);
    return covered;
}

}  // namespace engine
