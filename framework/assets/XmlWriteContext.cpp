/*
 * Builds an XML document as one growing string, with a stack of the elements still open. A start
 * tag is left without its ">" until a child or text arrives, which lets attributes be appended and
 * lets Close shorten an empty element to " />". Calls run Declaration, Open, Attribute, then Text
 * or nested Open and Close pairs, and Take at the end. Attribute and Text escape what they are
 * given but do not look for characters XML cannot carry; CheckText does that as a separate call.
 */
#include "framework/assets/XmlWriteContext.h"

#include <stdexcept>

#include "framework/assets/XmlDocumentError.h"
#include "engine/assets/XmlWellFormed.h"

namespace Vesk::Basic {

namespace {

// Line ends and tabs in an attribute would be read back as blanks, and a carriage return in text
// as a line feed, so those go as character references.
void AppendEscaped(std::string& out, std::string_view text, bool inAttribute) {
    // Start of the stretch not yet copied. For "a<b", the "<" at 1 copies "a", adds "&lt;" and
    // moves this to 2; the last append copies "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* replacement = nullptr;
        switch (text[i]) {
            case '&': replacement = "&amp;"; break;
            case '<': replacement = "&lt;"; break;
            case '>': replacement = "&gt;"; break;
            case '\r': replacement = "&#xD;"; break;
            case '"': replacement = inAttribute ? "&quot;" : nullptr; break;
            case '\n': replacement = inAttribute ? "&#xA;" : nullptr; break;
            case '\t': replacement = inAttribute ? "&#x9;" : nullptr; break;
            default: break;
        }
        if (!replacement) continue;
        out.append(text, run, i - run);
        out += replacement;
        run = i + 1;
    }
    out.append(text, run);
}

}  // namespace

XmlWriteContext::XmlWriteContext(std::string documentClass) : m_documentClass(std::move(documentClass)) {}

// Must come before the first Open, because it appends at the current end and XML allows a
// declaration only at the very start.
void XmlWriteContext::Declaration() { m_out += "<?xml version=\"1.0\" encoding=\"utf-16\"?>"; }

void XmlWriteContext::EndStartTag() {
    // Needs an open element, which the callers make sure of before they call.
    OpenElement& top = m_open.back();
    if (!top.tagOpen) return;
    m_out += '>';
    top.tagOpen = false;
}

void XmlWriteContext::Open(std::string_view name) {
    if (!m_open.empty()) {
        EndStartTag();
        m_open.back().hasChildren = true;
    }
    if (!m_out.empty()) m_out += '\n';
    // The depth is taken before the push, so the root gets no indent and its children get two
    // blanks.
    m_out.append(2 * m_open.size(), ' ');
    m_out += '<';
    m_out += name;
    m_open.push_back({name});
}

void XmlWriteContext::Attribute(std::string_view name, std::string_view value) {
    if (m_open.empty() || !m_open.back().tagOpen) throw std::logic_error("XmlWriteContext: attribute outside a start tag");
    m_out += ' ';
    m_out += name;
    m_out += "=\"";
    AppendEscaped(m_out, value, true);
    m_out += '"';
}

void XmlWriteContext::Text(std::string_view text) {
    if (m_open.empty()) throw std::logic_error("XmlWriteContext: text outside an element");
    // Leaves the start tag open, so an element with empty text still closes as "<Name />".
    if (text.empty()) return;
    EndStartTag();
    AppendEscaped(m_out, text, false);
}

void XmlWriteContext::Close() {
    if (m_open.empty()) throw std::logic_error("XmlWriteContext: no element to close");
    const OpenElement top = m_open.back();
    m_open.pop_back();
    if (top.tagOpen) {
        m_out += " />";
        return;
    }
    // An element holding only text gets its end tag right behind it; a line break there would be
    // read back as part of the value.
    if (top.hasChildren) {
        m_out += '\n';
        // The element is already popped, so this indent matches that of its start tag.
        m_out.append(2 * m_open.size(), ' ');
    }
    m_out += "</";
    m_out += top.name;
    m_out += '>';
}

void XmlWriteContext::CheckText(std::string_view value, std::string_view member) const {
    const auto fault = engine::XmlWellFormed::CheckCharacters(value);
    if (!fault) return;
    Fail("member \"" + std::string(member) + "\" holds " + fault->problem + " (at byte " +
         std::to_string(fault->offset) + ")");
}

void XmlWriteContext::Fail(const std::string& detail) const { throw XmlDocumentError(m_documentClass, "", 0, detail); }

}  // namespace Vesk::Basic
