/*
 * Checks the inside of elements, from tags and attribute values down to names, references and
 * CDATA, by moving one cursor, m_i, over the text. Content drives it: it reads text up to the next
 * "<", hands over to the reader of what starts there, and counts on that reader to leave m_i just
 * past it. StartTag pushes onto m_open and Close pops, for end tags and "/>" alike, so m_open is
 * the chain of elements around the cursor. Code after a Fail relies on it not returning. When
 * m_tree is set, it receives elements, text and CDATA only after they have been checked.
 */
#include "engine/assets/XmlChecker.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/assets/XmlCheckerScan.h"

namespace engine {

std::string_view XmlChecker::Name(const char* what) {
    std::size_t colon = 0;
    return Name(what, colon);
}

// `colon` comes back as npos for a name without a colon, as the colon's offset when there is one,
// and as 0 when there are several: "a:b" gives 1, "a:b:c" gives 0. A leading ":" gives 0 too, so
// QualifiedName can refuse both with one test.
std::string_view XmlChecker::Name(const char* what, std::size_t& colon) {
    const std::size_t from = m_i;
    if (AtEnd()) Fail(m_i, std::string("expected ") + what + ", found the end of the text");
    const Decoded first = m_b[m_i] < 0x80 ? Decoded{m_b[m_i], 1, 0} : Decode(m_b, m_i, m_size);
    if (first.length == 0 || !IsNameStart(first.code))
        Fail(m_i, std::string("expected ") + what + ", which starts with a letter, \"_\" or \":\"");
    // A local index: names are the commonest thing in markup, and the loop stays in registers.
    std::size_t i = m_i + first.length;
    Colons found;
    // The loop starts after the first character, so its colon must be noted here; otherwise ":a:b"
    // would pass as a name with one colon.
    if (first.code == ':') found.Add(from);
    while (i < m_size) {
        if (m_b[i] < 0x80) {
            i += AsciiNameRun(m_b, i, m_size, found);
            // Stopped at an ASCII character, it is one no name holds.
            if (i >= m_size || m_b[i] < 0x80) break;
            continue;
        }
        const Decoded d = Decode(m_b, i, m_size);
        // Malformed UTF-8 merely ends the name; the caller then meets the byte where it expects
        // something else.
        if (d.length == 0 || !IsNameChar(d.code)) break;
        i += d.length;
    }
    m_i = i;
    // With several colons it is no qualified name, whatever it stands for.
    colon = found.several ? 0 : found.first == std::string_view::npos ? found.first : found.first - from;
    return m_text.substr(from, i - from);
}

std::string_view XmlChecker::QualifiedName(const char* what, std::size_t& colon) {
    const std::size_t from = m_i;
    // Documents name the same few things in the same order again and again: a name that came
    // after the last one before is likely to come again, and bytes for bytes it is that name,
    // checked already, when no name character follows them.
    if (m_lastName != kNoName) {
        for (const std::uint32_t guess : m_names[m_lastName].next) {
            if (guess == kNoName) break;
            const KnownName& known = m_names[guess];
            const std::size_t end = from + known.name.size();
            // The byte after the guess must be ASCII and outside names, or a known "item" would
            // match the start of "items". A byte from 0x80 up might continue the name, so that
            // case is left to Name.
            if (end < m_size && m_b[end] < 0x80 && !kAsciiNameChar[m_b[end]] &&
                SameXmlName(m_text.substr(from, known.name.size()), known.name)) {
                m_i = end;
                colon = known.colon;
                m_lastName = guess;
                return m_text.substr(from, known.name.size());
            }
        }
    }
    const std::string_view name = Name(what, colon);
    if (colon != std::string_view::npos && (colon == 0 || colon + 1 == name.size()))
        Fail(from, "the name " + Quoted(name) + " is no prefix and local name (one \":\" between two names)");
    // Learned only after the colon test, which is why a guess that matches can skip it.
    LearnName(name, colon);
    return name;
}

void XmlChecker::LearnName(std::string_view name, std::size_t colon) {
    // FNV-1a, into a table of slots kept at most half full.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    std::uint32_t index = kNoName;
    // Linear probing. The mask needs kNameSlots to be a power of two, and the search ends because
    // half the slots stay empty.
    for (std::size_t slot = hash & (kNameSlots - 1);; slot = (slot + 1) & (kNameSlots - 1)) {
        const std::uint32_t at = m_nameSlots[slot];
        // The limit is tested only at an empty slot, so names already known are still found in a
        // full table. A new one then leaves `index` at kNoName, and the name after it is read
        // without guesses.
        if (at == kNoName) {
            // A hostile text of endless names is no more checked by guesses than it fills.
            if (m_names.size() >= kNameSlots / 2) break;
            index = static_cast<std::uint32_t>(m_names.size());
            KnownName& known = m_names.emplace_back();
            known.name = name;
            known.colon = colon;
            known.next.fill(kNoName);
            m_nameSlots[slot] = index;
            break;
        }
        if (SameXmlName(m_names[at].name, name)) {
            index = at;
            break;
        }
    }
    if (m_lastName != kNoName && index != kNoName) {
        // A few names may follow one (the members of each kind of node after their common
        // ones); the newest takes the place of the oldest.
        auto& next = m_names[m_lastName].next;
        // Shifts by one and drops the last: A, B, C followed by a new D becomes D, A, B. Used
        // entries thus stay in front, and QualifiedName may stop at the first kNoName.
        std::copy_backward(next.begin(), next.end() - 1, next.end());
        next[0] = index;
    }
    m_lastName = index;
}

// Returns true each time a child of the root has closed, with m_i just past it, so that the caller
// can call again for the next one; returns false once the root itself has closed. The root's start
// tag must have been read before.
bool XmlChecker::Content() {
    while (!m_open.empty()) {
        m_where = Where::Text;
        const std::size_t textFrom = m_i;
        bool references = false;
        while (true) {
            SkipText();
            if (AtEnd()) Fail(m_i, "the text ends inside element <" + std::string(m_open.back().name) + ">");
            const unsigned char c = m_b[m_i];
            if (c == '<') break;
            if (c == '&') {
                Reference();
                references = true;
                continue;
            }
            if (c == ']' && At("]]>")) Fail(m_i, "\"]]>\" in text (write \"]]&gt;\")");
            // SkipText stops at "]" and quotes, which are ordinary in text, so they are stepped
            // over here. What is left for Character is a control character, which it refuses.
            if (c == ']' || c == '"' || c == '\'') ++m_i;
            else Character();
        }
        // A "<" that ends the text gives 0 and goes to StartTag, where reading the name reports
        // the end.
        const unsigned char next = m_i + 1 < m_size ? m_b[m_i + 1] : 0;
        // The text between the root's children belongs to no member of anything read.
        if (m_tree && m_i > textFrom && m_open.size() > 1)
            m_tree->Text(m_text.substr(textFrom, m_i - textFrom), references, next == '/');
        switch (next) {
            case '/': EndTag(); break;
            case '?': ProcessingInstruction(); break;
            case '!':
                if (At("<!--")) Comment();
                else if (At("<![CDATA[")) CData();
                else Fail(m_i, "\"<!\" that starts neither a comment nor a CDATA section");
                break;
            default: StartTag(); break;
        }
        if (m_childClosed) {
            m_childClosed = false;
            m_where = Where::Markup;
            return true;
        }
    }
    m_where = Where::Markup;
    return false;
}

bool XmlChecker::StartTag() {
    const std::size_t from = m_i;
    ++m_i;  // "<"
    m_where = Where::Markup;
    std::size_t colon = 0;
    const std::string_view name = QualifiedName("an element name", colon);
    // Kept now because `colon` is reused for the attribute names below.
    const bool prefixed = colon != std::string_view::npos;
    m_attributes.clear();
    m_spaced = false;
    bool empty = false;
    while (true) {
        const bool blank = SkipBlanks();
        if (AtEnd()) Fail(from, "the start tag of <" + std::string(name) + "> does not end");
        if (m_b[m_i] == '>') {
            ++m_i;
            break;
        }
        if (At("/>")) {
            m_i += 2;
            empty = true;
            break;
        }
        if (!blank) Fail(m_i, "expected a blank, \">\" or \"/>\" in the start tag of <" + std::string(name) + ">");
        const std::size_t attributeAt = m_i;
        const std::string_view attribute = QualifiedName("an attribute name", colon);
        SkipBlanks();
        if (!Accept('=')) FailExpected('=', "after the attribute name " + Quoted(attribute));
        SkipBlanks();
        m_where = Where::Value;
        m_whereElement = name;
        m_whereAttribute = attribute;
        const std::string_view value = AttributeValue(attribute);
        m_where = Where::Markup;
        // A prefix length of 0 stands for no prefix; that is unambiguous because QualifiedName
        // refuses a colon at offset 0.
        m_attributes.push_back(
            {attribute, value, attributeAt, colon == std::string_view::npos ? 0 : colon, m_valueReplaced});
        m_spaced = m_spaced || colon != std::string_view::npos || attribute == "xmlns";
    }
    // The size of m_declared is taken before Namespaces adds this element's own prefixes, so Close
    // knows how far to unwind. CheckUnique has to follow Namespaces, since it compares attributes
    // by what their prefixes resolve to.
    m_open.push_back({name, m_declared.size()});
    // Names without prefixes and no declarations have nothing to resolve.
    if (m_spaced || prefixed) Namespaces(name, from);
    CheckUnique(name);
    if (m_tree) {
        m_tree->Open(name);
        for (const Attribute& a : m_attributes) m_tree->Attribute(a.name, a.value, a.replaced);
    }
    if (!empty) return false;
    Close();
    return true;
}

// Returns the value as written, between the quotes. m_valueReplaced tells whether it holds a
// reference, tab or line break, so that the raw text is not yet the final value; StartTag must
// copy the flag before the next value resets it.
std::string_view XmlChecker::AttributeValue(std::string_view attribute) {
    if (AtEnd() || (m_b[m_i] != '"' && m_b[m_i] != '\''))
        Fail(m_i, "the value of attribute " + Quoted(attribute) + " is not in quotes");
    const unsigned char quote = m_b[m_i++];
    const std::size_t from = m_i;
    m_valueReplaced = false;
    while (true) {
        // Stopping at blanks other than the space, which a value holds as spaces.
        SkipText<false>();
        if (AtEnd()) Fail(from, "the value of attribute " + Quoted(attribute) + " does not end");
        const unsigned char c = m_b[m_i];
        if (c == quote) break;
        if (c == '<') Fail(m_i, "\"<\" inside the value of attribute " + Quoted(attribute) + " (write \"&lt;\")");
        if (c == '&') {
            Reference();
            m_valueReplaced = true;
        } else if (IsBlank(c)) {
            ++m_i;
            m_valueReplaced = true;
        } else if (c == ']' || c == '"' || c == '\'') {
            ++m_i;
        } else {
            Character();
        }
    }
    // The length uses m_i at the closing quote, and the increment then steps over it: from 10 with
    // the quote at 13 gives 3 bytes and leaves m_i at 14.
    return m_text.substr(from, m_i++ - from);
}

void XmlChecker::EndTag() {
    const std::size_t from = m_i;
    m_i += 2;
    // The open element's name, byte for byte, then a blank or ">", is that name: a name needs
    // no second look.
    const std::string_view open = m_open.back().name;
    const bool same = m_i + open.size() < m_size && SameXmlName(m_text.substr(m_i, open.size()), open) &&
                      (m_b[m_i + open.size()] == '>' || IsBlank(m_b[m_i + open.size()]));
    // Moves m_i past the name and takes the view from where it began: m_i 5 and 3 bytes give bytes
    // 5 to 7 and m_i 8.
    const std::string_view name = same ? m_text.substr((m_i += open.size()) - open.size(), open.size()) : Name("an element name");
    SkipBlanks();
    if (!Accept('>')) FailExpected('>', "to end the end tag </" + std::string(name) + ">");
    // An equal name followed by something else, as in "</a/>", has already failed at the missing
    // ">", so here the names really differ.
    if (!same)
        Fail(from, "the end tag </" + std::string(name) + "> does not close the open element <" + std::string(open) + ">");
    Close();
}

void XmlChecker::Close() {
    // Tested before the pop: two open elements are the root and the child now closing.
    m_childClosed = m_open.size() == 2;
    if (m_tree) m_tree->Close();
    while (m_declared.size() > m_open.back().declared) {
        // Only the innermost binding goes, so a prefix the child declared anew means again what
        // the outer element bound it to.
        m_namespaces[m_declared.back()].pop_back();
        m_declared.pop_back();
    }
    m_open.pop_back();
}

void XmlChecker::Reference() {
    const std::size_t from = m_i;
    ++m_i;  // "&"
    if (!AtEnd() && m_b[m_i] == '#') {
        ++m_i;
        const bool hex = !AtEnd() && m_b[m_i] == 'x';
        if (hex) ++m_i;
        const std::size_t digitsFrom = m_i;
        char32_t code = 0;
        while (m_i < m_size) {
            const unsigned char c = m_b[m_i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') digit = (c | 0x20) - 'a' + 10;
            if (digit < 0) break;
            // Past 0x10FFFF further digits are read but no longer added. The code can reach
            // 0x10FFFFF at most, so it cannot wrap round to a valid character, and IsChar refuses
            // it below.
            if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            ++m_i;
        }
        // The reference as written, up to its ";" when there is one close by.
        std::size_t end = from + 1;
        while (end < m_size && end < from + 24 && m_b[end] > ' ' && m_b[end] < 0x7F && m_b[end] != '<' &&
               m_b[end - 1] != ';')
            ++end;
        const std::string_view written = m_text.substr(from, end - from);
        if (m_i == digitsFrom || AtEnd() || m_b[m_i] != ';')
            Fail(from, Quoted(written) + " is no character reference (\"&#\" digits \";\" or \"&#x\" hex digits \";\")");
        if (!IsChar(code)) Fail(from, "the character reference " + Quoted(written) + " names a character XML cannot carry");
        ++m_i;
        return;
    }
    // Malformed bytes decode to code 0, which starts no name, so they fail here too.
    if (AtEnd() || !IsNameStart(Decode(m_b, m_i, m_size).code) || m_b[m_i] == ':')
        Fail(from, "a \"&\" that starts no reference (write \"&amp;\")");
    const std::string_view name = Name("an entity name");
    if (AtEnd() || m_b[m_i] != ';')
        Fail(from, "the reference " + Quoted("&" + std::string(name)) + " does not end in \";\"");
    ++m_i;
    if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot")
        Fail(from, "the entity " + Quoted("&" + std::string(name) + ";") +
                       " is not declared (only &lt; &gt; &amp; &apos; &quot; are)");
}

void XmlChecker::CData() {
    const std::size_t from = m_i;
    m_i += 9;
    m_where = Where::CData;
    while (!At("]]>")) {
        if (AtEnd()) Fail(from, "a CDATA section that does not end (\"]]>\")");
        SkipText();
        // "<", "&", quotes and a lone "]" stop SkipText but are plain data here, so one character
        // is taken and the end tested again: in "]]]>" the first "]" is data and the rest closes
        // the section.
        if (!At("]]>") && m_i < m_size) Character();
    }
    if (m_tree && m_open.size() > 1) m_tree->CData(m_text.substr(from + 9, m_i - from - 9));
    m_i += 3;
    m_where = Where::Markup;
}

}  // namespace engine
