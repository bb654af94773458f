// Arbitrary bytes, read as the player preferences file. Reading never fails: what it keeps must
// write and read back without a problem to what writes the same text (NaN is not equal to
// itself, so the texts are compared).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/PrefsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::PrefsFile::Contents read = engine::PrefsFile::Read(text);
    const std::string written = engine::PrefsFile::Write(read.values);
    const engine::PrefsFile::Contents again = engine::PrefsFile::Read(written);
    if (!again.problems.empty() || engine::PrefsFile::Write(again.values) != written) std::abort();
    return 0;
}
