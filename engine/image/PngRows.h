#pragma once
#include <string>
#include <vector>

#include "engine/sdl/SdlHandles.h"

namespace engine {

// A PNG read a row at a time and averaged down into a smaller size as it goes, so that a large
// picture drawn small is never held at its full size: an 8192 x 8192 picture drawn at 1280 x
// 720 holds its 3.5 MB and one row of the file's, not 256 MB. Each pixel of the result is the
// mean of the file's pixels it covers, weighted by their opacity.
class PngRows {
public:
    // Whether this build reads PNG rows itself (it needs libpng); without, pictures are decoded
    // whole and then resized.
    static bool Available();
    // ARGB8888 pixels at width x height, which may not exceed the file's own size on either side.
    // None for an interlaced file, whose passes each cover the whole picture, so it must be
    // decoded whole. Throws std::runtime_error naming `name` with libpng's reason for a file that
    // does not decode.
    static SharedSurface DecodeDown(const std::vector<unsigned char>& bytes, int width, int height, const std::string& name);
};

}  // namespace engine
