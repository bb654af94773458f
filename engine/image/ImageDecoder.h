#pragma once
#include "engine/sdl/SdlHandles.h"

namespace engine {

class Texture;

// Turns a texture asset's file bytes into ARGB8888 pixels, at the image's own size or at any
// other: a vector image is rasterised at that size (stretched, if the proportions differ, as it
// would be when drawn), a bitmap is resampled to it once, so drawing it is a plain copy.
// Textures with readable pixels and every drawing backend decode through this one, so it sits
// below them all. SDL_image decodes the bitmaps; a vector image is drawn by the platform's own
// backend (SvgRaster.h).
class ImageDecoder {
public:
    // Zero for both means the image's own size. Throws std::runtime_error naming the file when
    // the bytes do not decode.
    static SharedSurface Decode(const Texture& texture, int width = 0, int height = 0);
    // A vector image drawn in `bands` bands of rows, each on a thread of its own (Decode picks the
    // number by the size); the bitmap of any other image as Decode makes it.
    static SharedSurface Decode(const Texture& texture, int width, int height, int bands);
    // Whether every pixel is fully opaque, so it may be copied without blending.
    static bool IsOpaque(SDL_Surface* argb);
};

}  // namespace engine
