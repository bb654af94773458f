#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/assets/XmlWellFormed.h"

namespace Vesk::Basic {

// An attribute with its name and value looked up once.
struct XmlAttributeView {
    const char* name;
    const char* value;
};

// One document being read: the parsed XML and what every complaint about it needs (the
// document class, where the text came from, the line of any node). Made by XmlSerializer::Read;
// the member codecs of DocumentMap use it. Everything it refuses raises XmlDocumentError.
//
// The elements directly inside the root (a story's nodes, say) are parsed a batch at a time
// (some 64 KB of text) as they are visited (ForEachChildElement), so that a large document never
// stands as one tree beside its objects: reading costs the objects and one batch.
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

    // The root element with its attributes; its children are only met through
    // ForEachChildElement.
    pugi::xml_node root() const { return m_rootDoc.document_element(); }
    const std::string& documentClass() const { return m_documentClass; }

    // Calls `visit` with every child element of `element`, in order. A child of the root lives
    // only until the next batch of them is parsed, after its visit.
    template <class F>
    void ForEachChildElement(pugi::xml_node element, F&& visit) {
        if (element != root()) {
            for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
                if (child.type() == pugi::node_element) visit(child);
            return;
        }
        for (std::size_t k = 0; k < m_outline.children.size();) {
            for (pugi::xml_node child = ParseRootChildren(k); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element) continue;
                if (m_onRootChild) m_onRootChild(child);
                visit(child);
            }
        }
    }
    // `watch` sees each child element of the root when it is parsed, before it is read: for a
    // reader that also wants to look at the tree itself (where the elements stand).
    void OnRootChild(std::function<void(pugi::xml_node)> watch) { m_onRootChild = std::move(watch); }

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
    // Parses the root's child elements from the k-th on, a batch of them, in place of the batch
    // before; moves k past them. Returns the first node parsed.
    pugi::xml_node ParseRootChildren(std::size_t& k);
    // Parses the piece of the text from `begin` on, copied into `buffer`.
    void Parse(pugi::xml_document& doc, char* buffer, std::size_t size, std::size_t begin);
    [[noreturn]] void FailAtOffset(std::size_t offset, const std::string& detail) const;
    int LineAt(std::size_t offset) const;

    std::string m_documentClass;
    std::string m_source;
    std::string_view m_text;  // the caller's text, without byte-order mark, to count lines in
    engine::XmlOutline m_outline;
    // The pieces are parsed in place, so every node's strings point into their buffers: the
    // root's start tag (closed as an empty element), and the children of the root being visited.
    std::unique_ptr<char[]> m_rootBuffer;
    std::size_t m_rootSize = 0;
    pugi::xml_document m_rootDoc;
    std::unique_ptr<char[]> m_childBuffer;
    std::size_t m_childCapacity = 0, m_childSize = 0, m_childBegin = 0;
    pugi::xml_document m_childDoc;
    std::function<void(pugi::xml_node)> m_onRootChild;
    std::string m_xsiPrefix = "xsi";
    int m_depth = 0;
};

}  // namespace Vesk::Basic
