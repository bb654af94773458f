#pragma once
#include <string>
#include <vector>

#include "engine/sdl/SdlHandles.h"

namespace engine {

// A JPEG decoded at a half, a quarter or an eighth of its size, the smallest that still covers
// the size it is drawn at: the format keeps its pixels as frequencies, so a smaller picture comes
// straight out of them, and a large photograph drawn small is never held at its full size.
class JpegScaled {
public:
    // Whether this build decodes JPEG itself (it needs libjpeg); without, pictures are decoded
    // whole and then resized.
    static bool Available();
    // ARGB8888 pixels at the smallest of the file's own size, a half, a quarter or an eighth of it
    // that is still at least width x height; the caller resizes the rest of the way. None for a
    // CMYK file, which must be decoded whole. Throws std::runtime_error naming `name` with
    // libjpeg's reason for a file that does not decode.
    static SharedSurface Decode(const std::vector<unsigned char>& bytes, int width, int height, const std::string& name);
};

}  // namespace engine
