// Arbitrary bytes after a header that reads, decoded as a picture drawn smaller than its own
// size: a PNG read a row at a time, a JPEG at a fraction of its size (the first byte picks which
// and how much smaller). Decoding may refuse with std::runtime_error and nothing else; a picture
// it makes has the size asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/assets/ImageHeader.h"
#include "engine/assets/Texture.h"
#include "engine/image/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool png = data[0] % 2 == 0;
    const int divisor = 1 + (data[0] >> 1) % 9;
    std::vector<unsigned char> bytes(data + 1, data + size);
    engine::ImageHeader header;
    try {
        header = png ? engine::ImageHeader::ReadPng(bytes) : engine::ImageHeader::ReadJpeg(bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    // Large pictures decode for long and teach nothing more.
    if (static_cast<long>(header.width) * header.height > 1024L * 1024L) return 0;
    const engine::Texture texture("fuzz", std::move(bytes), png ? engine::Texture::FileType::Png : engine::Texture::FileType::Jpg,
                                  header.width, header.height);
    const int width = (header.width + divisor - 1) / divisor, height = (header.height + divisor - 1) / divisor;
    try {
        const engine::SharedSurface pixels = engine::ImageDecoder::Decode(texture, width, height, 1);
        if (!pixels || pixels->w != width || pixels->h != height) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
