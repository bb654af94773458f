#pragma once
#include <cstddef>

#include "engine/sdl/SdlHandles.h"

namespace engine::svg {

// Draws the text of an SVG document, as PreparedSvg writes it, into a new surface of the size
// its root gives (rounded up), with the pixels the vector rasteriser gives: straight alpha, red
// byte first (SDL_PIXELFORMAT_RGBA32). Null, with SDL's error set, when the text draws nothing
// of a size. Each platform has its own backend: the desktop draws with SDL_image's rasteriser,
// the browser with its own 2-D canvas wherever that draws the shapes alike.
SurfacePtr DrawDocument(const char* text, std::size_t size);

}  // namespace engine::svg
