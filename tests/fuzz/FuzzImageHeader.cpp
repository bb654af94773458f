// Arbitrary bytes, read as the header of each image format. A reader may refuse with
// std::runtime_error and nothing else; a size it accepts is one the engine can draw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/assets/ImageHeader.h"

namespace {

using Reader = engine::ImageHeader (*)(const std::vector<unsigned char>&);

void Read(Reader read, const std::vector<unsigned char>& bytes) {
    engine::ImageHeader header;
    try {
        header = read(bytes);
    } catch (const std::runtime_error&) {
        return;
    }
    const int max = engine::ImageHeader::kMaxSide;
    if (header.width < 1 || header.height < 1 || header.width > max || header.height > max) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    Read(&engine::ImageHeader::ReadPng, bytes);
    Read(&engine::ImageHeader::ReadJpeg, bytes);
    Read(&engine::ImageHeader::ReadSvg, bytes);
    return 0;
}
