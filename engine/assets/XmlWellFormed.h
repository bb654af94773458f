#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Where a text stops being XML, and why: "a \"&\" that starts no reference (write \"&amp;\")".
struct XmlFault {
    std::size_t offset = 0;  // in bytes from the start of the text
    std::string problem;
};

// The XML parser the documents are read with is lenient: it takes a lone "&", "<" inside an
// attribute value, undeclared entities and namespace prefixes, "--" in comments and more. This
// holds a text to what XML 1.0 with namespaces accepts, in one pass over its bytes (XmlChecker),
// so a document that another XML reader would refuse is refused here too.
class XmlWellFormed {
public:
    // The first fault of a UTF-8 document (a leading byte-order mark is skipped). A document
    // type declaration counts as a fault: documents here have none, and their entities would
    // be read by no one.
    static std::optional<XmlFault> Check(std::string_view text);

    // The first character of `text` that is not UTF-8 or that XML cannot carry (control
    // characters other than tab, line feed and carriage return, U+FFFE, U+FFFF):
    // "U+0001, which XML cannot carry", "bytes C3 28, which are not UTF-8".
    static std::optional<XmlFault> CheckCharacters(std::string_view text);
};

}  // namespace engine
