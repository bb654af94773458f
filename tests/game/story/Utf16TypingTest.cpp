#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/story/Utf16Typing.h"

namespace {

// The line as typed: each character's text and the code units (waits) it takes.
std::vector<std::pair<std::string, int>> Typed(std::string_view line) {
    std::vector<std::pair<std::string, int>> out;
    for (std::size_t at = 0; at < line.size();) {
        const Utf16Typing::Character c = Utf16Typing::Next(line, at);
        out.emplace_back(std::string(c.utf8), c.codeUnits);
    }
    return out;
}

TEST(Utf16Typing, CountsCodeUnitsAndKeepsCharactersWhole) {
    using T = std::vector<std::pair<std::string, int>>;
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string line;
        T typed;
    };
    const Case cases[] = {
        {"", {}},
        {"ab", {{"a", 1}, {"b", 1}}},
        {"小猫呢", {{"小", 1}, {"猫", 1}, {"呢", 1}}},
        {"é", {{"é", 1}}},
        // Outside the Basic Multilingual Plane: one character, a surrogate pair of two units.
        {"a🐾b", {{"a", 1}, {"🐾", 2}, {"b", 1}}},
        // Not UTF-8: a stray continuation byte, a truncated sequence, an overlong form and an
        // encoded surrogate each count one unit per byte and show as U+FFFD.
        {"\x80z", {{replacement, 1}, {"z", 1}}},
        {"\xE5\xB0", {{replacement, 1}, {replacement, 1}}},
        {"\xC0\xAF", {{replacement, 1}, {replacement, 1}}},
        {"\xED\xA0\x80", {{replacement, 1}, {replacement, 1}, {replacement, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Typed(c.line), c.typed) << c.line;
        int units = 0;
        std::string whole;
        for (const auto& [text, n] : c.typed) units += n, whole += text;
        EXPECT_EQ(Utf16Typing::CodeUnits(c.line), units) << c.line;
        EXPECT_EQ(Utf16Typing::Whole(c.line), whole) << c.line;
    }
}

}  // namespace
