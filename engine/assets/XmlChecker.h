#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/XmlTree.h"
#include "engine/assets/XmlWellFormed.h"

namespace engine {

// Holds a text to what XML 1.0 with namespaces accepts, in one pass over its bytes, in steps: up
// to the root's start tag, then a child element of the root at a time, so that a reader can
// build what a child holds before the next is read. Given a tree, it records in it the root and
// each child of the root as it checks them. A fault raises XmlFault.
class XmlChecker {
public:
    explicit XmlChecker(std::string_view text, XmlTree* tree = nullptr)
        : m_text(text), m_b(reinterpret_cast<const unsigned char*>(text.data())), m_size(text.size()), m_tree(tree) {}
    XmlChecker(const XmlChecker&) = delete;
    XmlChecker& operator=(const XmlChecker&) = delete;

    // Up to the end of the root's start tag (a leading byte-order mark is skipped). A document
    // type declaration counts as a fault: documents here have none, and their entities would be
    // read by no one.
    void Begin();
    // On to the end of the next child element of the root; false when the root has ended
    // instead, and with it the text (what follows the root checked too).
    bool NextChild();
    // The whole text as one document.
    void Document();
    // The whole text as characters alone, no markup.
    void Characters();

private:
    struct Attribute {
        std::string_view name;
        std::string_view value;
        std::size_t at;
        std::size_t prefix;  // the length of its prefix, 0 for none
        bool replaced;  // its value holds references or blanks other than the space

        std::string_view Prefix() const { return name.substr(0, prefix); }
        std::string_view Local() const { return prefix ? name.substr(prefix + 1) : name; }
    };
    struct Key {
        std::string_view space, local;
        std::size_t index;
    };
    struct Open {
        std::string_view name;
        std::size_t declared;  // prefixes declared before it
    };

    // Cold, so the paths that build a message stay out of the way of the ones that read on.
    [[noreturn, gnu::cold, gnu::noinline]] void Fail(std::size_t at, std::string problem) const {
        throw XmlFault{at, std::move(problem)};
    }
    // `length` 0: the bytes from `at` on (`bad` of them) are not UTF-8; else `code` is the
    // character there, which XML cannot carry.
    [[noreturn, gnu::cold]] void FailCharacter(std::size_t at, char32_t code, std::size_t length, std::size_t bad) const;

    // Whether the text goes on with `s` here; a template, so the compiler compares in place.
    template <std::size_t N>
    bool At(const char (&s)[N]) const {
        if (m_size - m_i < N - 1) return false;
        for (std::size_t k = 0; k + 1 < N; ++k)
            if (m_text[m_i + k] != s[k]) return false;
        return true;
    }
    bool AtEnd() const { return m_i >= m_size; }
    bool SkipBlanks();
    bool Accept(char c);
    [[noreturn, gnu::cold]] void FailExpected(char c, const std::string& after) const;
    // One character of text, checked; returns it.
    char32_t Character();
    // Past characters that are no markup ("<", "&", "]", quotes), checking them; stops at
    // markup, a character XML cannot carry, the end, and (unless kBlanksPlain) a tab, line feed
    // or carriage return.
    template <bool kBlanksPlain = true>
    void SkipText();
    std::string_view Name(const char* what);
    // The same, and where its first ":" stands (npos: none; 0 also when there are several).
    std::string_view Name(const char* what, std::size_t& colon);
    // A name of at most one ":" between two parts; `colon` is where it stands (npos: none).
    std::string_view QualifiedName(const char* what, std::size_t& colon);
    // Notes a qualified name read, and that it came after the one before.
    void LearnName(std::string_view name, std::size_t colon);

    void XmlDeclaration();
    void Misc(bool afterRoot);
    void Comment();
    void ProcessingInstruction();
    void CData();
    void Reference();
    // Up to the end of the element open, or of the next child element of the root when one
    // ends first (then true).
    bool Content();
    // Reads a start tag from its "<"; true when it also closes the element ("/>").
    bool StartTag();
    void EndTag();
    std::string_view AttributeValue(std::string_view attribute);
    void Namespaces(std::string_view element, std::size_t elementAt);
    void CheckUnique(std::string_view element);
    bool LocalNamesMayRepeat() const;
    std::string_view Resolve(std::string_view prefix) const;
    void Close();

    std::string_view m_text;
    const unsigned char* m_b;
    std::size_t m_size;
    std::size_t m_i = 0;
    // What is being read, for a character fault; spelled out only when there is one.
    enum class Where { Markup, Declaration, Comment, Instruction, CData, Text, Value };
    Where m_where = Where::Markup;
    std::string_view m_whereElement, m_whereAttribute;
    std::vector<Attribute> m_attributes;
    bool m_spaced = false;  // some attribute of the tag has a prefix or declares the default namespace
    std::vector<Key> m_keys;
    std::vector<Open> m_open;
    // In-scope namespaces: each prefix's declarations, innermost last, and the prefixes in the
    // order they were declared, so that closing an element takes its own back.
    std::unordered_map<std::string_view, std::vector<std::string_view>> m_namespaces;
    std::vector<std::string_view> m_declared;
    // The distinct qualified names read so far, each with the names that came after it last.
    struct KnownName {
        std::string_view name;
        std::size_t colon;
        std::array<std::uint32_t, 4> next;
    };
    static constexpr std::uint32_t kNoName = ~std::uint32_t{0};
    static constexpr std::size_t kNameSlots = 1024;
    std::vector<KnownName> m_names;
    // Emptied by Begin, the only way in that reads names: a checker of characters alone (one for
    // every text a document write stores) does not pay for filling it.
    std::array<std::uint32_t, kNameSlots> m_nameSlots;
    std::uint32_t m_lastName = kNoName;
    XmlTree* m_tree;
    bool m_valueReplaced = false;  // the attribute value read last is not read as it stands
    bool m_childClosed = false;      // a child element of the root has just ended
    bool m_rootClosed = false;
};

}  // namespace engine
