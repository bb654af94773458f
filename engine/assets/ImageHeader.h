#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace engine {

// The pixel size of an image, read from its header alone: the store needs it at load time, while
// decoding to pixels waits for the drawing backend. Each reader throws std::runtime_error saying
// what is wrong when the bytes are not a valid image of that format.
struct ImageHeader {
    // Larger images are refused: decoded, 8192 x 8192 is 256 MB already.
    static constexpr int kMaxSide = 8192;
    // Larger SVG files are refused: drawing one takes time in proportion to its shapes.
    static constexpr std::size_t kMaxSvgBytes = std::size_t{1} << 20;

    // A part of an image, in its pixels.
    struct Region {
        float x = 0, y = 0, width = 0, height = 0;
    };

    int width = 0;
    int height = 0;
    // Where the picture's subject lies, when the file says (an SVG's <view id="subject"
    // viewBox="...">, in the drawing's own coordinates): a picture cut down to cover a shape
    // other than its own keeps it in view.
    std::optional<Region> subject;

    static ImageHeader ReadPng(const std::vector<unsigned char>& bytes);
    static ImageHeader ReadJpeg(const std::vector<unsigned char>& bytes);
    static ImageHeader ReadSvg(const std::vector<unsigned char>& bytes);
};

}  // namespace engine
