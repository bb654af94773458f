#include "engine/render/sdl/FontFace.h"

#include <SDL_ttf.h>

#include <climits>

#include "engine/render/sdl/FontFinder.h"
#include "engine/render/sdl/SdlError.h"

namespace engine {
namespace {

int TtfStyle(TextRun::Style style) {
    switch (style) {
        case TextRun::Style::Normal: return TTF_STYLE_NORMAL;
        case TextRun::Style::Bold: return TTF_STYLE_BOLD;
    }
    return TTF_STYLE_NORMAL;
}

}  // namespace

FontFace::FontFace(const FontFile& file, const void* data, std::size_t size, int pixelSize, TextRun::Style style) {
    // At SDL_ttf's 72 dpi a point is a pixel, so the size is the em height in pixels.
    SDL_RWops* bytes = data && size <= INT_MAX ? SDL_RWFromConstMem(data, static_cast<int>(size)) : nullptr;
    m_font = bytes ? TTF_OpenFontIndexRW(bytes, 1, pixelSize, file.faceIndex)
                   : TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.faceIndex);
    if (!m_font) throw SdlError("cannot open the font \"" + file.path + "\" at " + std::to_string(pixelSize) + " px");
    TTF_SetFontStyle(m_font, TtfStyle(style));
    m_lineSkip = TTF_FontLineSkip(m_font);
    m_lineHeight = TTF_FontHeight(m_font);
}

FontFace::~FontFace() { TTF_CloseFont(m_font); }

int FontFace::Advance(char32_t codePoint) {
    const auto known = m_advances.find(codePoint);
    if (known != m_advances.end()) return known->second;
    int advance = 0;
    if (TTF_GlyphMetrics32(m_font, codePoint, nullptr, nullptr, nullptr, nullptr, &advance) != 0) advance = 0;
    m_advances.emplace(codePoint, advance);
    return advance;
}

bool FontFace::HasGlyph(char32_t codePoint) const { return TTF_GlyphIsProvided32(m_font, codePoint) != 0; }

}  // namespace engine
