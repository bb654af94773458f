/*
 * Turns the text of a document field into a typed value, and names field types for messages.
 * FieldText::Read picks a reader by type. Those readers return a value or throw
 * std::invalid_argument quoting the text as it was written, untrimmed. The numeric helpers beneath
 * them return false instead, so the caller that knows the expected form words the error. Nothing
 * is kept between calls.
 */
#include "engine/assets/FieldText.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include "engine/core/CharConv.h"

namespace engine {

namespace {

// A fixed set of four characters, unlike std::isspace, which follows the C locale and is undefined
// for negative char values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into the same characters, so it lives no longer than the text passed in; text
// that is all whitespace becomes empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool ReadInt(std::string_view text, int& out) {
    text = Trim(text);
    const auto [end, ec] = FromChars(text.data(), text.data() + text.size(), out);
    // The end check refuses trailing characters: "12px" would otherwise pass as 12.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Does not trim, unlike ReadInt: callers pass a bare token. Infinities and NaN count as failures,
// as does empty text.
bool ReadFloat(std::string_view text, float& out) {
    const auto [end, ec] = FromChars(text.data(), text.data() + text.size(), out, std::chars_format::general);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Failure is -1 because 0 is a valid digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The caller has already checked the leading '#'. "#FF8000" gives 255/255, 128/255 and 0/255,
// about 1, 0.5 and 0, with alpha left at 1. On failure `out` is untouched.
bool ReadHexColor(std::string_view text, Color& out) {
    // Both lengths are odd, so the digits after '#' pair up and text[i + 1] stays in range.
    if (text.size() != 7 && text.size() != 9) return false;
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

Color ReadColor(std::string_view text) {
    const std::string_view t = Trim(text);
    Color c;
    if (t.starts_with('#')) {
        if (ReadHexColor(t, c)) return c;
    } else {
        float f[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Four numbers are tried first; with "1 0 0" that attempt fails at the missing fourth, and
        // the second reads three. Alpha then depends on f[3] still holding its initial 1. Numbers
        // are taken as written, with no clamping to 0..1.
        if (FieldText::ReadFloats(t, f, 4) || FieldText::ReadFloats(t, f, 3)) return {f[0], f[1], f[2], f[3]};
    }
    throw std::invalid_argument(Quoted(text) + " is not a colour \"#RRGGBB\", \"#RRGGBBAA\" or \"r g b [a]\"");
}

// The value is the name's position in enumNames, so reordering the names changes what a document's
// text yields. Matching is case-sensitive, and the first of duplicate names wins.
int ReadEnum(const FieldInfo& info, std::string_view text) {
    const std::string_view t = Trim(text);
    for (std::size_t i = 0; i < info.enumNames.size(); ++i)
        if (info.enumNames[i] == t) return static_cast<int>(i);
    std::string names;
    for (const std::string& n : info.enumNames) names += (names.empty() ? "" : ", ") + n;
    throw std::invalid_argument("unknown value " + Quoted(text) + " (one of: " + names + ")");
}

}  // namespace

// Cuts off one token per round. With a count of 2, "1 2 3" leaves "3" and fails; "1" fails because
// the second token is empty. Numbers read before a failure stay in `out`, so callers must not rely
// on its contents after false.
bool FieldText::ReadFloats(std::string_view text, float* out, int count) {
    text = Trim(text);
    for (int i = 0; i < count; ++i) {
        std::size_t end = 0;
        while (end < text.size() && !IsSpace(text[end])) ++end;
        if (!ReadFloat(text.substr(0, end), out[i])) return false;
        text = Trim(text.substr(end));
    }
    return text.empty();
}

FieldValue FieldText::Read(FieldType type, const FieldInfo& info, std::string_view text) {
    switch (type) {
        case FieldType::Int: {
            int v = 0;
            if (!ReadInt(text, v)) throw std::invalid_argument(Quoted(text) + " is not a whole number");
            return v;
        }
        case FieldType::Float: {
            float v = 0;
            if (!ReadFloat(Trim(text), v)) throw std::invalid_argument(Quoted(text) + " is not a number");
            return v;
        }
        case FieldType::Bool: {
            const std::string_view t = Trim(text);
            if (t == "true") return true;
            if (t == "false") return false;
            throw std::invalid_argument(Quoted(text) + " is not true or false");
        }
        // Kept whole, since spaces around a string may be part of it; the other types ignore
        // surrounding whitespace.
        case FieldType::String: return std::string(text);
        case FieldType::Enum: return ReadEnum(info, text);
        case FieldType::Vector2: {
            float f[2];
            if (!ReadFloats(text, f, 2)) throw std::invalid_argument(Quoted(text) + " is not two numbers \"x y\"");
            return glm::vec2(f[0], f[1]);
        }
        case FieldType::Vector3: {
            float f[3];
            if (!ReadFloats(text, f, 3)) throw std::invalid_argument(Quoted(text) + " is not three numbers \"x y z\"");
            return glm::vec3(f[0], f[1], f[2]);
        }
        case FieldType::Color: return ReadColor(text);
        // Reaching this is a mistake in the calling code, not in the document, hence logic_error
        // and not invalid_argument.
        default: throw std::logic_error(std::string("FieldText cannot read a ") + TypeName(type));
    }
}

// Returns string literals, so the pointer stays valid for the whole run.
const char* FieldText::TypeName(FieldType type) {
    switch (type) {
        case FieldType::Int: return "whole number";
        case FieldType::Float: return "number";
        case FieldType::Bool: return "bool";
        case FieldType::String: return "string";
        case FieldType::Enum: return "enum";
        case FieldType::Vector2: return "Vector2";
        case FieldType::Vector3: return "Vector3";
        case FieldType::Color: return "colour";
        case FieldType::ObjectRef: return "object reference";
        case FieldType::ComponentRef: return "component reference";
        case FieldType::AssetRef: return "asset reference";
        case FieldType::Call: return "call";
        case FieldType::List: return "list";
    }
    // Outside the switch, with no default case, so compilers that check enum switches can flag a
    // newly added type.
    return "value";
}

}  // namespace engine
