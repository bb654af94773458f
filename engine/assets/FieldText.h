#pragma once
#include <string_view>

#include "engine/core/TypeRegistry.h"

namespace engine {

// Field values as documents write them. Numbers use "." whatever the locale, so a document reads
// the same on every machine. References and asset paths need the document around them and are
// read by DocumentReader.
class FieldText {
public:
    // Reads a value of one of the plain types (Int, Float, Bool, String, Enum, Vector2, Vector3,
    // Color); `info` gives the enum names. Throws std::invalid_argument saying what is wrong.
    static FieldValue Read(FieldType type, const FieldInfo& info, std::string_view text);

    // Exactly `count` numbers separated by whitespace; false when the text is anything else.
    static bool ReadFloats(std::string_view text, float* out, int count);

    static const char* TypeName(FieldType type);
};

}  // namespace engine
