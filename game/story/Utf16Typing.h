#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A dialogue line read for typing. The line is typed one UTF-16 code unit at a time (that is
// what its timing counts), but a label must never show half a character: a character outside
// the Basic Multilingual Plane takes two units, two waits, and appears whole after the second.
class Utf16Typing {
public:
    struct Character {
        std::string_view utf8;  // what the label gains once the character is typed
        int codeUnits;          // 1, or 2 for a surrogate pair
    };

    // The character at byte `at` of `line` (which must be before its end), moving `at` past
    // it. Bytes that are no UTF-8 become one unit each, shown as U+FFFD, so a damaged line
    // still types out at its length rather than stopping.
    static Character Next(std::string_view line, std::size_t& at);
    // The number of UTF-16 code units of the whole line.
    static int CodeUnits(std::string_view line);
    // What the label shows once the whole line is typed: a tap that finishes a line shows this.
    static std::string Whole(std::string_view line);
};
