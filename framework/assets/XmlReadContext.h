#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace Vesk::Basic {

// An attribute with its name and value looked up once.
struct XmlAttributeView {
    const char* name;
    const char* value;
};

// One document being read: the parsed XML and what every complaint about it needs (the
// document class, where the text came from, the line of any node). Made by XmlSerializer::Read;
// the member codecs of DocumentMap use it. Everything it refuses raises XmlDocumentError.
class XmlReadContext {
public:
    // Deeper nesting than this is refused, so that a document class that holds itself cannot
    // run the stack out on a hostile document.
    static constexpr int kMaxDepth = 256;

    // Parses `text`: UTF-8, with or without a byte-order mark, any line ends, whatever encoding
    // the declaration names. Refuses text that is not well-formed XML 1.0 with namespaces
    // (engine::XmlWellFormed), and a root element not named `documentClass` or in a namespace.
    XmlReadContext(std::string_view text, std::string documentClass, std::string source);
    XmlReadContext(const XmlReadContext&) = delete;
    XmlReadContext& operator=(const XmlReadContext&) = delete;

    pugi::xml_node root() const { return m_doc.document_element(); }
    const std::string& documentClass() const { return m_documentClass; }

    // An element being read as an object: counts the depth, takes in the namespace
    // declarations it makes (for the scope of the element), finds its xsi:type and xsi:nil, and
    // keeps its attributes at hand for the members.
    class Element {
    public:
        Element(XmlReadContext& context, pugi::xml_node element);
        ~Element();
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

        pugi::xml_node node() const { return m_node; }
        // The xsi:type value, or null when the element has none.
        const char* type() const { return m_type; }
        bool nil() const { return m_nil; }

        const XmlAttributeView* begin() const { return m_more.empty() ? m_kept : m_more.data(); }
        const XmlAttributeView* end() const { return begin() + m_count; }

    private:
        // True when the element declares namespace prefixes.
        bool FindTypeAndNil();

        static constexpr std::size_t kKept = 16;

        XmlReadContext& m_context;
        pugi::xml_node m_node;
        const char* m_type = nullptr;
        bool m_nil = false;
        // The schema-instance prefix outside this element, when the element rebinds it.
        std::unique_ptr<std::string> m_outerPrefix;
        // The attributes: in place when there are few, all in m_more when there are many.
        std::size_t m_count = 0;
        XmlAttributeView m_kept[kKept];
        std::vector<XmlAttributeView> m_more;
    };

    // The character data of an element (comments between its pieces left out). Points into the
    // document when the element holds one piece, into `scratch` otherwise.
    std::string_view TextOf(pugi::xml_node element, std::string& scratch) const;

    // Where `at` (a node's name or value) stands in the text, in bytes from its start (after a
    // byte-order mark); npos when it does not point into the text.
    std::size_t OffsetOf(const char* at) const;

    [[noreturn]] void BadAttribute(const XmlAttributeView& attribute, pugi::xml_node owner, std::string_view expected) const;
    [[noreturn]] void BadText(pugi::xml_node element, std::string_view text, std::string_view expected) const;
    [[noreturn]] void UnknownType(pugi::xml_node element, const char* type, std::string_view declaredClass) const;

    // `at` points into the parsed text (a node's name or value); `fallback` stands in when it
    // does not, such as for an empty value kept outside the text.
    [[noreturn]] void Fail(const char* at, pugi::xml_node fallback, const std::string& detail) const;
    [[noreturn]] void Fail(pugi::xml_node element, const std::string& detail) const {
        Fail(element.name(), element, detail);
    }

private:
    [[noreturn]] void FailAtOffset(std::size_t offset, const std::string& detail) const;
    int LineAt(std::size_t offset) const;
    bool InBuffer(const char* p) const;

    std::string m_documentClass;
    std::string m_source;
    std::string_view m_text;  // the caller's text, without byte-order mark, to count lines in
    std::unique_ptr<char[]> m_buffer;  // parsed in place, so every node's strings point into it
    pugi::xml_document m_doc;
    std::string m_xsiPrefix = "xsi";
    int m_depth = 0;
};

}  // namespace Vesk::Basic
