#include "engine/assets/XmlTree.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t PutUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The reference at the start of `raw` (checked, so it is one of the five entities or a
// character reference) written out; returns how much of `raw` it took.
std::size_t PutReference(std::string_view raw, char* out, std::size_t& written) {
    const std::size_t end = raw.find(';');
    const std::string_view name = raw.substr(1, end - 1);
    if (name[0] == '#') {
        const bool hex = name.size() > 1 && name[1] == 'x';
        char32_t code = 0;
        for (const char c : name.substr(hex ? 2 : 1)) {
            const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
            code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        written = PutUtf8(code, out);
    } else {
        written = 1;
        out[0] = name == "lt" ? '<' : name == "gt" ? '>' : name == "amp" ? '&' : name == "apos" ? '\'' : '"';
    }
    return end + 1;
}

// `raw` as XML reads it into `out`, which has room for as many bytes (nothing written out is
// longer than what it stands for); returns the length. In an attribute every line end, tab
// and carriage return is a space; elsewhere a line end of "\r\n" or "\r" is "\n".
std::size_t Replace(std::string_view raw, bool references, bool attribute, char* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '&' && references) {
            std::size_t written = 0;
            i += PutReference(raw.substr(i), out + n, written);
            n += written;
            continue;
        }
        if (c == '\r') {
            out[n++] = attribute ? ' ' : '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        out[n++] = attribute && (c == '\n' || c == '\t') ? ' ' : c;
        ++i;
    }
    return n;
}

}  // namespace

XmlTree::XmlTree() {
    m_elements.reserve(64);
    m_attributes.reserve(256);
}

char* XmlTree::Arena::Take(std::size_t size) {
    constexpr std::size_t kBlock = 16 * 1024;
    for (; m_block < m_blocks.size(); ++m_block, m_used = 0) {
        auto& [data, capacity] = m_blocks[m_block];
        if (capacity - m_used < size) continue;
        char* at = data.get() + m_used;
        m_used += size;
        return at;
    }
    const std::size_t capacity = std::max(kBlock, size);
    // Left uninitialised, as make_unique_for_overwrite would (which not every standard library
    // has yet): the text copied in is all that is ever read.
    m_blocks.emplace_back(std::unique_ptr<char[]>(new char[capacity]), capacity);
    m_block = m_blocks.size() - 1;
    m_used = size;
    return m_blocks.back().first.get();
}

std::string_view XmlTree::Kept(std::string_view value) {
    char* at = m_arena.Take(value.size());
    std::memcpy(at, value.data(), value.size());
    return {at, value.size()};
}

void XmlTree::Open(std::string_view name) {
    if (m_open.empty()) {
        // The root: what was built for another document goes.
        m_elements.clear();
        m_attributes.clear();
        m_arena.Release({0, 0});
        m_elements.emplace_back().name = name;
        m_open.push_back(0);
        m_rootAttributes = 0;
        m_rootArena = m_arena.Mark();
        return;
    }
    if (m_open.size() == 1) {
        m_elements.resize(1);
        m_attributes.resize(m_rootAttributes);
        m_arena.Release(m_rootArena);
        m_elements[0].firstChild = m_elements[0].lastChild = kNone;
    }
    const auto index = static_cast<std::uint32_t>(m_elements.size());
    Element& parent = Top();
    if (parent.lastChild == kNone) parent.firstChild = index;
    else m_elements[parent.lastChild].nextSibling = index;
    parent.lastChild = index;
    parent.hasNodes = true;
    // Made in place: a copy assembled on the stack makes the machine wait on its own stores.
    Element& element = m_elements.emplace_back();
    element.name = name;
    element.firstAttribute = static_cast<std::uint32_t>(m_attributes.size());
    m_open.push_back(index);
}

void XmlTree::Attribute(std::string_view name, std::string_view raw, bool replaced) {
    std::string_view value = raw;
    if (replaced) {
        char* at = m_arena.Take(raw.size());
        value = {at, Replace(raw, true, true, at)};
    }
    m_attributes.push_back({name, value});
    ++Top().attributeCount;
    if (m_open.size() == 1) {
        m_rootAttributes = m_attributes.size();
        m_rootArena = m_arena.Mark();
    }
}

void XmlTree::Text(std::string_view raw, bool references, bool beforeEndTag) {
    Element& element = Top();
    // Blanks alone are layout between elements, and text only when the element holds nothing
    // else: "<Name> </Name>" is a name of one blank.
    const bool blank = std::all_of(raw.begin(), raw.end(), IsBlank);
    if (blank && (!beforeEndTag || element.hasNodes)) return;
    element.hasNodes = true;
    AddPiece(raw, references);
}

void XmlTree::CData(std::string_view raw) {
    Top().hasNodes = true;
    AddPiece(raw, false);
}

void XmlTree::AddPiece(std::string_view raw, bool references) {
    Element& element = Top();
    const bool replace = references || raw.find('\r') != std::string_view::npos;
    if (!element.joined && element.text.empty() && !replace) {
        element.text = raw;
        return;
    }
    // Made when text first needs joining at a depth, not for every depth an element opens at.
    if (m_joins.size() < m_open.size()) m_joins.resize(m_open.size());
    std::string& join = m_joins[m_open.size() - 1];
    if (!element.joined) {
        join.assign(element.text);
        element.joined = true;
    }
    const std::size_t before = join.size();
    join.resize(before + raw.size());
    join.resize(before + Replace(raw, references, false, join.data() + before));
}

void XmlTree::Close() {
    Element& element = Top();
    if (element.joined) {
        element.text = Kept(m_joins[m_open.size() - 1]);
        element.joined = false;
    }
    m_open.pop_back();
}

}  // namespace engine
