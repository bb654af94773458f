#include "engine/core/CharConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace engine {
namespace {

struct Case {
    const char* text;
    std::chars_format format;
};

constexpr auto kGeneral = std::chars_format::general;
constexpr auto kFixed = std::chars_format::fixed;
constexpr auto kScientific = std::chars_format::scientific;
constexpr auto kHex = std::chars_format::hex;

// Inputs where a hand-made reader tends to part from the library's: what ends a number, signs,
// blanks, the formats' exponents, words, and numbers too large or too small to keep.
const Case kCases[] = {
    {"0", kGeneral},        {"1.5", kGeneral},       {"-2.25", kGeneral},    {".5", kGeneral},
    {"5.", kGeneral},       {".", kGeneral},         {"-", kGeneral},        {"", kGeneral},
    {"+1", kGeneral},       {" 1", kGeneral},        {"1 ", kGeneral},       {"1e5", kGeneral},
    {"1E-3", kGeneral},     {"1e", kGeneral},        {"1e+", kGeneral},      {"2.5e3x", kGeneral},
    {"0x1p3", kGeneral},    {"1e5", kFixed},         {"1.5", kScientific},   {"1.5e2", kScientific},
    {"1p3", kHex},          {"ff.8", kHex},          {"0x10", kHex},         {"inf", kGeneral},
    {"-Infinity", kGeneral}, {"infinit", kGeneral},  {"nan", kGeneral},      {"nan(12ab)", kGeneral},
    {"nan(", kGeneral},     {"1e400", kGeneral},     {"-1e400", kGeneral},   {"1e-400", kGeneral},
    {"1e-310", kGeneral},   {"3.4028236e38", kGeneral}, {"1e-50", kGeneral}, {"0.1", kGeneral},
    {"123456789012345678901234567890", kGeneral},    {"4.9e-324", kGeneral}, {"1,5", kGeneral},
};

template <typename T>
void ExpectSameAsLibrary(const Case& c) {
    const char* first = c.text;
    const char* last = first + std::strlen(first);
    T mine = T(7), library = T(7);
    const auto ours = detail::FromCharsWithStrtod(first, last, mine, c.format);
    const auto theirs = std::from_chars(first, last, library, c.format);
    SCOPED_TRACE(std::string("\"") + c.text + "\" as " + (sizeof(T) == sizeof(float) ? "float" : "double"));
    EXPECT_EQ(ours.ptr - first, theirs.ptr - first);
    EXPECT_EQ(ours.ec, theirs.ec);
    if (std::isnan(library))
        EXPECT_TRUE(std::isnan(mine));
    else
        EXPECT_EQ(mine, library);
}

#if defined(__cpp_lib_to_chars)
// The web build's standard library has no floating-point from_chars, so numbers are read there
// by the strtod-based reader: it must read every text exactly as the library does here.
TEST(FromChars, TheStrtodReaderReadsAsTheLibraryDoes) {
    for (const Case& c : kCases) {
        ExpectSameAsLibrary<float>(c);
        ExpectSameAsLibrary<double>(c);
    }
}
#endif

template <typename T>
void ExpectSameTextAsLibrary(T value) {
    char mine[64], library[64];
    const auto ours = detail::ToCharsWithPrintf(mine, mine + sizeof mine, value);
    const auto theirs = std::to_chars(library, library + sizeof library, value);
    ASSERT_EQ(ours.ec, std::errc());
    ASSERT_EQ(theirs.ec, std::errc());
    EXPECT_EQ(std::string(mine, ours.ptr), std::string(library, theirs.ptr));
}

TEST(ToChars, ThePrintfWriterWritesAsTheLibraryDoes) {
    // Where the shortest digits, the choice of notation and its tie, and the ends of the range
    // are each decided.
    const double values[] = {0.0,     -0.0,    1.0,     -1.5,   0.1,     0.3,      1.0 / 3.0, 100.0,    1e5,
                             123456.0, 1e15,   1e16,    1.5e16, 1e21,    1e-4,     1e-5,      1.25e-7,  2.5,
                             3.4e38,  1e-45,   5e-324,  1e308,  12345678.0, 0.000123, 1234.5678, 7e22,   9.5,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double v : values) {
        SCOPED_TRACE(v);
        ExpectSameTextAsLibrary(v);
        if (std::isinf(v) || std::isnan(v) || std::abs(v) < 3.5e38) ExpectSameTextAsLibrary(static_cast<float>(v));
    }
}

TEST(ToChars, SaysWhenTheBufferIsTooSmall) {
    char small[3];
    EXPECT_EQ(detail::ToCharsWithPrintf(small, small + sizeof small, 1.25).ec, std::errc::value_too_large);
}

TEST(FromChars, ReadsFloatsAndIntegersThroughOneCall) {
    const std::string text = "12.5 7";
    float f = 0;
    int i = 0;
    EXPECT_EQ(FromChars(text.data(), text.data() + 4, f).ec, std::errc());
    EXPECT_EQ(f, 12.5f);
    EXPECT_EQ(FromChars(text.data() + 5, text.data() + 6, i).ec, std::errc());
    EXPECT_EQ(i, 7);
}

}  // namespace
}  // namespace engine
