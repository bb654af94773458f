#include "engine/render/sdl/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <string>

#include "engine/image/SvgText.h"
#include "engine/render/sdl/FontFace.h"
#include "engine/sdl/SdlError.h"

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

FontLibrary::FontLibrary() : FontLibrary(FontFinder::ChineseFont()) { m_followsFinder = true; }

FontLibrary::FontLibrary(FontFile file) : m_file(std::move(file)) {
    // SDL_ttf counts its starts, so every library may start and stop it on its own.
    if (TTF_Init() != 0) throw SdlError("cannot start SDL_ttf");
    // Pictures' texts are drawn in the same font.
    svg::SetTextFont(m_file.path, m_file.faceIndex);
}

FontLibrary::~FontLibrary() {
    m_faces.clear();
    if (m_font) TTF_CloseFont(m_font);
    TTF_Quit();
}

FontFace& FontLibrary::Face(int pixelSize, TextRun::Style style) {
    const auto key = std::make_pair(std::max(1, pixelSize), style);
    auto& face = m_faces[key];
    if (!face) {
        try {
            face = std::make_unique<FontFace>(*this, key.first, style);
        } catch (...) {
            m_faces.erase(key);
            throw;
        }
    }
    return *face;
}

bool FontLibrary::FollowFinder() {
    if (!m_followsFinder) return false;
    const FontFile& now = FontFinder::ChineseFont();
    if (now.path == m_file.path && now.faceIndex == m_file.faceIndex) return false;
    // The next Select opens the new file at the size it is asked for.
    if (m_font) TTF_CloseFont(m_font);
    m_font = nullptr;
    m_reader.reset();
    m_file = now;
    for (auto& [key, face] : m_faces) face->ForgetAdvances();
    svg::SetTextFont(m_file.path, m_file.faceIndex);
    return true;
}

void FontLibrary::Open(int pixelSize) {
    // The reader's own errors name the file and what is wrong with it.
    if (!m_reader) m_reader = std::make_unique<FontFileReader>(m_file.path);
    SDL_RWops* stream = m_reader->OpenStream();
    // At SDL_ttf's 72 dpi a point is a pixel, so the size is the em height in pixels. The font
    // closes the stream, also when it fails to open.
    m_font = stream ? TTF_OpenFontIndexRW(stream, 1, pixelSize, m_file.faceIndex) : nullptr;
    if (!m_font) throw SdlError("cannot open the font \"" + m_file.path + "\" at " + std::to_string(pixelSize) + " px");
    m_pixelSize = pixelSize;
    m_style = TextRun::Style::Normal;
}

_TTF_Font* FontLibrary::Select(int pixelSize, TextRun::Style style) {
    pixelSize = std::max(1, pixelSize);
    if (!m_font) Open(pixelSize);
    // Each change lets SDL_ttf's rendered glyphs go; the faces keep their own advances, and the
    // text caches keep rendered lines, so changes come mostly when a new text is made.
    if (pixelSize != m_pixelSize) {
        if (TTF_SetFontSize(m_font, pixelSize) != 0)
            throw SdlError("cannot set the font \"" + m_file.path + "\" to " + std::to_string(pixelSize) + " px");
        m_pixelSize = pixelSize;
    }
    if (style != m_style) {
        TTF_SetFontStyle(m_font, TtfStyle(style));
        m_style = style;
    }
    return m_font;
}

}  // namespace engine
