/*
 * Copies a text into a buffer, checks and parses it there, and later maps nodes and attributes
 * back to line numbers. The table of line breaks, the checker's fault offsets and the parser's
 * pointers all refer to that one buffer. The LineOf overloads reduce a node or attribute to a
 * pointer into it, LineAt looks the pointer up in the table, and Fail throws the result while
 * Report records it.
 */
#include "engine/assets/XmlDocument.h"

#include <algorithm>

#include "engine/assets/DocumentError.h"
#include "engine/assets/XmlWellFormed.h"
#include "engine/core/ErrorBoundary.h"

namespace engine {

namespace {

// Whitespace in attribute values is kept as written: a hand-written text may span lines.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_wconv_attribute;

std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

}  // namespace

XmlDocument::XmlDocument(std::string_view text, Source source, std::string_view rootName)
    : m_source(std::move(source)), m_buffer(WithoutByteOrderMark(text).begin(), WithoutByteOrderMark(text).end()) {
    // Parsing rewrites the buffer in place, so the line breaks are noted before it.
    for (std::size_t i = 0; i < m_buffer.size(); ++i)
        if (m_buffer[i] == '\n') m_lineBreaks.push_back(i);
    // The check gets the buffer rather than `text`, so a fault's offset counts from the same byte
    // as m_lineBreaks even when a byte-order mark was dropped.
    if (const auto fault = XmlWellFormed::Check({m_buffer.data(), m_buffer.size()}))
        Fail(LineAt(m_buffer.data() + fault->offset), "not well-formed XML: " + fault->problem);
    // The tree keeps pointers into m_buffer, so the buffer must not be resized or reallocated from
    // here on.
    const pugi::xml_parse_result result =
        m_doc.load_buffer_inplace(m_buffer.data(), m_buffer.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        const auto offset =
            static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(result.offset, 0, std::ssize(m_buffer)));
        Fail(LineAt(m_buffer.data() + offset), std::string("malformed XML: ") + result.description());
    }
    const pugi::xml_node top = root();
    if (rootName != top.name())
        Fail(top, "expected a <" + std::string(rootName) + "> document, found <" + top.name() + ">");
    // An absent attribute reads as an empty value, so a root without xmlns passes.
    if (const pugi::xml_attribute space = top.attribute("xmlns"); *space.value())
        Fail(top, "expected a <" + std::string(rootName) + "> document of no namespace, found one of the namespace \"" +
                      space.value() + "\"");
}

int XmlDocument::LineAt(const char* position) const {
    const char* begin = m_buffer.data();
    if (position < begin || position > begin + m_buffer.size()) return 1;
    const auto offset = static_cast<std::size_t>(position - begin);
    const auto breaks = std::lower_bound(m_lineBreaks.begin(), m_lineBreaks.end(), offset);
    return 1 + static_cast<int>(breaks - m_lineBreaks.begin());
}

int XmlDocument::LineOf(pugi::xml_node node) const {
    // An element's name points into the parsed buffer just after its "<".
    if (node.type() == pugi::node_element) return LineAt(node.name());
    if (node.type() != pugi::node_pcdata && node.type() != pugi::node_cdata) return 1;
    // Text starts with the line break after the element before it; the writer sees its first letter.
    const char* text = node.value();
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    return LineAt(text);
}

int XmlDocument::LineOf(pugi::xml_attribute attribute, pugi::xml_node owner) const {
    const char* begin = m_buffer.data();
    const char* value = attribute.value();
    // A null attribute's value is an empty string outside the buffer, and the owner's line serves
    // instead.
    if (value >= begin && value <= begin + m_buffer.size()) return LineAt(value);
    return LineOf(owner);
}

void XmlDocument::Fail(int line, const std::string& what) const {
    throw DocumentError(m_source.file, m_source.shownAs, line, what);
}

void XmlDocument::Report(int line, const std::string& what) const {
    CaughtErrors::Record("reading " + m_source.shownAs, DocumentError(m_source.file, m_source.shownAs, line, what).what());
}

void XmlDocument::RejectText(pugi::xml_node element) const {
    // Looks at direct children and throws at the first text. The parse options drop text of blanks
    // alone, so indentation passes, but a CDATA section counts even when blank.
    for (pugi::xml_node n : element.children()) {
        if (n.type() != pugi::node_pcdata && n.type() != pugi::node_cdata) continue;
        Fail(n, "unexpected text in <" + std::string(element.name()) + ">");
    }
}

}  // namespace engine
