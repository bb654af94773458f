/*
 * Checks where text breaks into lines, how large the resulting block is, and how UTF-8 bytes are
 * decoded. The layout tests replace a real font with fixed advances, so the expected widths can be
 * worked out by hand. Each builds a TextRun, lays it out with those metrics and compares the
 * lines, as substrings, or the sizes.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/render/TextLayout.h"
#include "engine/render/Utf8.h"

namespace {

using engine::TextLayout;
using engine::TextRun;

// ASCII 10 wide, everything else 20; lines 24 apart, 20 high.
class FixedMetrics : public engine::GlyphMetrics {
public:
    int Advance(char32_t c) override { return c < 0x80 ? 10 : 20; }
    int LineSkip() const override { return 24; }
    int LineHeight() const override { return 20; }
};

// A line's begin and end are byte offsets into the run's text, end excluded. Comparing the cut-out
// strings also shows that dropped spaces and carriage returns are outside the lines.
std::vector<std::string> Lines(const TextRun& run, const TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& line : layout.lines) out.push_back(run.text.substr(line.begin, line.end - line.begin));
    return out;
}

struct BreakCase {
    const char* name;
    std::string text;
    float wrapWidth;
    std::vector<std::string> lines;
};
// GoogleTest finds this by argument type and prints a failing case by its name.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }


class TextLayoutBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(TextLayoutBreaks, BreaksWhereExpected) {
    const BreakCase& c = GetParam();
    TextRun run;
    run.text = c.text;
    run.wrapWidth = c.wrapWidth;
    FixedMetrics metrics;
    EXPECT_EQ(Lines(run, TextLayout::Of(run, metrics)), c.lines);
}

// Widths follow from the fixed advances. "aaa bbb" is 7 * 10 = 70 and fits 75, while " ccc" would
// make it 110. In "一二三。四" three characters fill the 60, but the full stop may not start a line, so
// 三 moves down with it. "一二「" would fit exactly, yet an opening bracket may not end a line.
INSTANTIATE_TEST_SUITE_P(
    TextLayout, TextLayoutBreaks,
    ::testing::Values(
        BreakCase{"NoWrapKeepsParagraphs", "hello world\nagain", 0.0f, {"hello world", "again"}},
        BreakCase{"WrapsAfterSpaces", "aaa bbb ccc", 75.0f, {"aaa bbb", "ccc"}},
        BreakCase{"TrailingSpacesHangAndLeadingOnesAreDropped", "aaa    bbb", 50.0f, {"aaa", "bbb"}},
        BreakCase{"CjkBreaksBetweenAnyCharacters", "一二三四五", 60.0f, {"一二三", "四五"}},
        BreakCase{"ClosingPunctuationStaysOnItsLine", "一二三。四", 60.0f, {"一二", "三。四"}},
        BreakCase{"OpeningBracketMovesToTheNextLine", "一二「三」", 60.0f, {"一二", "「三」"}},
        BreakCase{"LongWordBreaksBetweenLetters", "abcdefgh", 35.0f, {"abc", "def", "gh"}},
        BreakCase{"MixedLatinAndCjk", "ab中文cd", 50.0f, {"ab中", "文cd"}},
        BreakCase{"EmptyParagraphsStay", "a\n\nb", 0.0f, {"a", "", "b"}},
        BreakCase{"CarriageReturnsAreNotDrawn", "a\r\nb", 0.0f, {"a", "b"}},
        BreakCase{"OneWideGlyphOverTheWidthStillShows", "中", 5.0f, {"中"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TextLayout, SizesTheBlockFromItsLines) {
    TextRun run;
    run.text = "ab\n中文字";
    // Scales the distance between lines, 24 * 1.5 = 36, but not the height of a line: the last one
    // still adds 20. The width is that of the widest line, 3 * 20 = 60.
    run.lineSpacing = 1.5f;
    FixedMetrics metrics;
    const TextLayout layout = TextLayout::Of(run, metrics);
    EXPECT_EQ(layout.width, 60);
    EXPECT_EQ(layout.lineStep, 36);
    EXPECT_EQ(layout.height, 36 + 20);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].width, 20);
}

TEST(TextLayout, MaxHeightDropsLinesThatWouldNotFit) {
    TextRun run;
    run.text = "a\nb\nc";
    FixedMetrics metrics;
    run.maxHeight = 44.0f;  // two lines: 24 + 20
    EXPECT_EQ(Lines(run, TextLayout::Of(run, metrics)), (std::vector<std::string>{"a", "b"}));
    // One line is 20 high, so at 19 not even the first is kept.
    run.maxHeight = 19.0f;
    EXPECT_TRUE(TextLayout::Of(run, metrics).lines.empty());
}

// Another font's advances: the breaks stay, the widths follow the new font.
class DoubleMetrics : public FixedMetrics {
public:
    int Advance(char32_t c) override { return 2 * FixedMetrics::Advance(c); }
    int LineSkip() const override { return 48; }
    int LineHeight() const override { return 40; }
};

TEST(TextLayout, MeasuredInAnotherFontKeepsTheBreaks) {
    TextRun run;
    run.text = "aaa bbb ccc";
    run.wrapWidth = 75.0f;
    FixedMetrics measured;
    DoubleMetrics drawn;
    const TextLayout base = TextLayout::Of(run, measured);
    // The wider line becomes 7 * 20 = 140, far over the wrap width of 75, and still isn't broken
    // again.
    const TextLayout scaled = base.MeasuredIn(run, drawn);
    EXPECT_EQ(Lines(run, scaled), Lines(run, base));
    EXPECT_EQ(scaled.width, 140);
    EXPECT_EQ(scaled.height, 48 + 40);
}

// Malformed input has length 1 even where more bytes belong to the bad sequence, so a caller
// stepping by the length moves on by one byte and can pick up the next valid character.
TEST(Utf8, MalformedBytesReadAsOneReplacementEach) {
    struct Case {
        std::string bytes;
        char32_t codePoint;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"A", U'A', 1},
        {"\xC3\xA9", U'\u00E9', 2},
        {"\xE4\xB8\xAD", U'\u4E2D', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xC0\xAF", 0xFFFD, 1},          // overlong
        {"\xE4\xB8", 0xFFFD, 1},          // cut off
        {"\xED\xA0\x80", 0xFFFD, 1},      // surrogate
        {"\xFF", 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        const engine::Utf8Char got = engine::DecodeUtf8(c.bytes, 0);
        EXPECT_EQ(got.codePoint, c.codePoint) << c.bytes;
        EXPECT_EQ(got.length, c.length) << c.bytes;
    }
}

}  // namespace
