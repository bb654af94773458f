// Arbitrary bytes, read as the header of each sound format. A reader may refuse with
// std::runtime_error and nothing else; what it accepts has channels, a rate and a length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/assets/AudioHeader.h"

namespace {

using Reader = engine::AudioHeader (*)(const std::vector<unsigned char>&);

void Read(Reader read, const std::vector<unsigned char>& bytes) {
    engine::AudioHeader header;
    try {
        header = read(bytes);
    } catch (const std::runtime_error&) {
        return;
    }
    if (header.channels < 1 || header.frequency < 1 || header.samples < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    Read(&engine::AudioHeader::ReadWav, bytes);
    Read(&engine::AudioHeader::ReadOggVorbis, bytes);
    return 0;
}
