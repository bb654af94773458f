#pragma once
#include <stdexcept>
#include <string>

namespace Vesk::Basic {

// A document that cannot be read as its document class, or an object that cannot be written as
// one. The message leads with the document class, where the text came from and the line:
//   XML document SceneNodeFile (Texts/SceneNodeFile), line 12: attribute "Index" of element
//   "SceneNodeList" is "abc", which is not an integer of 32 bits
// Writing faults have no line (0) and say which member holds the value.
class XmlDocumentError : public std::runtime_error {
public:
    XmlDocumentError(std::string documentClass, const std::string& source, int line, const std::string& detail)
        : std::runtime_error(Format(documentClass, source, line, detail)),
          m_documentClass(std::move(documentClass)),
          m_line(line) {}

    const std::string& documentClass() const { return m_documentClass; }
    // 1 for the first line; 0 when the fault is not in a text.
    int line() const { return m_line; }

private:
    static std::string Format(const std::string& documentClass, const std::string& source, int line,
                              const std::string& detail) {
        std::string out = "XML document " + documentClass;
        if (!source.empty()) out += " (" + source + ")";
        if (line > 0) out += ", line " + std::to_string(line);
        return out + ": " + detail;
    }

    std::string m_documentClass;
    int m_line;
};

}  // namespace Vesk::Basic
