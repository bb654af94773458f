#include "framework/assets/XmlReadContext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/assets/XmlWellFormed.h"
#include "framework/assets/XmlDocumentError.h"

namespace Vesk::Basic {

namespace {

constexpr std::string_view kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// Comments, processing instructions and the declaration are skipped; a lone blank text is kept,
// since "<Name> </Name>" holds a string of one blank. The text is known to be well-formed by
// then, so as a fragment it parses without the checks of a whole document.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment;

constexpr std::size_t kShownText = 40;

bool StartsWithByteOrderMark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

// What a message shows of a value: line ends, tabs and bytes that are not UTF-8 spelled out
// ("\n", "\xC3"), a long one cut at a character boundary.
std::string Shown(std::string_view text) {
    std::size_t cut = text.size();
    if (cut > kShownText) {
        cut = kShownText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    std::string_view rest = text.substr(0, cut);
    while (!rest.empty()) {
        const auto fault = engine::XmlWellFormed::CheckCharacters(rest);
        const std::size_t good = fault ? fault->offset : rest.size();
        for (char c : rest.substr(0, good)) {
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else out += c;
        }
        if (!fault) break;
        const auto bad = static_cast<unsigned char>(rest[good]);
        out += "\\x";
        out += kDigits[bad >> 4];
        out += kDigits[bad & 15];
        rest.remove_prefix(good + 1);
    }
    return cut < text.size() ? out + "..." : out;
}

// The text from an offset to the end of its line, for showing where a parse stopped.
std::string ShownFrom(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return "the end of the text";
    std::string_view rest = text.substr(offset);
    rest = rest.substr(0, std::min(rest.find_first_of("\r\n"), rest.size()));
    return "\"" + Shown(rest) + "\"";
}

bool IsNameWithPrefix(std::string_view name, std::string_view prefix, std::string_view local) {
    return !prefix.empty() && name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) &&
           name[prefix.size()] == ':' && name.substr(prefix.size() + 1) == local;
}

}  // namespace

XmlReadContext::XmlReadContext(std::string_view text, std::string documentClass, std::string source)
    : m_documentClass(std::move(documentClass)), m_source(std::move(source)) {
    if (StartsWithByteOrderMark(text)) text.remove_prefix(3);
    m_text = text;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        FailAtOffset(0, "the text is UTF-16 (it starts with a UTF-16 byte-order mark); documents are read as UTF-8");
    if (const auto fault = engine::XmlWellFormed::Check(text, &m_outline))
        FailAtOffset(fault->offset, "not well-formed XML: " + fault->problem);

    // The root's start tag, as an element of its own: "<Root a="1">" becomes "<Root a="1"/>",
    // the same bytes at the same places but for the last.
    const std::size_t tag = m_outline.rootTagEnd - m_outline.rootBegin;
    m_rootSize = m_outline.rootEmpty ? tag : tag + 1;
    m_rootBuffer = std::make_unique_for_overwrite<char[]>(m_rootSize + 1);
    std::memcpy(m_rootBuffer.get(), text.data() + m_outline.rootBegin, tag);
    if (!m_outline.rootEmpty) {
        m_rootBuffer[tag - 1] = '/';
        m_rootBuffer[tag] = '>';
    }
    m_rootBuffer[m_rootSize] = '\0';
    Parse(m_rootDoc, m_rootBuffer.get(), m_rootSize, m_outline.rootBegin);

    const pugi::xml_node top = root();
    if (m_documentClass != top.name())
        Fail(top, "the root element is \"" + std::string(top.name()) + "\", not \"" + m_documentClass + "\"");
    // A document class is an element of no namespace; one of a namespace is another thing.
    if (const pugi::xml_attribute space = top.attribute("xmlns"); *space.value())
        Fail(top, "the root element \"" + m_documentClass + "\" is in the namespace \"" + Shown(space.value()) +
                      "\", not in none");
}

pugi::xml_node XmlReadContext::ParseRootChildren(std::size_t& k) {
    // Enough at once that the parser's own pages are not made and freed element by element.
    constexpr std::size_t kBatch = 64 * 1024;
    const std::size_t begin = m_outline.children[k].first;
    std::size_t end = m_outline.children[k++].second;
    while (k < m_outline.children.size() && m_outline.children[k].second - begin <= kBatch)
        end = m_outline.children[k++].second;
    const std::size_t size = end - begin;
    if (size + 1 > m_childCapacity) {
        m_childCapacity = std::max(size + 1, 2 * m_childCapacity);
        m_childBuffer = std::make_unique_for_overwrite<char[]>(m_childCapacity);
    }
    std::memcpy(m_childBuffer.get(), m_text.data() + begin, size);
    m_childBuffer[size] = '\0';
    m_childBegin = begin;
    m_childSize = size;
    Parse(m_childDoc, m_childBuffer.get(), size, begin);
    return m_childDoc.first_child();
}

void XmlReadContext::Parse(pugi::xml_document& doc, char* buffer, std::size_t size, std::size_t begin) {
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(buffer, size, kParseOptions, pugi::encoding_utf8);
    if (parsed) return;
    const auto offset = begin + static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(parsed.offset, 0, std::ssize(m_text)));
    FailAtOffset(offset, std::string("not well-formed XML (") + parsed.description() + ") at " + ShownFrom(m_text, offset));
}

