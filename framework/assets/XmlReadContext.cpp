/*
 * Drives the XML checker through one document and turns what goes wrong into XmlDocumentError with
 * a line number. The constructor reads up to the root's start tag, and NextRootChild then advances
 * one child of the root at a time until the text is used up. Element objects nest along with the
 * elements being read and share the depth count and the current schema-instance prefix through the
 * context. Complaints go from a pointer into the text to an offset and from there to a line, and a
 * fault in the XML itself takes precedence over one in the content.
 */
#include "framework/assets/XmlReadContext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/assets/XmlWellFormed.h"
#include "framework/assets/XmlDocumentError.h"

namespace Vesk::Basic {

namespace {

constexpr std::string_view kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// Counted in bytes, not characters.
constexpr std::size_t kShownText = 40;

bool StartsWithByteOrderMark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

// What a message shows of a value: line ends, tabs and bytes that are not UTF-8 spelled out
// ("\n", "\xC3"), a long one cut at a character boundary.
std::string Shown(std::string_view text) {
    std::size_t cut = text.size();
    // text[cut] is the first byte left out. While it is a UTF-8 continuation byte the cut would
    // split a character, so it moves back: with 39 ASCII letters followed by a two-byte character,
    // the cut goes from 40 to 39.
    if (cut > kShownText) {
        cut = kShownText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    std::string_view rest = text.substr(0, cut);
    while (!rest.empty()) {
        // Each round copies the stretch before the next fault, spells out the one byte at the
        // fault and goes on behind it, so the loop always advances.
        const auto fault = engine::XmlWellFormed::CheckCharacters(rest);
        const std::size_t good = fault ? fault->offset : rest.size();
        for (char c : rest.substr(0, good)) {
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else out += c;
        }
        if (!fault) break;
        // The high and low four bits each pick a digit: 0xC3 gives 12 and 3, written "\xC3".
        const auto bad = static_cast<unsigned char>(rest[good]);
        out += "\\x";
        out += kDigits[bad >> 4];
        out += kDigits[bad & 15];
        rest.remove_prefix(good + 1);
    }
    return cut < text.size() ? out + "..." : out;
}

// Compares without building a joined string. The size test comes before the indexing and keeps it
// in range: "xsi:type" is 3 + 1 + 4 = 8 bytes. An empty prefix matches nothing.
bool IsNameWithPrefix(std::string_view name, std::string_view prefix, std::string_view local) {
    return !prefix.empty() && name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) &&
           name[prefix.size()] == ':' && name.substr(prefix.size() + 1) == local;
}

}  // namespace

// m_text is a view, so the caller's text must outlive the context. The checker is built from
// m_text and m_tree, so both must stay declared before it in the class.
XmlReadContext::XmlReadContext(std::string_view text, std::string documentClass, std::string source)
    : m_documentClass(std::move(documentClass)),
      m_source(std::move(source)),
      m_text(StartsWithByteOrderMark(text) ? text.substr(3) : text),
      m_checker(m_text, &m_tree) {
    if (m_text.starts_with("\xFF\xFE") || m_text.starts_with("\xFE\xFF"))
        throw XmlDocumentError(m_documentClass, m_source, 1,
                               "the text is UTF-16 (it starts with a UTF-16 byte-order mark); documents are read as UTF-8");
    try {
        // The root can be looked at only after this call has read its start tag.
        m_checker.Begin();
    } catch (const engine::XmlFault& fault) {
        NotWellFormed(fault);
    }
    const engine::XmlNode top = root();
    if (m_documentClass != top.name())
        Fail(top, "the root element is \"" + std::string(top.name()) + "\", not \"" + m_documentClass + "\"");
    // A document class is an element of no namespace; one of a namespace is another thing.
    for (const XmlAttributeView& a : top.attributes())
        if (a.name == "xmlns" && !a.value.empty())
            Fail(top, "the root element \"" + m_documentClass + "\" is in the namespace \"" + Shown(a.value) +
                          "\", not in none");
}

// Once the end has been reached, later calls return false without touching the checker again.
bool XmlReadContext::NextRootChild() {
    if (m_checkedWhole) return false;
    try {
        if (m_checker.NextChild()) return true;
    } catch (const engine::XmlFault& fault) {
        NotWellFormed(fault);
    }
    // Also tells FailAtOffset that the text needs no second check.
    m_checkedWhole = true;
    return false;
}

void XmlReadContext::Finish() {
    // The condition does the work; children passed over here are checked but not shown to the
    // OnRootChild watcher.
    while (NextRootChild()) {
    }
}

XmlReadContext::Element::Element(XmlReadContext& context, engine::XmlNode element)
    : m_context(context), m_node(element) {
    // Tested before the count goes up, because a constructor that throws runs no destructor to
    // bring it down again. Level 256 is accepted, level 257 refused.
    if (context.m_depth >= kMaxDepth)
        context.Fail(element, "element \"" + std::string(element.name()) + "\" is nested deeper than " +
                                  std::to_string(kMaxDepth) + " levels");
    ++context.m_depth;
    // Without prefix declarations the first pass is final, which spares the usual element a second
    // one.
    if (!FindTypeAndNil()) return;
    // Other platforms' writers may declare the schema-instance namespace on the element that
    // uses it, and under any prefix; the declarations hold for the element's own attributes too.
    for (const XmlAttributeView& a : *this) {
        const std::string_view name = a.name;
        if (!name.starts_with("xmlns:")) continue;
        const std::string_view prefix = name.substr(6);
        const bool binds = a.value == kSchemaInstance;
        // Two declarations matter: one that binds a prefix to the schema-instance namespace, and
        // one that gives the current prefix another meaning. The latter leaves the prefix empty,
        // so no attribute counts as type or nil.
        if (!binds && prefix != context.m_xsiPrefix) continue;
        // Saved once, before the first change, so several declarations on one element still
        // restore the outer prefix.
        if (!m_outerPrefix) m_outerPrefix = std::make_unique<std::string>(context.m_xsiPrefix);
        context.m_xsiPrefix = binds ? std::string(prefix) : std::string();
    }
    // The first pass used the outer prefix, so its finds may be wrong: where xmlns:xsi is bound to
    // something else, an xsi:type it took is no xsi:type at all.
    m_type.reset();
    m_nil = false;
    FindTypeAndNil();
}

bool XmlReadContext::Element::FindTypeAndNil() {
    const std::string_view prefix = m_context.m_xsiPrefix;
    bool declares = false;
    for (const XmlAttributeView& a : *this) {
        const std::string_view name = a.name;
        // Most attributes are members: a look at the first letter sends them on.
        if (name[0] == 'x' && name.starts_with("xmlns:")) {
            declares = true;
            continue;
        }
        if (prefix.empty() || name[0] != prefix[0]) continue;
        if (IsNameWithPrefix(name, prefix, "type")) {
            m_type = a.value;
        } else if (IsNameWithPrefix(name, prefix, "nil")) {
            const std::string_view value = a.value;
            // Other values, "false" and "0" among them, leave the element not nil.
            m_nil = value == "true" || value == "1";
        }
    }
    return declares;
}

// Undoes the constructor's changes to the context, so Elements must end in the reverse order of
// their making, as nested locals do.
XmlReadContext::Element::~Element() {
    --m_context.m_depth;
    if (m_outerPrefix) m_context.m_xsiPrefix = std::move(*m_outerPrefix);
}

void XmlReadContext::BadAttribute(const XmlAttributeView& attribute, engine::XmlNode owner, std::string_view expected) const {
    // A value with references replaced stands nowhere in the text; its name does.
    const char* at = OffsetOf(attribute.value.data()) != std::string_view::npos ? attribute.value.data() : attribute.name.data();
    Fail(at, owner,
         "attribute \"" + std::string(attribute.name) + "\" of element \"" + std::string(owner.name()) + "\" is \"" +
             Shown(attribute.value) + "\", which is not " + std::string(expected));
}

// The line reported is that of the element's name, not of the text inside it.
void XmlReadContext::BadText(engine::XmlNode element, std::string_view text, std::string_view expected) const {
    Fail(element, "element \"" + std::string(element.name()) + "\" is \"" + Shown(text) + "\", which is not " +
                      std::string(expected));
}

void XmlReadContext::UnknownType(engine::XmlNode element, std::optional<std::string_view> type,
                                 std::string_view declaredClass) const {
    const std::string name(element.name());
    // A missing xsi:type is reported as a fault of an abstract class, so callers should come here
    // without a type only for one.
    if (!type)
        Fail(element, "element \"" + name + "\" has no xsi:type, and its class " + std::string(declaredClass) +
                          " is abstract");
    Fail(element, "element \"" + name + "\" has xsi:type \"" + Shown(*type) + "\", which names neither " +
                      std::string(declaredClass) + " nor a class derived from it");
}

std::size_t XmlReadContext::OffsetOf(const char* at) const {
    // Compared as addresses: a pointer from elsewhere (a replaced value) is not ordered with
    // the text by the language, but is by the machine.
    const auto begin = reinterpret_cast<std::uintptr_t>(m_text.data());
    const auto p = reinterpret_cast<std::uintptr_t>(at);
    // The end itself counts as inside, so an empty value there still has a place.
    return p >= begin && p <= begin + m_text.size() ? static_cast<std::size_t>(p - begin) : std::string_view::npos;
}

void XmlReadContext::Fail(const char* at, engine::XmlNode fallback, const std::string& detail) const {
    std::size_t offset = OffsetOf(at);
    if (offset == std::string_view::npos) offset = OffsetOf(fallback.name().data());
    FailAtOffset(offset == std::string_view::npos ? 0 : offset, detail);
}

void XmlReadContext::NotWellFormed(const engine::XmlFault& fault) const {
    throw XmlDocumentError(m_documentClass, m_source, LineAt(fault.offset), "not well-formed XML: " + fault.problem);
}

void XmlReadContext::FailAtOffset(std::size_t offset, const std::string& detail) const {
    if (!m_checkedWhole)
        if (const auto fault = engine::XmlWellFormed::Check(m_text)) NotWellFormed(*fault);
    throw XmlDocumentError(m_documentClass, m_source, LineAt(offset), detail);
}

// Lines end at a line feed, a carriage return, or both together.
int XmlReadContext::LineAt(std::size_t offset) const {
    const std::string_view before = m_text.substr(0, std::min(offset, m_text.size()));
    int line = 1;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == '\n') {
            ++line;
        } else if (before[i] == '\r') {
            ++line;
            if (i + 1 < m_text.size() && m_text[i + 1] == '\n') ++i;
        }
    }
    return line;
}

}  // namespace Vesk::Basic
