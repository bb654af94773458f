#pragma once
#include <vector>

namespace engine {

// The pixel size of an image, read from its header alone: the store needs it at load time, while
// decoding to pixels waits for the drawing backend. Each reader throws std::runtime_error saying
// what is wrong when the bytes are not a valid image of that format.
struct ImageHeader {
    int width = 0;
    int height = 0;

    static ImageHeader ReadPng(const std::vector<unsigned char>& bytes);
    static ImageHeader ReadJpeg(const std::vector<unsigned char>& bytes);
    static ImageHeader ReadSvg(const std::vector<unsigned char>& bytes);
};

}  // namespace engine
