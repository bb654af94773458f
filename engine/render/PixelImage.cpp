/*
 * Looks up one pixel of an image read back from a frame, checking bounds first.
 */
#include "engine/render/PixelImage.h"

#include <stdexcept>
#include <string>

namespace engine {

PixelImage::Rgba PixelImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                std::to_string(width) + "x" + std::to_string(height) + " image");
    // Widened before multiplying, so large images don't overflow int. Pixel (2, 1) of a 10 wide
    // image starts at byte 48.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

}  // namespace engine
