#pragma once
#include <cstddef>
#include <string_view>

namespace engine {

// One code point read from UTF-8 text and the bytes it took.
struct Utf8Char {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

// Decodes the code point at `at`. A malformed or cut-off sequence reads as U+FFFD over one byte,
// so broken text still shows, marked, instead of losing what follows it.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace engine
