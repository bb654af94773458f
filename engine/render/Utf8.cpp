/*
 * Reads one code point from UTF-8 bytes: the lead byte gives the length, and the continuation
 * bytes add six bits apiece. The caller must pass a position inside the text, as the first byte is
 * read without a check.
 */
#include "engine/render/Utf8.h"

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

Utf8Char DecodeUtf8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};

    std::size_t length;
    char32_t cp;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, smallest = 0x10000;
    } else {
        return {kReplacement, 1};
    }
    if (at + length > text.size()) return {kReplacement, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        // Taking one byte lets the byte that broke the sequence be decoded afresh.
        if (!IsContinuation(c)) return {kReplacement, 1};
        // For C3 A9 the lead leaves 3, and 3 * 64 + 0x29 gives U+00E9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kReplacement, 1};
    return {cp, length};
}

}  // namespace engine