XmlReadContext::Element::Element(XmlReadContext& context, pugi::xml_node element)
    : m_context(context), m_node(element) {
    if (context.m_depth >= kMaxDepth)
        context.Fail(element, "element \"" + std::string(element.name()) + "\" is nested deeper than " +
                                  std::to_string(kMaxDepth) + " levels");
    ++context.m_depth;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const XmlAttributeView view{a.name(), a.value()};
        if (m_count == kKept) m_more.assign(m_kept, m_kept + kKept);
        if (m_count < kKept) m_kept[m_count] = view;
        else m_more.push_back(view);
        ++m_count;
    }
    if (!FindTypeAndNil()) return;
    // Other platforms' writers may declare the schema-instance namespace on the element that
    // uses it, and under any prefix; the declarations hold for the element's own attributes too.
    for (const XmlAttributeView& a : *this) {
        const std::string_view name = a.name;
        if (!name.starts_with("xmlns:")) continue;
        const std::string_view prefix = name.substr(6);
        const bool binds = a.value == kSchemaInstance;
        if (!binds && prefix != context.m_xsiPrefix) continue;
        if (!m_outerPrefix) m_outerPrefix = std::make_unique<std::string>(context.m_xsiPrefix);
        context.m_xsiPrefix = binds ? std::string(prefix) : std::string();
    }
    m_type = nullptr;
    m_nil = false;
    FindTypeAndNil();
}

bool XmlReadContext::Element::FindTypeAndNil() {
    const std::string_view prefix = m_context.m_xsiPrefix;
    bool declares = false;
    for (const XmlAttributeView& a : *this) {
        // Most attributes are members: a look at the first letter sends them on.
        if (a.name[0] == 'x' && std::strncmp(a.name, "xmlns:", 6) == 0) {
            declares = true;
            continue;
        }
        if (prefix.empty() || a.name[0] != prefix[0]) continue;
        const std::string_view name = a.name;
        if (IsNameWithPrefix(name, prefix, "type")) {
            m_type = a.value;
        } else if (IsNameWithPrefix(name, prefix, "nil")) {
            const std::string_view value = a.value;
            m_nil = value == "true" || value == "1";
        }
    }
    return declares;
}

XmlReadContext::Element::~Element() {
    --m_context.m_depth;
    if (m_outerPrefix) m_context.m_xsiPrefix = std::move(*m_outerPrefix);
}

std::string_view XmlReadContext::TextOf(pugi::xml_node element, std::string& scratch) const {
    pugi::xml_node first;
    int pieces = 0;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_pcdata && n.type() != pugi::node_cdata) continue;
        if (pieces++ == 0) first = n;
    }
    if (pieces == 0) return {};
    if (pieces == 1) return first.value();
    scratch.clear();
    for (pugi::xml_node n = first; n; n = n.next_sibling())
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) scratch += n.value();
    return scratch;
}

void XmlReadContext::BadAttribute(const XmlAttributeView& attribute, pugi::xml_node owner, std::string_view expected) const {
    Fail(attribute.value, owner,
         "attribute \"" + std::string(attribute.name) + "\" of element \"" + owner.name() + "\" is \"" +
             Shown(attribute.value) + "\", which is not " + std::string(expected));
}

void XmlReadContext::BadText(pugi::xml_node element, std::string_view text, std::string_view expected) const {
    Fail(element, "element \"" + std::string(element.name()) + "\" is \"" + Shown(text) + "\", which is not " +
                      std::string(expected));
}

void XmlReadContext::UnknownType(pugi::xml_node element, const char* type, std::string_view declaredClass) const {
    const std::string name = element.name();
    if (!type)
        Fail(element, "element \"" + name + "\" has no xsi:type, and its class " + std::string(declaredClass) +
                          " is abstract");
    Fail(element, "element \"" + name + "\" has xsi:type \"" + Shown(type) + "\", which names neither " +
                      std::string(declaredClass) + " nor a class derived from it");
}

std::size_t XmlReadContext::OffsetOf(const char* at) const {
    // Compared as addresses: a pointer from elsewhere (pugixml's own empty string) is not ordered
    // with a buffer by the language, but is by the machine.
    const auto within = [at](const std::unique_ptr<char[]>& buffer, std::size_t size) {
        const auto begin = reinterpret_cast<std::uintptr_t>(buffer.get());
        const auto p = reinterpret_cast<std::uintptr_t>(at);
        return buffer && p >= begin && p <= begin + size;
    };
    if (within(m_rootBuffer, m_rootSize)) return m_outline.rootBegin + static_cast<std::size_t>(at - m_rootBuffer.get());
    if (within(m_childBuffer, m_childSize)) return m_childBegin + static_cast<std::size_t>(at - m_childBuffer.get());
    return std::string_view::npos;
}

void XmlReadContext::Fail(const char* at, pugi::xml_node fallback, const std::string& detail) const {
    std::size_t offset = OffsetOf(at);
    if (offset == std::string_view::npos) offset = OffsetOf(fallback.name());
    FailAtOffset(offset == std::string_view::npos ? 0 : offset, detail);
}

void XmlReadContext::FailAtOffset(std::size_t offset, const std::string& detail) const {
    throw XmlDocumentError(m_documentClass, m_source, LineAt(offset), detail);
}

// Lines end at a line feed, a carriage return, or both together: counted in the text as the
// caller gave it, since the parse rewrites line ends in its copy.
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
