/*
 * Turns preference values into XML text and back. Reading parses the whole text with pugixml, then
 * checks the root's children in document order and converts each entry's text by its type name;
 * whatever fails becomes a problem line instead of an exception or a lost file. Writing goes the
 * other way, and the type names and number formats it emits are the ones reading accepts, so the
 * two directions must change together.
 */
#include "engine/platform/PrefsFile.h"

#include <charconv>
#include <optional>
#include <sstream>

#include <pugixml.hpp>

#include "engine/core/Excerpt.h"
#include "engine/core/CharConv.h"

namespace engine {
namespace {

constexpr const char* kRootName = "PlayerPrefs";
constexpr const char* kEntryName = "pref";
std::string Quote(std::string_view text) { return Excerpt(text); }

std::optional<PrefsFile::Value> ReadValue(std::string_view type, std::string_view text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Built in place: GCC 12 wrongly warns of an uninitialised string when a temporary
    // variant is moved into the optional under optimisation with sanitizers.
    if (type == "string") return std::optional<PrefsFile::Value>(std::in_place, std::in_place_type<std::string>, text);
    if (type == "int") {
        int v = 0;
        auto [end, ec] = FromChars(first, last, v);
        // The whole text has to be the number: "12abc" stops before its end and is refused, as are
        // an empty value and one too large for an int.
        if (ec != std::errc() || end != last) return std::nullopt;
        return std::optional<PrefsFile::Value>(std::in_place, std::in_place_type<int>, v);
    }
    if (type == "float") {
        float v = 0.0f;
        auto [end, ec] = FromChars(first, last, v);
        if (ec != std::errc() || end != last) return std::nullopt;
        return std::optional<PrefsFile::Value>(std::in_place, std::in_place_type<float>, v);
    }
    return std::nullopt;
}

// Relies on the order of the alternatives in Value: index 0 must be int, or std::get throws.
// TypeName depends on the same order.
std::string FormatValue(const PrefsFile::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    char buffer[64];
    char* const last = buffer + sizeof buffer;
    // Shortest text that reads back to the very same number, and no locale's decimal comma.
    const std::to_chars_result result = value.index() == 0 ? ToChars(buffer, last, std::get<int>(value))
                                                           : ToChars(buffer, last, std::get<float>(value));
    return std::string(buffer, result.ptr);
}

const char* TypeName(const PrefsFile::Value& value) {
    switch (value.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "string";
    }
}

}  // namespace

PrefsFile::Contents PrefsFile::Read(std::string_view text) {
    Contents contents;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        // Values are still empty here, so text that does not parse gives one problem line and no
        // entries.
        contents.problems.push_back(std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset));
        return contents;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != kRootName) {
        contents.problems.push_back("the root element is not <" + std::string(kRootName) + ">");
        return contents;
    }
    int number = 0;
    for (const pugi::xml_node entry : root.children()) {
        if (entry.type() == pugi::node_comment) continue;
        // Counted before the checks, so dropped entries use up a number too: if the second of
        // three is bad, the report says "entry 2" and the last is still entry 3.
        ++number;
        const std::string where = "entry " + std::to_string(number);
        const pugi::xml_attribute key = entry.attribute("key");
        const pugi::xml_attribute type = entry.attribute("type");
        const pugi::xml_attribute value = entry.attribute("value");
        // Tests only that the attributes exist, so an empty key passes, and so does an empty
        // value, which is good for a string but fails later for a number. Stray text between
        // entries is caught here as well.
        if (entry.type() != pugi::node_element || std::string_view(entry.name()) != kEntryName || !key || !type ||
            !value) {
            contents.problems.push_back(where + " is not <pref key=\"...\" type=\"...\" value=\"...\"/>; dropped");
            continue;
        }
        std::optional<Value> read = ReadValue(type.value(), value.value());
        if (!read) {
            contents.problems.push_back(where + ": key " + Quote(key.value()) + " has a bad " + Quote(type.value()) +
                                        " value " + Quote(value.value()) + "; dropped");
            continue;
        }
        // emplace leaves an existing key untouched, which is what makes the first entry win.
        if (!contents.values.emplace(key.value(), std::move(*read)).second)
            contents.problems.push_back(where + ": key " + Quote(key.value()) + " appears again; the first is kept");
    }
    return contents;
}

std::string PrefsFile::Write(const Values& values) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRootName);
    // The map iterates in key order, so equal values give the same text whatever order they were
    // set in.
    for (const auto& [key, value] : values) {
        pugi::xml_node entry = root.append_child(kEntryName);
        entry.append_attribute("key").set_value(key.c_str());
        entry.append_attribute("type").set_value(TypeName(value));
        // pugixml copies the text, so the temporary string may end with this statement.
        entry.append_attribute("value").set_value(FormatValue(value).c_str());
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace engine
