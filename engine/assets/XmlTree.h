#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {

// An attribute as XML reads it: references replaced, and each tab, line end and carriage
// return of the value made a space. Both point into the text where nothing needed replacing.
struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

// Whether two names are the same, compared in place: names are short and most that differ do
// so early, where a call to memcmp would cost more than the comparison.
inline bool SameXmlName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    std::size_t n = a.size();
    if (n >= 8) {
        const auto word = [](const char* p) {
            std::uint64_t w;
            std::memcpy(&w, p, sizeof w);
            return w;
        };
        for (; n > 8; n -= 8, x += 8, y += 8)
            if (word(x) != word(y)) return false;
        // The last eight bytes, overlapping the ones compared already.
        return word(x + n - 8) == word(y + n - 8);
    }
    for (; n > 0; --n)
        if (*x++ != *y++) return false;
    return true;
}

class XmlTree;

// An element of an XmlTree; it stays valid while the tree holds the element.
class XmlNode {
public:
    XmlNode() = default;

    explicit operator bool() const { return m_tree != nullptr; }
    bool operator==(const XmlNode&) const = default;

    std::string_view name() const;
    std::span<const XmlAttribute> attributes() const;
    // The character data of the element, its pieces joined in order: references replaced, line
    // ends made "\n", comments left out, and a piece of blanks alone left out unless it is all
    // the element holds.
    std::string_view text() const;
    // Elements only: character data is in text().
    XmlNode firstChild() const;
    XmlNode nextSibling() const;

private:
    friend class XmlTree;
    XmlNode(const XmlTree* tree, std::uint32_t index) : m_tree(tree), m_index(index) {}

    const XmlTree* m_tree = nullptr;
    std::uint32_t m_index = 0;
};

// The root element of a document (its start tag alone) and one child element of the root with
// everything inside it: what a reader of a large document needs at a time, built by
// XmlChecker while it checks the text. Names, and values that need no replacing, point into
// the checked text, which must outlive the tree.
class XmlTree {
public:
    XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    XmlNode root() const { return {this, 0}; }
    // The child of the root built last; none before the first.
    XmlNode child() const { return m_elements.size() > 1 ? XmlNode(this, 1) : XmlNode(); }

    // What XmlChecker reports, in the order the text holds it. Opening a child of the root
    // lets go of the one before.
    void Open(std::string_view name);
    // `replaced`: the value holds references, or blanks other than the space.
    void Attribute(std::string_view name, std::string_view raw, bool replaced);
    // Character data up to markup (`beforeEndTag`: up to an end tag), and a CDATA section's.
    void Text(std::string_view raw, bool references, bool beforeEndTag);
    void CData(std::string_view raw);
    void Close();

private:
    friend class XmlNode;
    static constexpr std::uint32_t kNone = 0;  // the root is no one's child or sibling

    struct Element {
        std::string_view name;
        std::uint32_t firstAttribute = 0, attributeCount = 0;
        std::uint32_t firstChild = kNone, lastChild = kNone, nextSibling = kNone;
        std::string_view text;
        bool hasNodes = false;  // holds an element or a kept piece of text already
        bool joined = false;    // its text is being joined in m_joins[depth]
    };

    // Room for replaced values that stays put while more is taken, in blocks kept for reuse.
    class Arena {
    public:
        char* Take(std::size_t size);
        std::pair<std::size_t, std::size_t> Mark() const { return {m_block, m_used}; }
        void Release(std::pair<std::size_t, std::size_t> mark) { std::tie(m_block, m_used) = mark; }

    private:
        std::vector<std::pair<std::unique_ptr<char[]>, std::size_t>> m_blocks;
        std::size_t m_block = 0, m_used = 0;
    };

    Element& Top() { return m_elements[m_open.back()]; }
    void AddPiece(std::string_view raw, bool references);
    std::string_view Kept(std::string_view value);

    std::vector<Element> m_elements;
    std::vector<XmlAttribute> m_attributes;
    std::vector<std::uint32_t> m_open;
    // The text of each open element that comes in several pieces or needs replacing, by depth.
    std::vector<std::string> m_joins;
    Arena m_arena;
    std::size_t m_rootAttributes = 0;
    std::pair<std::size_t, std::size_t> m_rootArena;
};

inline std::string_view XmlNode::name() const { return m_tree->m_elements[m_index].name; }
inline std::span<const XmlAttribute> XmlNode::attributes() const {
    const XmlTree::Element& e = m_tree->m_elements[m_index];
    return {m_tree->m_attributes.data() + e.firstAttribute, e.attributeCount};
}
inline std::string_view XmlNode::text() const { return m_tree->m_elements[m_index].text; }
inline XmlNode XmlNode::firstChild() const {
    const std::uint32_t i = m_tree->m_elements[m_index].firstChild;
    return i == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, i);
}
inline XmlNode XmlNode::nextSibling() const {
    const std::uint32_t i = m_tree->m_elements[m_index].nextSibling;
    return i == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, i);
}

}  // namespace engine
