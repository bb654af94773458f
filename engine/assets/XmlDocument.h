#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace engine {

// The XML of one hand-written document, parsed, which can say on which line any of its elements
// and attributes stands, so every complaint about the document can point at the place.
class XmlDocument {
public:
    struct Source {
        std::filesystem::path file;  // where it was read from (may be empty for text made in memory)
        std::string shownAs;         // how messages name it: "UI/Panel.prefab", "assets/Scenes/Cat.scene"
    };

    // Throws DocumentError for text that is not well-formed XML 1.0 with namespaces, or when the
    // document element is not `rootName` of no namespace.
    XmlDocument(std::string_view text, Source source, std::string_view rootName);
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    pugi::xml_node root() const { return m_doc.document_element(); }
    const Source& source() const { return m_source; }

    int LineOf(pugi::xml_node node) const;
    // The line of the attribute's value (an element's attributes may spread over several lines).
    int LineOf(pugi::xml_attribute attribute, pugi::xml_node owner) const;

    [[noreturn]] void Fail(int line, const std::string& what) const;
    [[noreturn]] void Fail(pugi::xml_node node, const std::string& what) const { Fail(LineOf(node), what); }
    // A fault the document survives (an asset it names cannot be read): worded and placed as
    // Fail words it, but recorded as a caught error, so the log, the player and scripts see it
    // while the rest of the document is read on.
    void Report(int line, const std::string& what) const;

    // Text between child elements is a writing mistake in a document of elements and attributes.
    void RejectText(pugi::xml_node element) const;

private:
    int LineAt(const char* position) const;

    Source m_source;
    std::vector<char> m_buffer;             // parsed in place, so node and attribute strings point into it
    std::vector<std::size_t> m_lineBreaks;  // offsets of the "\n" of the text as written
    pugi::xml_document m_doc;
};

}  // namespace engine
