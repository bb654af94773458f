/*
 * Finds what an SVG picture uses that the engine does not draw, and reads the pieces of SVG that
 * this needs: names, properties, switches, embedded images, style rules and references.
 * FindUndrawn measures the nesting first, then lets a Scanner walk the tree recursively and
 * collect one item for each distinct finding, with its line. The walk relies on SvgName to tell
 * SVG elements from foreign ones and on Property to read a value from the style or the attribute.
 * Lines come from offsets into the source text, so the tree and the text must belong together.
 */
#include "engine/assets/SvgSupport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <stdexcept>

#include "engine/assets/ImageHeader.h"

namespace engine::svg {
namespace {

// Compared character by character with the bound value, so a spelling that differs at all makes
// the element foreign.
constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";

// The elements drawn, directly or by the layers the drawing composes. Anything else in the SVG
// namespace is reported; its subtree is left out of the picture.
constexpr std::array kDrawn = {
    "svg", "g", "defs", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "linearGradient",
    "radialGradient", "stop", "style", "use", "symbol", "switch", "a", "mask", "clipPath", "image", "filter",
    "feGaussianBlur", "feOffset", "feFlood", "feComposite", "feMerge", "feMergeNode", "feDropShadow", "feBlend",
    "text", "tspan", "feColorMatrix",
};
// Parts of a document that draw nothing: words about it, and views (where a picture names its
// subject).
constexpr std::array kSilent = {"title", "desc", "metadata", "view"};

// Properties that change the picture and are not drawn.
constexpr std::array kUndrawnProperties = {
    "marker", "marker-start", "marker-mid", "marker-end", "mix-blend-mode", "transform-origin",
    "letter-spacing", "word-spacing", "writing-mode", "text-decoration",
};

template <std::size_t N>
bool In(const std::array<const char*, N>& list, std::string_view name) {
    // The string_view on the left makes this compare characters; two bare pointers would compare
    // addresses.
    return std::any_of(list.begin(), list.end(), [&](const char* s) { return name == s; });
}

std::string Trimmed(std::string_view s) {
    // Text of nothing but whitespace gives "", which callers treat the same as a missing value.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Whether the prefix (empty for none) is bound to the SVG namespace where the element stands.
bool PrefixIsSvg(pugi::xml_node node, const std::string& prefix) {
    const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    // The nearest binding decides, so an inner xmlns hides an outer one, and xmlns="" takes its
    // subtree out of SVG.
    for (; node; node = node.parent()) {
        if (node.type() != pugi::node_element) continue;
        if (const pugi::xml_attribute a = node.attribute(attribute.c_str())) return std::strcmp(a.value(), kSvgNamespace) == 0;
    }
    // A document that binds no namespace at all is taken as SVG when it has no prefix.
    return prefix.empty();
}

// Walks the elements in document order and gathers the findings. Element recurses once per level,
// which is why FindUndrawn refuses deep documents before it starts. The text is held as a view and
// must outlive the scanner.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    void Element(const pugi::xml_node& e) {
        const std::string name = SvgName(e);
        // Foreign elements have an empty name here; they and the silent ones are passed over with
        // their whole subtrees.
        if (name.empty() || In(kSilent, name)) return;
        if (!In(kDrawn, name)) {
            // Returning without visiting the children keeps the report to the outermost cause,
            // since the subtree is not drawn either.
            Add("<" + name + ">", e);
            return;
        }
        // A clip on a clipPath, or a mask on a mask, is reported; a mask on a clipPath, or the
        // reverse, is not caught by this test.
        if ((name == "clipPath" && e.attribute("clip-path")) || (name == "mask" && e.attribute("mask")))
            Add(std::string(name == "mask" ? "mask" : "clip-path") + " on <" + name + ">", e);
        Attributes(e, name);
        if (name == "switch") {
            // Only the chosen branch is scanned, so undrawn features in the alternatives are not
            // reported.
            if (const pugi::xml_node chosen = SwitchChoice(e)) Element(chosen);
            return;
        }
        for (const pugi::xml_node& child : e.children())
            if (child.type() == pugi::node_element) Element(child);
    }

