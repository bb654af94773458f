/*
 * Checks what surrounds the root element of an XML text and steps through the root's children. All
 * reading shares the position m_i, and m_where says which construct is being read, so that a
 * character fault can name its place. Begin has to come first; NextChild is then called until it
 * gives false, which is what Document does. Characters works without Begin, since it reads no
 * names. A fault is thrown from the Fail functions, which do not return, so code after them can
 * rely on the condition they tested.
 */
#include "engine/assets/XmlChecker.h"

#include <string>

#include "engine/assets/XmlCheckerScan.h"

namespace engine {
namespace {

// Two digits a byte with blanks between, so the bytes C3 and 28 read "C3 28".
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Writes four hex digits, or six above FFFF: code 1 gives U+0001, and 1FFFF gives U+01FFFF because
// the first shift is then 20.
std::string CodePoint(char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "U+";
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 15];
    return out;
}

}  // namespace

void XmlChecker::Begin() {
    m_nameSlots.fill(kNoName);
    if (m_text.starts_with("\xEF\xBB\xBF")) m_i = 3;
    // The character after the first five has to be a blank or a question mark; otherwise a target
    // that merely begins with xml, such as xml-stylesheet, would be taken for the declaration
    // instead of going to Misc as an ordinary processing instruction.
    if (At("<?xml") && m_i + 5 < m_size && (IsBlank(m_b[m_i + 5]) || m_b[m_i + 5] == '?')) XmlDeclaration();
    Misc(false);
    if (AtEnd()) Fail(m_i, "there is no root element");
    // Misc has stopped on the root's "<", where StartTag begins. A root that closes itself has no
    // content, so what follows it is checked at once and NextChild gives false from the first
    // call.
    m_rootClosed = StartTag();
    if (m_rootClosed) Misc(true);
}

bool XmlChecker::NextChild() {
    if (m_rootClosed) return false;
    if (Content()) return true;
    // Set before the trailing check so that further calls return false without reading content
    // again.
    m_rootClosed = true;
    Misc(true);
    return false;
}

void XmlChecker::Document() {
    Begin();
    while (NextChild()) {
    }
}

void XmlChecker::Characters() {
    while (m_i < m_size) {
        // PlainRun passes over what needs no closer look; the character it stops at is checked
        // singly, which either moves on or throws.
        m_i += PlainRun(m_b, m_i, m_size);
        if (m_i < m_size) Character();
    }
}

void XmlChecker::FailCharacter(std::size_t at, char32_t code, std::size_t length, std::size_t bad) const {
    const std::string what = length == 0 ? "bytes " + Hex(m_text.substr(at, bad)) + ", which are not UTF-8"
                                         : CodePoint(code) + ", which XML cannot carry";
    std::string where;
    // The text and CDATA cases read the innermost open element, so m_where may hold them only
    // while m_open is not empty.
    switch (m_where) {
        case Where::Markup: break;
        case Where::Declaration: where = "the XML declaration"; break;
        case Where::Comment: where = "a comment"; break;
        case Where::Instruction: where = "a processing instruction"; break;
        case Where::CData: where = "a CDATA section in element <" + std::string(m_open.back().name) + ">"; break;
        case Where::Text: where = "the text of element <" + std::string(m_open.back().name) + ">"; break;
        case Where::Value:
            where = "attribute " + Quoted(m_whereAttribute) + " of element <" + std::string(m_whereElement) + ">";
            break;
    }
    Fail(at, where.empty() ? what : where + " holds " + what);
}

void XmlChecker::FailExpected(char c, const std::string& after) const {
    Fail(m_i, std::string("expected \"") + c + "\" " + after + (AtEnd() ? ", found the end of the text" : ""));
}

