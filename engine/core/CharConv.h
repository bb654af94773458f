#pragma once
#include <charconv>
#include <concepts>
#include <system_error>

namespace engine {

// std::from_chars and std::to_chars, for every kind of number the engine reads and writes. Floating-point numbers keep its
// rules: no leading blanks and no "+", the C locale's digits, "inf" and "nan" taken,
// errc::invalid_argument when nothing is a number, errc::result_out_of_range when the number
// does not fit; written, they are the shortest text that reads back to the same number, in
// fixed or scientific notation, whichever is shorter. Every reader and writer of floating-point
// numbers goes through here, as some standard libraries (libc++ before 17, the web build's
// among them) have from_chars and to_chars only for integers; where the library has them,
// these are those very calls.
std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format = std::chars_format::general);
std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format = std::chars_format::general);

std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);

template <std::integral T>
std::from_chars_result FromChars(const char* first, const char* last, T& value, int base = 10) {
    return std::from_chars(first, last, value, base);
}

template <std::integral T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    return std::to_chars(first, last, value);
}

namespace detail {
// The floating-point reading and writing of a library without them, built on strtod, snprintf
// and the C locale; the tests hold them to the library's own where that has them.
std::from_chars_result FromCharsWithStrtod(const char* first, const char* last, float& value, std::chars_format format);
std::from_chars_result FromCharsWithStrtod(const char* first, const char* last, double& value, std::chars_format format);
std::to_chars_result ToCharsWithPrintf(char* first, char* last, float value);
std::to_chars_result ToCharsWithPrintf(char* first, char* last, double value);
}  // namespace detail

}  // namespace engine
