#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/XmlChecker.h"
#include "engine/assets/XmlTree.h"

namespace Vesk::Basic {

using XmlAttributeView = engine::XmlAttribute;

// One document being read: the checked XML and what every complaint about it needs (the
// document class, where the text came from, the line of any node). Made by XmlSerializer::Read;
// the member codecs of DocumentMap use it. Everything it refuses raises XmlDocumentError.
//
// The text is checked and taken apart in one pass, a child element of the root (a story's node,
// say) at a time, as those are visited (ForEachChildElement): a large document never stands as
// one tree beside its objects, and reading costs the objects and one child. A fault anywhere in
// the text is what a document that cannot be read is refused for, before any fault of what it
// holds.
class XmlReadContext {
public:
    // Deeper nesting than this is refused, so that a document class that holds itself cannot
    // run the stack out on a hostile document.
    static constexpr int kMaxDepth = 256;

    // Checks `text` up to the root's start tag: UTF-8, with or without a byte-order mark, any
    // line ends, whatever encoding the declaration names. Refuses text that is not well-formed
    // XML 1.0 with namespaces (engine::XmlChecker), and a root element not named
    // `documentClass` or in a namespace.
    XmlReadContext(std::string_view text, std::string documentClass, std::string source);
    XmlReadContext(const XmlReadContext&) = delete;
    XmlReadContext& operator=(const XmlReadContext&) = delete;

    // The root element with its attributes; its children are only met through
    // ForEachChildElement.
    engine::XmlNode root() const { return m_tree.root(); }
    const std::string& documentClass() const { return m_documentClass; }

    // Calls `visit` with every child element of `element`, in order. A child of the root lives
    // only until the next one is read, after its visit; they are visited once.
    template <class F>
    void ForEachChildElement(engine::XmlNode element, F&& visit) {
        if (element != root()) {
            for (engine::XmlNode child = element.firstChild(); child; child = child.nextSibling()) visit(child);
            return;
        }
        while (NextRootChild()) {
            const engine::XmlNode child = m_tree.child();
            if (m_onRootChild) m_onRootChild(child);
            visit(child);
        }
    }
    // `watch` sees each child element of the root when it has been taken apart, before it is
    // read: for a reader that also wants to look at the tree itself (where the elements stand).
    void OnRootChild(std::function<void(engine::XmlNode)> watch) { m_onRootChild = std::move(watch); }
    // Checks the rest of the text, children of the root no one visited and what follows the
    // root, so that a document is refused for a fault beyond what was read.
    void Finish();

    // An element being read as an object: counts the depth, takes in the namespace
    // declarations it makes (for the scope of the element), finds its xsi:type and xsi:nil.
    class Element {
    public:
        Element(XmlReadContext& context, engine::XmlNode element);
        ~Element();
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;

        engine::XmlNode node() const { return m_node; }
        // The xsi:type value, none when the element has none.
        std::optional<std::string_view> type() const { return m_type; }
        bool nil() const { return m_nil; }

        const XmlAttributeView* begin() const { return m_node.attributes().data(); }
        const XmlAttributeView* end() const { return begin() + m_node.attributes().size(); }

    private:
        // True when the element declares namespace prefixes.
        bool FindTypeAndNil();

        XmlReadContext& m_context;
        engine::XmlNode m_node;
        std::optional<std::string_view> m_type;
        bool m_nil = false;
        // The schema-instance prefix outside this element, when the element rebinds it.
        std::unique_ptr<std::string> m_outerPrefix;
    };

    // Where `at` (a node's name or value) stands in the text, in bytes from its start (after a
    // byte-order mark); npos when it does not point into the text, as a value with references
    // replaced does not.
    std::size_t OffsetOf(const char* at) const;

    [[noreturn]] void BadAttribute(const XmlAttributeView& attribute, engine::XmlNode owner, std::string_view expected) const;
    [[noreturn]] void BadText(engine::XmlNode element, std::string_view text, std::string_view expected) const;
    [[noreturn]] void UnknownType(engine::XmlNode element, std::optional<std::string_view> type,
                                  std::string_view declaredClass) const;

    // `at` points into the text (a node's name or value); `fallback` stands in when it does
    // not, such as for a value with references replaced.
    [[noreturn]] void Fail(const char* at, engine::XmlNode fallback, const std::string& detail) const;
    [[noreturn]] void Fail(engine::XmlNode element, const std::string& detail) const {
        Fail(element.name().data(), element, detail);
    }

private:
    // Checks and takes apart the next child element of the root; false at the root's end.
    bool NextRootChild();
    // A fault of the XML itself.
    [[noreturn]] void NotWellFormed(const engine::XmlFault& fault) const;
    // A fault of what the document holds: unless the rest of the text is not XML, which
    // counts first.
    [[noreturn]] void FailAtOffset(std::size_t offset, const std::string& detail) const;
    int LineAt(std::size_t offset) const;

    std::string m_documentClass;
    std::string m_source;
    std::string_view m_text;  // the caller's text, without byte-order mark
    engine::XmlTree m_tree;
    engine::XmlChecker m_checker;
    bool m_checkedWhole = false;
    std::function<void(engine::XmlNode)> m_onRootChild;
    std::string m_xsiPrefix = "xsi";
    int m_depth = 0;
};

}  // namespace Vesk::Basic
