// The browser has no fontconfig and no system fonts: the site carries its own font, a subset of
// the desktop's made when the site is built (tools/web/font-subset.py). The app's first package
// holds a small share of it, the characters its first screen can show; the whole subset comes in
// a package of its own fetched right after that screen shows. Both are cut from the same font, so
// a glyph drawn from either looks the same.
#include "engine/render/sdl/FontFinder.h"

#include <SDL_ttf.h>
#include <emscripten.h>

#include <filesystem>
#include <stdexcept>

namespace engine {

namespace {
constexpr const char* kWholeFont = "/fonts/vesk.ttf";
constexpr const char* kFirstScreenFont = "/fonts/vesk-first.ttf";

// A mark on the page's timeline when the program takes up the whole font, for a profile or a
// driver to see when that was.
EM_JS(void, vesk_mark_whole_font, (), { performance.mark('vesk: whole font'); });

bool IsFile(const char* path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

const FontFile& FontFinder::ChineseFont() {
    static const FontFile whole{kWholeFont, 0, "WenQuanYi Micro Hei"};
    static const FontFile firstScreen{kFirstScreenFont, 0, "WenQuanYi Micro Hei"};
    // Once the whole font is there it stays: its package is never taken out again.
    static bool wholeHere = false;
    if (!wholeHere && IsFile(kWholeFont)) {
        wholeHere = true;
        vesk_mark_whole_font();
    }
    if (wholeHere) return whole;
    if (IsFile(kFirstScreenFont)) return firstScreen;
    throw std::runtime_error(std::string("the site's font (") + kWholeFont + " or " + kFirstScreenFont +
                             ") is not in the asset packages");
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
