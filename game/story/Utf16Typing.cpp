/*
 * Cuts a UTF-8 line into characters, each with its cost in UTF-16 units. CodeUnits and Whole both
 * walk the line through Next, which leaves judging the bytes to SequenceLength, so count and text
 * agree even on malformed input.
 */
#include "game/story/Utf16Typing.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at `at`, or 0 when there is none.
std::size_t SequenceLength(std::string_view s, std::size_t at, char32_t& codePoint) {
    // Where char is signed, a byte such as 0xE2 would be negative and pass as ASCII below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80.
    if (codePoint < min || codePoint > 0x10FFFF || surrogate) return 0;
    return length;
}

}  // namespace

Utf16Typing::Character Utf16Typing::Next(std::string_view line, std::size_t& at) {
    char32_t codePoint = 0;
    const std::size_t length = SequenceLength(line, at, codePoint);
    if (length == 0) {
        // Skips one byte only, so a valid character right after a broken sequence survives: E2 82
        // 41 gives two replacements, then "A".
        ++at;
        return {kReplacement, 1};
    }
    // The view points into the caller's text, which must outlive it.
    const Character c{line.substr(at, length), codePoint >= 0x10000 ? 2 : 1};
    at += length;
    return c;
}

int Utf16Typing::CodeUnits(std::string_view line) {
    int units = 0;
    for (std::size_t at = 0; at < line.size();) units += Next(line, at).codeUnits;
    return units;
}

std::string Utf16Typing::Whole(std::string_view line) {
    std::string shown;
    for (std::size_t at = 0; at < line.size();) shown += Next(line, at).utf8;
    return shown;
}