    // Moves the findings out, so call it once, after the walk.
    std::vector<Undrawn> Take() { return std::move(m_found); }

private:
    // Checks one element's own properties and attributes. Nothing is inherited here: a property
    // set on a group is reported for the group and not again for its children.
    void Attributes(const pugi::xml_node& e, const std::string& name) {
        for (const char* property : kUndrawnProperties) {
            const std::string value = Property(e, property);
            if (!value.empty() && value != "none") Add(std::string(property) + " on <" + name + ">", e);
        }
        // A missing attribute reads as "", so it matches none of the values asked for below.
        const auto is = [&](const char* attribute, std::string_view value) { return Trimmed(e.attribute(attribute).value()) == value; };
        const std::string order = Property(e, "paint-order");
        // rfind with position 0 is a prefix test. An order that begins with "fill" passes, so
        // "fill stroke" is accepted and "stroke fill" is reported.
        if (!order.empty() && order != "normal" && order.rfind("fill", 0) != 0) Add("paint-order on <" + name + ">", e);
        const std::string effect = Property(e, "vector-effect");
        if (!effect.empty() && effect != "none") Add("vector-effect on <" + name + ">", e);
        if (name == "mask" && is("maskContentUnits", "objectBoundingBox")) Add("maskContentUnits=\"objectBoundingBox\"", e);
        if (name == "clipPath" && is("clipPathUnits", "objectBoundingBox")) Add("clipPathUnits=\"objectBoundingBox\"", e);
        if (name == "filter" && is("primitiveUnits", "objectBoundingBox")) Add("primitiveUnits=\"objectBoundingBox\"", e);
        // On an attribute handle, empty() means that the attribute is absent, not that its value
        // is "". A missing mode passes, while mode="" is reported.
        if (name == "feBlend" && !e.attribute("mode").empty() && !is("mode", "normal"))
            Add("<feBlend mode=\"" + Trimmed(e.attribute("mode").value()) + "\">", e);
        if (name == "feColorMatrix") {
            // The empty string stands in the set so that a missing type is accepted.
            static const std::set<std::string, std::less<>> kTypes = {"", "matrix", "saturate", "hueRotate", "luminanceToAlpha"};
            const std::string type = Trimmed(e.attribute("type").value());
            if (!kTypes.contains(type)) Add("<feColorMatrix type=\"" + type + "\">", e);
        }
        if (name == "feComposite") {
            static const std::set<std::string, std::less<>> kOperators = {"over", "in", "out", "atop", "xor", "arithmetic"};
            const std::string op = Trimmed(e.attribute("operator").value());
            if (!op.empty() && !kOperators.contains(op)) Add("<feComposite operator=\"" + op + "\">", e);
        }
        if (name.starts_with("fe")) {
            // These inputs name something other than the result of another filter step: the
            // backdrop, or the paint of the element.
            for (const char* input : {"in", "in2"}) {
                const std::string in = Trimmed(e.attribute(input).value());
                if (in == "BackgroundImage" || in == "BackgroundAlpha" || in == "FillPaint" || in == "StrokePaint")
                    Add(std::string(input) + "=\"" + in + "\" on <" + name + ">", e);
            }
        }
        if (name == "text") {
            // A line of text at one place, in the engine's font.
            for (const char* attribute : {"dx", "dy", "rotate", "textLength"})
                if (e.attribute(attribute)) Add(std::string(attribute) + " on <text>", e);
            // After trimming, a space or comma left inside means a list: "10 20" is reported, " 10
            // " is not.
            for (const char* attribute : {"x", "y"})
                if (Trimmed(e.attribute(attribute).value()).find_first_of(" ,") != std::string::npos)
                    Add(std::string("several ") + attribute + " positions on <text>", e);
            if (Property(e, "fill").rfind("url(", 0) == 0) Add("a gradient fill on <text>", e);
        }
        if (name == "tspan") {
            // One finding covers the element however many of these it has, hence the break after
            // the first.
            for (const char* attribute : {"x", "y", "dx", "dy", "rotate", "fill", "font-size", "font-weight", "style", "class"})
                if (e.attribute(attribute)) {
                    Add("<tspan> with a place or style of its own", e);
                    break;
                }
            if (SvgName(e.parent()) != "text" && SvgName(e.parent()) != "tspan") Add("<tspan> outside a <text>", e);
        }
        if (name == "image") {
            // Decodes the picture in full, although only its header is read below.
            const std::optional<std::vector<unsigned char>> bytes = EmbeddedBytes(e);
            if (!bytes) {
                Add("<image> that is not a PNG or JPEG written into the file", e);
            } else {
                // Its header is read as a picture file's is: one the engine would refuse is not drawn.
                try {
                    // EmbeddedBytes has already matched the first bytes to PNG or JPEG, so a
                    // leading 0xFF is enough to tell them apart.
                    if (bytes->size() > 1 && (*bytes)[0] == 0xFF) ImageHeader::ReadJpeg(*bytes);
                    else ImageHeader::ReadPng(*bytes);
                } catch (const std::exception& err) {
                    // The exception becomes a finding, so one bad picture does not stop the scan
                    // of the rest.
                    Add("<image> whose picture cannot be read (" + std::string(err.what()) + ")", e);
                }
            }
        }
        if (name == "style") {
            std::string sheet;
            // Text and CDATA can alternate inside one style element, so the pieces are joined
            // before parsing; a rule may run across them.
            for (const pugi::xml_node& t : e.children())
                if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) sheet += t.value();
            std::vector<std::string> others;
            // The rules themselves are dropped here; the call is made for the selectors it could
            // not take.
            ClassRules(sheet, &others);
            for (const std::string& selector : others) Add("the style rule \"" + selector + "\" (only rules for one class are)", e);
        }
    }

