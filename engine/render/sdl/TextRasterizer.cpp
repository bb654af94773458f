/*
 * Renders one line of UTF-8 text in white with SDL_ttf and makes sure the surface is ARGB8888,
 * throwing when either step fails.
 */
#include "engine/render/sdl/TextRasterizer.h"

#include <SDL_ttf.h>

#include <string>

#include "engine/core/Excerpt.h"
#include "engine/render/sdl/FontFace.h"
#include "engine/sdl/SdlError.h"

namespace engine {

SurfacePtr TextRasterizer::RenderLine(FontFace& face, std::string_view text) {
    // SDL_ttf needs a terminated string, which a string_view does not promise.
    const std::string line(text);
    SurfacePtr rendered(TTF_RenderUTF8_Blended(face.handle(), line.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!rendered) throw SdlError("cannot render the text " + Excerpt(line));
    if (rendered->format->format == SDL_PIXELFORMAT_ARGB8888) return rendered;
    SurfacePtr converted(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) throw SdlError("cannot convert the rendered text " + Excerpt(line));
    return converted;
}

}  // namespace engine
