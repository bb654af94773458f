#pragma once
#include "engine/render/TextLayout.h"
#include "engine/render/TextRun.h"
#include "engine/render/sdl/SdlHandles.h"

namespace engine {

class FontFace;

// Draws a laid-out text into a surface of its own: white glyphs whose alpha is their coverage,
// so the colour can be given at draw time. Each line is rendered by SDL_ttf and placed where the
// layout and the run's alignment put it.
class TextRasterizer {
public:
    // Null when the layout has nothing to show. Throws std::runtime_error when SDL_ttf fails.
    static SurfacePtr Render(FontFace& face, const TextRun& run, const TextLayout& layout);
};

}  // namespace engine
