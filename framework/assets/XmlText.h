#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Vesk::Basic {

// What XML 1.0 can carry: UTF-8 text of the characters the XML standard allows (no NUL, no
// control characters other than tab, line feed and carriage return, no U+FFFE or U+FFFF). The
// reader holds documents and the strings taken from them to this, and the writer the strings it
// writes, so whatever one side accepts the other can carry.
struct XmlTextFault {
    std::size_t offset = 0;  // where the fault starts, in bytes
    std::string problem;     // "U+0001, which XML cannot carry", "bytes C3 28, which are not UTF-8"
};

std::optional<XmlTextFault> FindXmlTextFault(std::string_view text);

}  // namespace Vesk::Basic
