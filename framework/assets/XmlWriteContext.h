#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::Basic {

// One document being written, as text: a declaration, then nested elements indented by two
// blanks, attributes in the order given, an element with neither children nor text closed as
// "<Name />". Made by XmlSerializer::Write; the member codecs of DocumentMap use it.
class XmlWriteContext {
public:
    explicit XmlWriteContext(std::string documentClass);

    // The declaration names utf-16, as a writer into an in-memory text of UTF-16 code units
    // does; the bytes stay UTF-8, and the reader never looks at the name.
    void Declaration();
    void Open(std::string_view name);
    // Only between Open and the first child or text.
    void Attribute(std::string_view name, std::string_view value);
    void Text(std::string_view text);
    void Close();

    // Refuses a string XML cannot carry (not UTF-8, NUL or control characters); `member` names
    // where it is held, for the message.
    void CheckText(std::string_view value, std::string_view member) const;
    [[noreturn]] void Fail(const std::string& detail) const;

    const std::string& documentClass() const { return m_documentClass; }
    std::string Take() { return std::move(m_out); }

private:
    struct OpenElement {
        std::string_view name;  // the member names live as long as their document map
        bool tagOpen = true;
        bool hasChildren = false;
    };
    void EndStartTag();

    std::string m_documentClass;
    std::string m_out;
    std::vector<OpenElement> m_open;
};

}  // namespace Vesk::Basic
