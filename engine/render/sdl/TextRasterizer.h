#pragma once
#include <string_view>

#include "engine/sdl/SdlHandles.h"

namespace engine {

class FontFace;

// Renders text with SDL_ttf, white on transparent, as ARGB8888 surfaces.
class TextRasterizer {
public:
    // One line of text (no line breaks) in `face`; throws SdlError naming a short excerpt of the
    // text when SDL_ttf cannot render it.
    static SurfacePtr RenderLine(FontFace& face, std::string_view text);
};

}  // namespace engine
