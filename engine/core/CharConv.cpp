#include "engine/core/CharConv.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace engine {
namespace {

bool IsDigit(char c, bool hex) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

bool StartsWithNoCase(const char* first, const char* last, const char* word) {
    for (; *word; ++word, ++first)
        if (first == last || (*first | 0x20) != *word) return false;
    return true;
}

// The longest prefix of [first, last) that from_chars would read, with strtod's value for it.
// strtod alone would also take blanks, "+", and hex digits in a decimal format; the prefix is
// cut here first, so strtod only sees what from_chars takes.
template <typename T>
std::from_chars_result ParseWithStrtod(const char* first, const char* last, T& value, std::chars_format format) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    const char* end = nullptr;
    if (StartsWithNoCase(p, last, "inf") || StartsWithNoCase(p, last, "nan")) {
        end = p + 3;
        if (StartsWithNoCase(p, last, "infinity")) end = p + 8;
        if ((*p | 0x20) == 'n' && end != last && *end == '(') {
            const char* q = end + 1;
            while (q != last && (IsDigit(*q, false) || *q == '_' || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z'))) ++q;
            if (q != last && *q == ')') end = q + 1;
        }
    } else {
        const bool hex = format == std::chars_format::hex;
        const char* q = p;
        while (q != last && IsDigit(*q, hex)) ++q;
        bool anyDigit = q != p;
        if (q != last && *q == '.') {
            const char* fraction = ++q;
            while (q != last && IsDigit(*q, hex)) ++q;
            anyDigit = anyDigit || q != fraction;
        }
        if (!anyDigit) return {first, std::errc::invalid_argument};
        // The exponent: never in the fixed format, always in the scientific one.
        bool hasExponent = false;
        if (q != last && (*q | 0x20) == (hex ? 'p' : 'e') && format != std::chars_format::fixed) {
            const char* e = q + 1;
            if (e != last && (*e == '+' || *e == '-')) ++e;
            const char* digits = e;
            while (e != last && IsDigit(*e, false)) ++e;
            if (e != digits) {
                q = e;
                hasExponent = true;
            }
        }
        if (format == std::chars_format::scientific && !hasExponent) return {first, std::errc::invalid_argument};
        end = q;
    }
    std::string text(p, end);
    if (format == std::chars_format::hex && (*p | 0x20) != 'i' && (*p | 0x20) != 'n') text.insert(0, "0x");
    if (negative) text.insert(0, "-");
    errno = 0;
    char* stop = nullptr;
    const T parsed = [&] {
        if constexpr (std::is_same_v<T, float>)
            return std::strtof(text.c_str(), &stop);
        else
            return std::strtod(text.c_str(), &stop);
    }();
    if (stop != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
    // Out of range as from_chars means it: the value would be infinite, or not zero but too
    // small to tell from zero. Otherwise it is taken, gradual underflow included.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

// The shortest digits that read back to the value, found by asking printf for one more each
// time, then laid out in fixed or scientific notation, whichever is shorter (fixed on a tie).
template <typename T>
std::to_chars_result FormatWithPrintf(char* first, char* last, T value) {
    std::string text;
    if (std::isnan(value)) {
        text = std::signbit(value) ? "-nan" : "nan";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
    } else {
        constexpr int kMostDigits = std::is_same_v<T, float> ? 9 : 17;
        char scientific[48];
        for (int digits = 1; digits <= kMostDigits; ++digits) {
            std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
            T back{};
            if (ParseWithStrtod(scientific, scientific + std::strlen(scientific), back, std::chars_format::general).ec == std::errc() &&
                back == value)
                break;
        }
        // "-d.ddde+XX": the sign, the digits without the point, the exponent.
        const std::string sci = scientific;
        const bool negative = sci[0] == '-';
        const std::size_t e = sci.find('e');
        std::string digits = sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        const int exponent = std::atoi(sci.c_str() + e + 1);
        std::string fixed;
        const int whole = exponent + 1;  // digits before the point
        if (whole <= 0)
            fixed = "0." + std::string(static_cast<std::size_t>(-whole), '0') + digits;
        else if (static_cast<std::size_t>(whole) >= digits.size())
            fixed = digits + std::string(static_cast<std::size_t>(whole) - digits.size(), '0');
        else
            fixed = digits.substr(0, static_cast<std::size_t>(whole)) + "." + digits.substr(static_cast<std::size_t>(whole));
        if (negative) fixed.insert(0, "-");
        text = fixed.size() <= sci.size() ? fixed : sci;
    }
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

template <typename T>
std::from_chars_result Parse(const char* first, const char* last, T& value, std::chars_format format) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, format);
#else
    return ParseWithStrtod(first, last, value, format);
#endif
}

template <typename T>
std::to_chars_result Format(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return FormatWithPrintf(first, last, value);
#endif
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, float value) { return Format(first, last, value); }

std::to_chars_result ToChars(char* first, char* last, double value) { return Format(first, last, value); }

std::from_chars_result FromChars(const char* first, const char* last, float& value, std::chars_format format) {
    return Parse(first, last, value, format);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value, std::chars_format format) {
    return Parse(first, last, value, format);
}

namespace detail {

std::from_chars_result FromCharsWithStrtod(const char* first, const char* last, float& value, std::chars_format format) {
    return ParseWithStrtod(first, last, value, format);
}

std::from_chars_result FromCharsWithStrtod(const char* first, const char* last, double& value, std::chars_format format) {
    return ParseWithStrtod(first, last, value, format);
}

std::to_chars_result ToCharsWithPrintf(char* first, char* last, float value) { return FormatWithPrintf(first, last, value); }

std::to_chars_result ToCharsWithPrintf(char* first, char* last, double value) { return FormatWithPrintf(first, last, value); }

}  // namespace detail

}  // namespace engine
