/*
 * Hands the caller's text, uncopied, to SDL_image's SVG loader.
 */
#include <SDL_image.h>

#include "engine/image/SvgRaster.h"

namespace engine::svg {

SurfacePtr DrawDocument(const char* text, std::size_t size) {
    SDL_RWops* bytes = SDL_RWFromConstMem(text, static_cast<int>(size));
    if (!bytes) return nullptr;
    SurfacePtr drawn(IMG_LoadSVG_RW(bytes));
    // The loader leaves the stream open, even when it fails.
    SDL_RWclose(bytes);
    return drawn;
}

}  // namespace engine::svg