void XmlChecker::XmlDeclaration() {
    m_i += 5;
    m_where = Where::Declaration;
    // Reads one name="value" pair after at least one blank. When an optional one is absent, m_i
    // goes back to where it was, so callers compare positions to tell an absent pair from an empty
    // value, both of which return an empty view.
    auto pseudoAttribute = [&](std::string_view name, bool required) -> std::string_view {
        const std::size_t before = m_i;
        const bool blank = SkipBlanks();
        if (!blank || m_text.compare(m_i, name.size(), name) != 0) {
            if (required) Fail(m_i, "the XML declaration starts with " + Quoted(std::string(name) + "=\"1.0\""));
            m_i = before;
            return {};
        }
        m_i += name.size();
        SkipBlanks();
        if (!Accept('=')) FailExpected('=', "after " + std::string(name) + " in the XML declaration");
        SkipBlanks();
        if (AtEnd() || (m_b[m_i] != '"' && m_b[m_i] != '\''))
            Fail(m_i, "the value of " + std::string(name) + " in the XML declaration is not in quotes");
        const char quote = static_cast<char>(m_b[m_i++]);
        const std::size_t from = m_i;
        while (m_i < m_size && m_b[m_i] != quote) Character();
        if (AtEnd()) Fail(from, "the XML declaration does not end");
        // The length is taken before m_i steps past the closing quote, so the quote is not part of
        // the value.
        return m_text.substr(from, m_i++ - from);
    };
    const std::size_t versionAt = m_i;
    const std::string_view version = pseudoAttribute("version", true);
    // At least one digit must follow "1.", so "1.0" and "1.1" pass while "1." and "2.0" fail.
    if (version.size() < 3 || !version.starts_with("1.") ||
        version.substr(2).find_first_not_of("0123456789") != std::string_view::npos)
        Fail(versionAt, "the XML declaration names version " + Quoted(version) + ", not 1.x");
    const std::size_t encodingAt = m_i;
    const std::string_view encoding = pseudoAttribute("encoding", false);
    if (encodingAt != m_i) {
        // Setting bit 0x20 folds capitals to small letters, so one range test serves both: the U
        // of "UTF-8" is tested as u.
        const bool letter = !encoding.empty() && ((encoding[0] | 0x20) >= 'a' && (encoding[0] | 0x20) <= 'z');
        bool name = letter;
        // An empty name is not cut at 1, since substr past the end of a view throws
        // std::out_of_range.
        for (const char c : encoding.substr(letter ? 1 : 0))
            name = name && (((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                            c == '_' || c == '-');
        if (!name) Fail(encodingAt, "the XML declaration names the encoding " + Quoted(encoding) + ", which is no encoding name");
    }
    const std::size_t standaloneAt = m_i;
    const std::string_view standalone = pseudoAttribute("standalone", false);
    if (standaloneAt != m_i && standalone != "yes" && standalone != "no")
        Fail(standaloneAt, "standalone in the XML declaration is " + Quoted(standalone) + ", not yes or no");
    SkipBlanks();
    if (!At("?>")) Fail(m_i, "the XML declaration does not end in \"?>\" after its version, encoding and standalone");
    m_i += 2;
    // Put back so that a later character fault is not blamed on the declaration.
    m_where = Where::Markup;
}

// Blanks, comments and processing instructions, before the root element or after it.
void XmlChecker::Misc(bool afterRoot) {
    while (true) {
        SkipBlanks();
        if (AtEnd()) return;
        if (At("<!--")) {
            Comment();
        } else if (At("<?")) {
            ProcessingInstruction();
        } else if (At("<!DOCTYPE")) {
            if (afterRoot) Fail(m_i, "a document type declaration after the root element");
            Fail(m_i, "a document type declaration (<!DOCTYPE>), which these documents do not take");
        } else if (At("</")) {
            Fail(m_i, "an end tag with no element open");
        } else if (m_b[m_i] == '<' && !At("<!")) {
            // Returns with m_i still on the "<", because StartTag reads from there.
            if (!afterRoot) return;
            ++m_i;
            // Name moves m_i on, so the position is kept for the fault to point at the "<" just
            // before it.
            const std::size_t name = m_i;
            Fail(name - 1, "a second root element <" + std::string(Name("an element name")) + ">");
        } else {
            Fail(m_i, afterRoot ? "text after the root element" : "text before the root element");
        }
    }
}

void XmlChecker::Comment() {
    const std::size_t from = m_i;
    m_i += 4;
    m_where = Where::Comment;
    while (true) {
        if (AtEnd()) Fail(from, "a comment that does not end (\"-->\")");
        // Two dashes may stand only as part of the ending, so a comment closed with three dashes
        // fails at the first of them.
        if (At("--")) {
            if (At("-->")) break;
            Fail(m_i, "\"--\" inside a comment");
        }
        Character();
    }
    m_i += 3;
    m_where = Where::Markup;
}

void XmlChecker::ProcessingInstruction() {
    const std::size_t from = m_i;
    m_i += 2;
    const std::string_view target = Name("a processing instruction's target");
    // The name xml is refused in any mix of capitals; the spelling in small letters gets its own
    // message, as Begin has already consumed a declaration at the start.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
        Fail(from, target == "xml" ? "an XML declaration that is not at the start of the text"
                                   : "the processing instruction target " + Quoted(target) + " is reserved");
    if (target.find(':') != std::string_view::npos)
        Fail(from, "the processing instruction target " + Quoted(target) + " holds a \":\"");
    m_where = Where::Instruction;
    // A target may be followed directly by the ending, but any data after it has to be set off by
    // a blank.
    if (!At("?>") && !SkipBlanks()) Fail(m_i, "expected a blank after the processing instruction's target");
    while (!At("?>")) {
        if (AtEnd()) Fail(from, "a processing instruction that does not end (\"?>\")");
        Character();
    }
    m_i += 2;
    m_where = Where::Markup;
}

}  // namespace engine
