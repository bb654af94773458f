#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Pixels read back from a frame: rows from the top, four bytes per pixel in R, G, B, A order.
struct PixelImage {
    struct Rgba {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Rgba&) const = default;
    };

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Throws std::out_of_range naming the pixel when it lies outside the image.
    Rgba At(int x, int y) const;
};

}  // namespace engine
