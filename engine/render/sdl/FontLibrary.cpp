#include "engine/render/sdl/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/SdlError.h"

namespace engine {

FontLibrary::FontLibrary() : FontLibrary(FontFinder::ChineseFont()) {}

FontLibrary::FontLibrary(FontFile file) : m_file(std::move(file)) {
    // SDL_ttf counts its starts, so every library may start and stop it on its own.
    if (TTF_Init() != 0) throw SdlError("cannot start SDL_ttf");
}

FontLibrary::~FontLibrary() {
    m_faces.clear();
    TTF_Quit();
}

FontFace& FontLibrary::Face(int pixelSize, TextRun::Style style) {
    const auto key = std::make_pair(std::max(1, pixelSize), style);
    auto& face = m_faces[key];
    if (!face) {
        try {
            face = std::make_unique<FontFace>(m_file, key.first, style);
        } catch (...) {
            m_faces.erase(key);
            throw;
        }
    }
    return *face;
}

}  // namespace engine
