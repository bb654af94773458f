#include "engine/render/sdl/FontFace.h"

#include <SDL_ttf.h>

#include "engine/render/sdl/FontLibrary.h"

namespace engine {

FontFace::FontFace(FontLibrary& library, int pixelSize, TextRun::Style style)
    : m_library(library), m_pixelSize(pixelSize), m_style(style) {
    _TTF_Font* font = handle();
    m_lineSkip = TTF_FontLineSkip(font);
    m_lineHeight = TTF_FontHeight(font);
}

_TTF_Font* FontFace::handle() const { return m_library.Select(m_pixelSize, m_style); }

int FontFace::Advance(char32_t codePoint) {
    const auto known = m_advances.find(codePoint);
    if (known != m_advances.end()) return known->second;
    // A character the font lacks may be in the one the finder gives by now (in the browser, the
    // whole font, come after the first screen's share): a text laid out before the next frame
    // starts is then measured with it already.
    if (!HasGlyph(codePoint)) m_library.FollowFinder();
    int advance = 0;
    if (TTF_GlyphMetrics32(handle(), codePoint, nullptr, nullptr, nullptr, nullptr, &advance) != 0) advance = 0;
    m_advances.emplace(codePoint, advance);
    return advance;
}

bool FontFace::HasGlyph(char32_t codePoint) const { return TTF_GlyphIsProvided32(handle(), codePoint) != 0; }

}  // namespace engine