    void Add(const std::string& what, const pugi::xml_node& at) {
        // Findings are told apart by their wording. Ten paths with a marker give one "marker on
        // <path>" at the first path's line, while a marker on a line element is a separate
        // finding.
        if (!m_seen.insert(what).second) return;
        m_found.push_back({what, LineOf(at)});
    }

    int LineOf(const pugi::xml_node& node) const {
        const std::ptrdiff_t offset = node.offset_debug();
        if (offset < 0 || static_cast<std::size_t>(offset) > m_text.size()) return 0;
        return 1 + static_cast<int>(std::count(m_text.begin(), m_text.begin() + offset, '\n'));
    }

    std::string_view m_text;
    std::vector<Undrawn> m_found;
    std::set<std::string, std::less<>> m_seen;
};

}  // namespace

// Gives the local name of an SVG element, or "" for one from another namespace: "s:rect" becomes
// "rect" when s is bound to SVG. Callers use the empty result as the test for foreign elements.
std::string SvgName(const pugi::xml_node& element) {
    const std::string qualified = element.name();
    const auto colon = qualified.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : qualified.substr(0, colon);
    if (!PrefixIsSvg(element, prefix)) return {};
    return colon == std::string::npos ? qualified : qualified.substr(colon + 1);
}

// Picks the first child that qualifies, in document order, so an English branch placed before a
// Chinese one wins. Gives a null node when none does.
pugi::xml_node SwitchChoice(const pugi::xml_node& switchElement) {
    for (const pugi::xml_node& child : switchElement.children()) {
        if (child.type() != pugi::node_element || SvgName(child).empty()) continue;
        // A branch that requires any extension is passed over, whatever the extension is.
        if (!Trimmed(child.attribute("requiredExtensions").value()).empty()) continue;
        // A child without this attribute fits every language. One with an empty value has no tag
        // to match and is skipped.
        if (const pugi::xml_attribute languages = child.attribute("systemLanguage")) {
            // The game shows Chinese, and English is every tool's fallback.
            bool shown = false;
            std::string list = languages.value();
            // With commas turned to spaces, "fr, en-US" splits into "fr", an empty tag and
            // "en-US"; the empty one matches nothing and the last is accepted by its prefix.
            std::replace(list.begin(), list.end(), ',', ' ');
            std::size_t at = 0;
            while (at < list.size() && !shown) {
                const std::size_t end = std::min(list.find(' ', at), list.size());
                const std::string tag = list.substr(at, end - at);
                shown = tag.rfind("zh", 0) == 0 || tag.rfind("en", 0) == 0;
                at = end + 1;
            }
            if (!shown) continue;
        }
        return child;
    }
    return {};
}

