// How scalars are spelled: culture-independent numbers, "true" and "false", and the forms of
// other platforms that reading forgives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "framework/assets/XmlValue.h"

using Vesk::Basic::XmlValue;

namespace {

// Returns nullopt when Parse refuses the text, so a refusal can't be mistaken for a parsed zero or
// false.
template <class V>
std::optional<V> Parsed(const char* text) {
    V value{};
    if (!XmlValue<V>::Parse(text, value)) return std::nullopt;
    return value;
}

template <class V>
std::string Formatted(V value) {
    std::string out;
    XmlValue<V>::Format(value, out);
    return out;
}

TEST(XmlValueTest, IntegersAreDecimalAndFitTheirType) {
    EXPECT_EQ(Parsed<int>("42"), 42);
    EXPECT_EQ(Parsed<int>(" \t-17\r\n"), -17);
    EXPECT_EQ(Parsed<int>("+7"), 7);
    // The magnitude 2147483648 doesn't fit an int, so reading the digits as a positive int and
    // negating afterwards would fail here.
    EXPECT_EQ(Parsed<int>("-2147483648"), std::numeric_limits<int>::min());
    EXPECT_EQ(Parsed<long long>("9223372036854775807"), std::numeric_limits<long long>::max());
    for (const auto& [text, value] : {std::pair{"999999999", 999999999}, {"-999999999", -999999999},
                                      {"1234567890", 1234567890}, {"007", 7}, {"-0", 0}})
        EXPECT_EQ(Parsed<int>(text), value) << text;
    // Whitespace is forgiven at the ends but not between digits, and a digit outside ASCII is
    // refused. 2147483648 is one past the largest int and must be refused, not wrapped.
    for (const char* refused : {"", " ", "1.0", "0x10", "1e3", "2147483648", "+-1", "1 2", "٣", "-", "--1", "1-", "12a"})
        EXPECT_EQ(Parsed<int>(refused), std::nullopt) << refused;
    // Written as a subtraction because 2147483648 is no int literal; negating it would pick Format
    // for a wider type.
    EXPECT_EQ(Formatted(-2147483647 - 1), "-2147483648");
}

TEST(XmlValueTest, RealsUseThePointAndTheSchemaNamesOfInfinityAndNaN) {
    EXPECT_EQ(Parsed<float>("0.5"), 0.5f);
    EXPECT_EQ(Parsed<float>(" 1E3 "), 1000.0f);
    EXPECT_EQ(Parsed<float>("+.25"), 0.25f);
    EXPECT_EQ(Parsed<double>("-1e-300"), -1e-300);
    EXPECT_EQ(Parsed<float>("INF"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Parsed<double>("-INF"), -std::numeric_limits<double>::infinity());
    // NaN compares unequal to itself, so EXPECT_EQ can't check it.
    EXPECT_TRUE(std::isnan(*Parsed<float>("NaN")));
    // 1e39 is beyond the largest float, about 3.4e38, and is refused instead of becoming infinity.
    for (const char* refused : {"", "1,5", "inf", "nan", "Infinity", "1e39", "0x1p3", "."})
        EXPECT_EQ(Parsed<float>(refused), std::nullopt) << refused;

    // The digits must suit the type: widened to double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(Formatted(0.1f), "0.1");
    EXPECT_EQ(Formatted(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(Formatted(1e20f), "1e+20");
    EXPECT_EQ(Formatted(-0.0f), "-0");
    EXPECT_EQ(Formatted(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(Formatted(std::numeric_limits<double>::quiet_NaN()), "NaN");
    // The shortest text that reads back to the same bits.
    const float awkward = 16777217.0f * 0.1f;
    // 16777217 has no exact float and rounds to 16777216, so the product is 1677721.625.
    EXPECT_EQ(Parsed<float>(Formatted(awkward).c_str()), awkward);
}

TEST(XmlValueTest, BooleansAreTrueFalseOneOrZero) {
    EXPECT_EQ(Parsed<bool>("true"), true);
    EXPECT_EQ(Parsed<bool>(" false "), false);
    EXPECT_EQ(Parsed<bool>("1"), true);
    EXPECT_EQ(Parsed<bool>("0"), false);
    for (const char* refused : {"", "True", "yes", "2", "t"}) EXPECT_EQ(Parsed<bool>(refused), std::nullopt) << refused;
    EXPECT_EQ(Formatted(true), "true");
    EXPECT_EQ(Formatted(false), "false");
}

}  // namespace
