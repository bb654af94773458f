#pragma once
#include <string>
#include <string_view>

namespace Vesk::Basic {

// How a scalar member's value is spelled in a document: in an attribute, as the text of an
// element, and as the item name of a wrapped list ("int", "string", as other platforms' XML
// serializers name them). Numbers use the culture-independent form ("." as decimal point);
// booleans are "true" and "false". Reading forgives what XML Schema forgives: blanks around
// numbers and booleans, a leading "+", "1" and "0" for booleans, INF, -INF and NaN for reals.
//
// A new scalar kind (an enum, say) is a specialisation with the same four members.
template <class V>
struct XmlValue;

template <>
struct XmlValue<std::string> {
    static constexpr std::string_view kTypeName = "string";
    static constexpr std::string_view kExpected = "a text";
    static bool Parse(std::string_view text, std::string& out) {
        out.assign(text);
        return true;
    }
    static void Format(const std::string& value, std::string& out) { out += value; }
};

template <>
struct XmlValue<bool> {
    static constexpr std::string_view kTypeName = "boolean";
    static constexpr std::string_view kExpected = "a boolean (true or false)";
    static bool Parse(std::string_view text, bool& out);
    static void Format(bool value, std::string& out);
};

template <>
struct XmlValue<int> {
    static constexpr std::string_view kTypeName = "int";
    static constexpr std::string_view kExpected = "an integer of 32 bits";
    static bool Parse(std::string_view text, int& out);
    static void Format(int value, std::string& out);
};

template <>
struct XmlValue<long long> {
    static constexpr std::string_view kTypeName = "long";
    static constexpr std::string_view kExpected = "an integer of 64 bits";
    static bool Parse(std::string_view text, long long& out);
    static void Format(long long value, std::string& out);
};

template <>
struct XmlValue<float> {
    static constexpr std::string_view kTypeName = "float";
    static constexpr std::string_view kExpected = "a number that fits a float";
    static bool Parse(std::string_view text, float& out);
    static void Format(float value, std::string& out);
};

template <>
struct XmlValue<double> {
    static constexpr std::string_view kTypeName = "double";
    static constexpr std::string_view kExpected = "a number that fits a double";
    static bool Parse(std::string_view text, double& out);
    static void Format(double value, std::string& out);
};

}  // namespace Vesk::Basic
