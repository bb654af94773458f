/*
 * Converts booleans, integers and reals to and from their XML spelling. Each Parse takes the whole
 * text or refuses it, and writes its result only on success, so a failed read leaves the caller's
 * value as it was. Each Format appends to the string it is given and keeps what is already there.
 * The int and long long specialisations share one pair of templates, float and double another.
 */
#include "framework/assets/XmlValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include "engine/core/CharConv.h"

namespace Vesk::Basic {

namespace {

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Narrows the view without copying, so the result is valid only as long as the caller's text;
// nothing but blanks gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsXmlBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlBlank(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars takes no "+"; XML Schema allows one in front of a number.
std::string_view WithoutPlus(std::string_view text) {
    // The second sign is checked so that "+-5" does not turn into "-5" and pass as a number.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

// How writers spell almost every integer, a "-" or not and at most nine digits, read without
// the general parse: such a number always fits.
template <class I>
bool ParseShortInteger(std::string_view text, I& out) {
    // False here means only "not this simple form": " 7", "+7" and ten digits or more go on to the
    // general parse in ParseInteger.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    // Nine digits reach 999999999 at most, below the 2147483647 of a 32-bit int, so the loop needs
    // no overflow check.
    if (digits.empty() || digits.size() > 9) return false;
    I value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = negative ? -value : value;
    return true;
}

template <class I>
bool ParseInteger(std::string_view text, I& out) {
    if (ParseShortInteger(text, out)) return true;
    text = WithoutPlus(Trim(text));
    if (text.empty()) return false;
    I value{};
    const auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), value);
    // A number must use up the text: "12x" stops at the "x" and is refused.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

template <class I>
void FormatInteger(I value, std::string& out) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters; to_chars adds no
    // terminator, hence the append by end pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

template <class R>
bool ParseReal(std::string_view text, R& out) {
    text = Trim(text);
    // The special words are compared before the character filter below, which would refuse their
    // letters; case counts, so "inf" fails.
    if (text == "INF" || text == "+INF") {
        out = std::numeric_limits<R>::infinity();
        return true;
    }
    if (text == "-INF") {
        out = -std::numeric_limits<R>::infinity();
        return true;
    }
    if (text == "NaN") {
        out = std::numeric_limits<R>::quiet_NaN();
        return true;
    }
    text = WithoutPlus(text);
    // from_chars would also take "inf", "nan" and "infinity", which XML does not spell so.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    if (text.empty()) return false;
    R value{};
    const auto [end, ec] = engine::FromChars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The filter checks characters, not their order: "1-2" gets through it and is refused here, as
    // parsing ends before the "-".
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

template <class R>
void FormatReal(R value, std::string& out) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        // Written by hand in the exact case ParseReal accepts.
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    // The shortest text that reads back to the same value.
    char buffer[40];
    const auto result = engine::ToChars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

bool XmlValue<bool>::Parse(std::string_view text, bool& out) {
    // Case counts here too: "True" is refused.
    text = Trim(text);
    if (text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}
void XmlValue<bool>::Format(bool value, std::string& out) { out += value ? "true" : "false"; }

bool XmlValue<int>::Parse(std::string_view text, int& out) { return ParseInteger(text, out); }
void XmlValue<int>::Format(int value, std::string& out) { FormatInteger(value, out); }

bool XmlValue<long long>::Parse(std::string_view text, long long& out) { return ParseInteger(text, out); }
void XmlValue<long long>::Format(long long value, std::string& out) { FormatInteger(value, out); }

bool XmlValue<float>::Parse(std::string_view text, float& out) { return ParseReal(text, out); }
void XmlValue<float>::Format(float value, std::string& out) { FormatReal(value, out); }

bool XmlValue<double>::Parse(std::string_view text, double& out) { return ParseReal(text, out); }
void XmlValue<double>::Format(double value, std::string& out) { FormatReal(value, out); }

}  // namespace Vesk::Basic