// Reads a property from the inline style first and the attribute of the same name second. Class
// rules and parent elements are not consulted.
std::string Property(const pugi::xml_node& element, std::string_view name) {
    const std::string_view style = element.attribute("style").value();
    std::string found;
    bool inStyle = false;
    std::size_t at = 0;
    while (at < style.size()) {
        const std::size_t end = std::min(style.find(';', at), style.size());
        const std::string_view declaration = style.substr(at, end - at);
        const std::size_t colon = declaration.find(':');
        if (colon != std::string_view::npos && Trimmed(declaration.substr(0, colon)) == name) {
            // There is no break, so a later declaration replaces an earlier one:
            // "fill:red;fill:blue" gives "blue".
            found = Trimmed(declaration.substr(colon + 1));
            inStyle = true;
        }
        at = end + 1;
    }
    // A flag is needed because a style can declare an empty value, which still hides the
    // attribute.
    if (inStyle) return found;
    // The view may not end in a NUL, so it is copied to a string before being passed as a C
    // string.
    return Trimmed(element.attribute(std::string(name).c_str()).value());
}

// Collects six bits per character and emits a byte whenever eight are ready. For "TWFu", T (19)
// and W (22) make 1238 in twelve bits; shifted right by four, that is 77, the "M" of "Man", and
// four bits wait for the next character.
std::vector<unsigned char> Base64(std::string_view text) {
    std::vector<unsigned char> out;
    out.reserve(text.size() * 3 / 4);
    unsigned value = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+' || ch == '-') v = 62;
        else if (ch == '/' || ch == '_') v = 63;
        else continue;
        value = (value << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

// Gives the bytes of a picture written into the href, or nothing when it points elsewhere, has
// another type or does not decode to a PNG or JPEG signature.
std::optional<std::vector<unsigned char>> EmbeddedBytes(const pugi::xml_node& image) {
    std::string href = image.attribute("href").value();
    if (href.empty()) href = image.attribute("xlink:href").value();
    href = Trimmed(href);
    const auto comma = href.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::string head = href.substr(0, comma);
    if (head != "data:image/png;base64" && head != "data:image/jpeg;base64" && head != "data:image/jpg;base64") return std::nullopt;
    std::vector<unsigned char> bytes = Base64(std::string_view(href).substr(comma + 1));
    // The signature decides, not the declared type: a JPEG labelled as PNG still passes. The size
    // tests come first to keep the indexing in range.
    const bool png = bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    const bool jpeg = bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    if (!png && !jpeg) return std::nullopt;
    return bytes;
}

// Splits a sheet into pairs of class name and raw declarations, in sheet order with duplicates
// kept. ".a, .b {x:1}" gives (a, "x:1") and (b, "x:1"). Selectors of another form go to `others`,
// which may be null.
std::vector<std::pair<std::string, std::string>> ClassRules(std::string_view sheet, std::vector<std::string>* others) {
    std::vector<std::pair<std::string, std::string>> rules;
    std::string text(sheet);
    // Comments say nothing.
    for (std::size_t at = text.find("/*"); at != std::string::npos; at = text.find("/*", at)) {
        const std::size_t end = text.find("*/", at + 2);
        // An unclosed comment swallows the rest of the sheet. The next search starts at the same
        // place, because the text after the comment has moved there.
        text.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('}', open);
        // A rule with no closing brace takes everything to the end of the sheet, and the loop
        // stops after it.
        const std::string declarations = text.substr(open + 1, (close == std::string::npos ? text.size() : close) - open - 1);
        std::string selectors = text.substr(at, open - at);
        std::size_t from = 0;
        while (from <= selectors.size()) {
            const std::size_t comma = std::min(selectors.find(',', from), selectors.size());
            const std::string one = Trimmed(std::string_view(selectors).substr(from, comma - from));
            // The search starts at 1 to pass the leading dot; a second dot, a space or a
            // combinator means more than one plain class.
            const bool oneClass = one.size() > 1 && one[0] == '.' &&
                                  one.find_first_of(" .#:[>+~*", 1) == std::string::npos;
            if (oneClass) rules.emplace_back(one.substr(1), declarations);
            else if (!one.empty() && others) others->push_back(one);
            from = comma + 1;
        }
        if (close == std::string::npos) break;
        at = close + 1;
    }
    return rules;
}

// Gives the id in "#a", "url(#a)" or "url('#a')", and "" for anything that does not point into the
// same document. Text after the closing parenthesis, such as a fallback colour, is ignored.
std::string LocalReference(std::string_view value) {
    std::string v = Trimmed(value);
    if (v.rfind("url(", 0) == 0) {
        const auto close = v.find(')');
        if (close == std::string::npos) return {};
        v = Trimmed(std::string_view(v).substr(4, close - 4));
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    }
    if (v.size() < 2 || v.front() != '#') return {};
    return v.substr(1);
}

// Counts element levels with the root as 1, so a path in a group in the root gives 3. It walks by
// links instead of recursion, so the depth it measures cannot exhaust the stack.
int NestingOf(const pugi::xml_node& root) {
    int depth = 1, most = 1;
    for (pugi::xml_node at = root; at;) {
        pugi::xml_node child = at.first_child();
        while (child && child.type() != pugi::node_element) child = child.next_sibling();
        if (child) {
            at = child;
            most = std::max(most, ++depth);
            continue;
        }
        for (;;) {
            // Tested before looking for siblings, so the walk ends at the root and does not wander
            // beyond it.
            if (at == root) return most;
            pugi::xml_node next = at.next_sibling();
            while (next && next.type() != pugi::node_element) next = next.next_sibling();
            if (next) {
                at = next;
                break;
            }
            // Climbing undoes one descent; moving to a sibling leaves the depth as it is.
            at = at.parent();
            --depth;
        }
    }
    return most;
}

// `text` must be what `doc` was parsed from, or the line numbers will be wrong. A document without
// a root element gives no findings.
std::vector<Undrawn> FindUndrawn(const pugi::xml_document& doc, std::string_view text) {
    Scanner scanner(text);
    const pugi::xml_node root = doc.document_element();
    if (!root) return {};
    if (NestingOf(root) > kMostNesting)
        return {{"elements nested deeper than " + std::to_string(kMostNesting) + " levels", 1}};
    scanner.Element(root);
    return scanner.Take();
}

std::vector<Undrawn> FindUndrawn(std::string_view text) {
    pugi::xml_document doc;
    // Text that does not parse gives an empty list too, so an empty result does not prove that the
    // picture can be drawn.
    if (!doc.load_buffer(text.data(), text.size())) return {};
    return FindUndrawn(doc, text);
}

std::string Describe(std::string_view shownFile, const Undrawn& item) {
    return "the picture \"" + std::string(shownFile) + "\" uses " + item.what + " (line " + std::to_string(item.line) +
           "), which is not drawn";
}

}  // namespace engine::svg
