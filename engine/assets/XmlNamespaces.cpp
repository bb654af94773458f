#include "engine/assets/XmlChecker.h"

#include <algorithm>
#include <string>

#include "engine/assets/XmlCheckerScan.h"

namespace engine {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

}  // namespace

std::string_view XmlChecker::Resolve(std::string_view prefix) const {
    if (prefix == "xml") return kXmlNamespace;
    const auto found = m_namespaces.find(prefix);
    return found == m_namespaces.end() || found->second.empty() ? std::string_view() : found->second.back();
}

// The element's own declarations come first: they hold for its name and all its attributes.
void XmlChecker::Namespaces(std::string_view element, std::size_t elementAt) {
    for (const Attribute& a : m_attributes) {
        if (!m_spaced) break;
        if (a.name == "xmlns") {
            if (a.value == kXmlNamespace || a.value == kXmlnsNamespace)
                Fail(a.at, "the default namespace cannot be " + Quoted(a.value));
            continue;
        }
        if (!a.name.starts_with("xmlns:")) continue;
        const std::string_view declared = a.Local();
        if (declared == "xmlns") Fail(a.at, "the prefix \"xmlns\" cannot be declared");
        if (a.value.empty()) Fail(a.at, "the prefix " + Quoted(declared) + " is declared with an empty namespace");
        if ((declared == "xml") != (a.value == kXmlNamespace))
            Fail(a.at, "the prefix \"xml\" and the namespace " + Quoted(kXmlNamespace) + " belong to each other only");
        if (a.value == kXmlnsNamespace) Fail(a.at, "no prefix may be bound to " + Quoted(kXmlnsNamespace));
        m_namespaces[declared].push_back(a.value);
        m_declared.push_back(declared);
    }
    const std::string_view prefix = PrefixOf(element);
    if (prefix == "xmlns") Fail(elementAt, "the element <" + std::string(element) + "> has the prefix \"xmlns\"");
    if (!prefix.empty() && Resolve(prefix).empty())
        Fail(elementAt, "the namespace prefix " + Quoted(prefix) + " of element <" + std::string(element) +
                            "> is not declared");
    for (const Attribute& a : m_attributes) {
        if (!m_spaced) break;
        const std::string_view attributePrefix = a.Prefix();
        if (attributePrefix.empty() || attributePrefix == "xmlns") continue;
        if (Resolve(attributePrefix).empty())
            Fail(a.at, "the namespace prefix " + Quoted(attributePrefix) + " of attribute " + Quoted(a.name) +
                           " is not declared");
    }
}

// Two attributes that are one have one local name. A bit for each local name, from its length
// and some of its letters, tells most tags that have no two alike without comparing any pair.
bool XmlChecker::LocalNamesMayRepeat() const {
    std::uint64_t seen[4] = {};
    for (const Attribute& a : m_attributes) {
        const std::string_view local = a.Local();
        const auto letter = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(local[k])); };
        const unsigned bit =
            (static_cast<unsigned>(local.size()) * 29u + letter(0) * 7u + letter(local.size() - 1) * 3u +
             letter(local.size() / 2)) & 255u;
        if ((seen[bit >> 6] >> (bit & 63u)) & 1u) return true;
        seen[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
    }
    return false;
}

// No attribute twice, by name or by namespace and local name: "a:x" and "b:x" are the same
// attribute when "a" and "b" name one namespace.
void XmlChecker::CheckUnique(std::string_view element) {
    const std::size_t count = m_attributes.size();
    auto twice = [&](const Attribute& b) {
        Fail(b.at, "attribute " + Quoted(b.name) + " appears twice in element <" + std::string(element) + ">");
    };
    // The namespace an attribute is in: none without a prefix, the declarations' own for them.
    auto space = [&](const Attribute& a) {
        if (a.prefix == 0) return std::string_view();
        const std::string_view prefix = a.Prefix();
        return prefix == "xmlns" ? kXmlnsNamespace : Resolve(prefix);
    };
    auto oneAttribute = [&](const Attribute& a, const Attribute& b) {
        Fail(b.at, "attributes " + Quoted(a.name) + " and " + Quoted(b.name) + " of element <" + std::string(element) +
                       "> are one attribute of the namespace " + Quoted(space(a)));
    };
    // A few attributes are compared pair by pair, by local name first; many are sorted, so that
    // a hostile element of thousands of attributes costs no more than its length.
    constexpr std::size_t kFew = 16;
    if (count <= kFew && !LocalNamesMayRepeat()) return;
    if (count <= kFew && !m_spaced) {
        // No prefixes: the names alone tell attributes apart.
        for (std::size_t k = 1; k < count; ++k) {
            const Attribute& b = m_attributes[k];
            for (std::size_t j = 0; j < k; ++j)
                if (SameXmlName(m_attributes[j].name, b.name)) twice(b);
        }
        return;
    }
    if (count <= kFew) {
        for (std::size_t k = 1; k < count; ++k) {
            const Attribute& b = m_attributes[k];
            for (std::size_t j = 0; j < k; ++j) {
                const Attribute& a = m_attributes[j];
                if (!SameXmlName(a.Local(), b.Local())) continue;
                if (SameXmlName(a.name, b.name)) twice(b);
                if (m_spaced && a.prefix && b.prefix && space(a) == space(b)) oneAttribute(a, b);
            }
        }
        return;
    }
    std::vector<Key>& keys = m_keys;
    keys.clear();
    for (std::size_t k = 0; k < count; ++k) keys.push_back({space(m_attributes[k]), m_attributes[k].Local(), k});
    std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
        if (x.space != y.space) return x.space < y.space;
        if (x.local != y.local) return x.local < y.local;
        return x.index < y.index;
    });
    const Key* first = nullptr;
    for (std::size_t k = 1; k < keys.size(); ++k) {
        const bool same = keys[k - 1].space == keys[k].space && keys[k - 1].local == keys[k].local;
        if (same && (!first || keys[k].index < first[1].index)) first = &keys[k - 1];
    }
    if (!first) return;
    const Attribute& a = m_attributes[first[0].index];
    const Attribute& b = m_attributes[first[1].index];
    if (a.name == b.name) twice(b);
    oneAttribute(a, b);
}

}  // namespace engine
