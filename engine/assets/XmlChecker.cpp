/*
 * Checks in one forward pass that a text is well-formed XML with declared namespace prefixes and
 * no document type declaration, and passes elements, attributes, text and CDATA on to m_tree when
 * there is one. The cursor m_i runs over the bytes; a routine starts at the construct it checks
 * and leaves the cursor just behind it, or calls Fail, which must not return. Begin comes first
 * and takes everything up to the root's start tag, then each NextChild takes one child of the
 * root; Document runs both to the end. m_open holds the open elements, m_declared and m_namespaces
 * the prefixes in force.
 */
#include "engine/assets/XmlChecker.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// These two belong to the prefixes "xml" and "xmlns" without any declaration; Namespaces refuses
// other uses of them.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Two digits a byte with a blank between: the bytes 0xE2 and 0x28 give "E2 28".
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

std::string CodePoint(char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "U+";
    // At least four digits, and six above 0xFFFF: 7 gives "U+0007" and 0x1F600 gives "U+01F600".
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 15];
    return out;
}

// Bytes after the first in a UTF-8 sequence have the top bits 10.
bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The characters XML 1.0 allows: no control characters below the blank but tab, line feed and
// carriage return, no surrogates (0xD800 to 0xDFFF), and neither 0xFFFE nor 0xFFFF.
bool IsChar(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    if (c < 0xD800) return true;
    if (c < 0xE000) return false;
    if (c < 0xFFFE) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The colon counts as a name start here, as in plain XML names; QualifiedName is what limits where
// it may stand.
constexpr bool IsNameStart(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, "-", "." and the combining marks may continue a name but not start one.
constexpr bool IsNameChar(char32_t c) {
    if (IsNameStart(c)) return true;
    if (c < 0x80) return (c >= '0' && c <= '9') || c == '-' || c == '.';
    return c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Filled at compile time. It has 128 entries, so a caller must know that the byte is below 0x80
// before it looks one up.
constexpr auto kAsciiNameChar = [] {
    std::array<bool, 128> table{};
    for (char32_t c = 0; c < 128; ++c) table[c] = IsNameChar(c);
    return table;
}();

// Plain bytes (see PlainRun), with tab, line feed and carriage return among them or not.
template <bool kBlanksPlain>
constexpr auto kPlainAscii = [] {
    // This table and PlainRun must agree: SkipText enters PlainRun on the word of the table and
    // relies on it to move at least one byte, or its loop would not end.
    std::array<bool, 128> table{};
    for (int c = 0x20; c < 0x80; ++c) table[static_cast<std::size_t>(c)] = true;
    for (const char c : {'<', '&', ']', '"', '\''}) table[static_cast<unsigned char>(c)] = false;
    for (const char c : {'\t', '\n', '\r'}) table[static_cast<unsigned char>(c)] = kBlanksPlain;
    return table;
}();

// One character at `at`: its code point and length, or what is wrong with its bytes.
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;  // 0: not UTF-8
    std::size_t bad = 0;     // when not UTF-8, how many bytes to show
};

// Strict UTF-8: the first byte gives the length and the top bits, each further byte adds six. E4
// BD A0 starts with 4, becomes 0x13D and then 0x4F60. The caller makes sure that `at` is inside
// the text.
Decoded Decode(const unsigned char* b, std::size_t at, std::size_t size) {
    const unsigned char c = b[at];
    if (c < 0x80) return {c, 1, 0};
    std::size_t length = 0;
    // Bounds for the second byte. Some first bytes narrow them to shut out longer spellings of
    // small code points: E0 80 80 would be a three-byte zero, so E0 needs at least A0 next.
    unsigned char low = 0x80, high = 0xBF;
    char32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        // A stray continuation byte, C0 or C1 (which could only start such longer spellings), or a
        // byte above F4.
        return {0, 0, 1};
    }
    // The text ends inside the sequence, so the bytes to show are those that are left.
    if (at + length > size) return {0, 0, size - at};
    if (b[at + 1] < low || b[at + 1] > high) return {0, 0, 2};
    for (std::size_t k = 1; k < length; ++k) {
        // Shows the bytes up to and including the one that broke the sequence.
        if (!Continuation(b[at + k])) return {0, 0, k + 1};
        code = (code << 6) | (b[at + k] & 0x3F);
    }
    return {code, length, 0};
}

// How many bytes from `at` on are plain: printable ASCII other than the ones markup turns on
// ("<", "&", "]", the quotes), and (kBlanksPlain) tab, line feed, carriage return. Sixteen at a
// time where the machine can, since markup and Latin text are almost all such.
template <bool kBlanksPlain = true>
[[gnu::always_inline]] inline std::size_t PlainRun(const unsigned char* b, std::size_t at, std::size_t size) {
    std::size_t i = at;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i bracket = _mm_set1_epi8(']');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    // A load reads sixteen bytes, so it is done only when that many are left; the loop at the end
    // takes the rest.
    while (i + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // Signed, so bytes from 0x80 up count as below the blank too.
        __m128i stops = _mm_cmplt_epi8(v, blank);
        if constexpr (kBlanksPlain) {
            const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lineFeed)),
                                                _mm_cmpeq_epi8(v, carriageReturn));
            // andnot inverts its first operand: the three blanks are taken out of the bytes that
            // stop the run.
            stops = _mm_andnot_si128(blanks, stops);
        }
        const __m128i markup = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, amp)), _mm_cmpeq_epi8(v, bracket)),
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe)));
        const int mask = _mm_movemask_epi8(_mm_or_si128(stops, markup));
        // The mask has a bit for each byte, so its lowest set bit is the first stop. With at 20, i
        // 32 and the mask 8, the stop is byte 35 and the run is 15 long.
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) - at;
        i += 16;
    }
#endif
    // Has to stop at the same bytes as the vector loop, or results would depend on how near the
    // end a run lies.
    while (i < size) {
        const unsigned char c = b[i];
        if (c >= 0x80 || (c < 0x20 && (!kBlanksPlain || !IsBlank(c))) || c == '<' || c == '&' || c == ']' || c == '"' ||
            c == '\'')
            break;
        ++i;
    }
    return i - at;
}

// The colons of a name as it is read: where the first stands, and whether there are more.
struct Colons {
    std::size_t first = std::string_view::npos;  // in bytes from the start of the text
    bool several = false;

    void Add(std::size_t at) {
        several = several || first != std::string_view::npos;
        if (first == std::string_view::npos) first = at;
    }
};

// How many bytes from `at` on are ASCII name characters (letters, digits, "_", "-", ".", ":"),
// noting the colons among them; sixteen at a time where the machine can, since markup is
// mostly names.
[[gnu::always_inline]] inline std::size_t AsciiNameRun(const unsigned char* b, std::size_t at, std::size_t size, Colons& colons) {
    std::size_t i = at;
#if defined(__SSE2__)
    // SSE2 compares only for strictly greater or less, so the bounds lie one outside the ranges.
    // The comparison is signed, which makes bytes from 0x80 up negative and keeps them out of
    // every range.
    const __m128i lowerA = _mm_set1_epi8('a' - 1), lowerZ = _mm_set1_epi8('z' + 1);
    const __m128i digit0 = _mm_set1_epi8('0' - 1), digit9 = _mm_set1_epi8('9' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    while (i + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // The fold brings no other character into the range: "@" lands just below "a" and "[" just
        // above "z".
        const __m128i folded = _mm_or_si128(v, caseBit);  // "A".."Z" onto "a".."z"
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, lowerA), _mm_cmplt_epi8(folded, lowerZ));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, digit0), _mm_cmplt_epi8(v, digit9));
        const __m128i colon = _mm_cmpeq_epi8(v, _mm_set1_epi8(':'));
        const __m128i marks =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), colon));
        // A set bit is a byte that is no name character. The final mask drops the upper sixteen
        // bits, which the inversion has set.
        const unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), marks))) & 0xFFFFu;
        // Colons behind the first stop belong to something else. With the lowest stop at bit 5
        // this is 0x1F, the five bytes before it.
        const unsigned within = stops ? (1u << __builtin_ctz(stops)) - 1 : 0xFFFFu;
        // Each round takes the lowest set bit and then clears it, so colons are added in text
        // order, as Colons::first requires.
        for (unsigned found = static_cast<unsigned>(_mm_movemask_epi8(colon)) & within; found; found &= found - 1)
            colons.Add(i + static_cast<std::size_t>(__builtin_ctz(found)));
        if (stops) return i + static_cast<std::size_t>(__builtin_ctz(stops)) - at;
        i += 16;
    }
#endif
    for (; i < size && b[i] < 0x80 && kAsciiNameChar[b[i]]; ++i)
        if (b[i] == ':') colons.Add(i);
    return i - at;
}

// The namespace prefix of a qualified name, "" when it has none.
std::string_view PrefixOf(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

// A length of 0 means the bytes are not UTF-8 and `bad` says how many to show; otherwise `code` is
// a well-formed character outside IsChar.
void XmlChecker::FailCharacter(std::size_t at, char32_t code, std::size_t length, std::size_t bad) const {
    const std::string what = length == 0 ? "bytes " + Hex(m_text.substr(at, bad)) + ", which are not UTF-8"
                                         : CodePoint(code) + ", which XML cannot carry";
    std::string where;
    switch (m_where) {
        case Where::Markup: break;
        case Where::Declaration: where = "the XML declaration"; break;
        case Where::Comment: where = "a comment"; break;
        case Where::Instruction: where = "a processing instruction"; break;
        // Here and for Text an element must be open, since m_open.back() is read; Content and
        // CData set these states only then.
        case Where::CData: where = "a CDATA section in element <" + std::string(m_open.back().name) + ">"; break;
        case Where::Text: where = "the text of element <" + std::string(m_open.back().name) + ">"; break;
        case Where::Value:
            where = "attribute " + Quoted(m_whereAttribute) + " of element <" + std::string(m_whereElement) + ">";
            break;
    }
    Fail(at, where.empty() ? what : where + " holds " + what);
}

// Takes one character of any kind, markup included, and fails if XML cannot hold it. The cursor
// must not be at the end of the text.
char32_t XmlChecker::Character() {
    const unsigned char c = m_b[m_i];
    if (c < 0x80) {
        if (c < 0x20 && !IsBlank(c)) FailCharacter(m_i, c, 1, 0);
        ++m_i;
        return c;
    }
    // Most text beyond ASCII is three bytes that need no closer look: Chinese, Japanese, Korean.
    if (c > 0xE0 && c < 0xEF && c != 0xED && m_i + 2 < m_size && Continuation(m_b[m_i + 1]) &&
        Continuation(m_b[m_i + 2])) {
        // E0 and ED do not come here because their second byte has narrower bounds, nor EF because
        // 0xFFFE and 0xFFFF start with it. After the step the last two bytes lie at m_i - 2 and
        // m_i - 1.
        m_i += 3;
        return static_cast<char32_t>(((c & 0x0F) << 12) | ((m_b[m_i - 2] & 0x3F) << 6) | (m_b[m_i - 1] & 0x3F));
    }
    const Decoded d = Decode(m_b, m_i, m_size);
    if (d.length == 0 || !IsChar(d.code)) FailCharacter(m_i, d.code, d.length, d.bad);
    m_i += d.length;
    return d.code;
}

// Moves over text until a byte the caller has to judge: "<", "&", "]", a quote, a control
// character, and without kBlanksPlain a tab or line end. It may stop at once, so callers must take
// a byte themselves before they call again.
template <bool kBlanksPlain>
void XmlChecker::SkipText() {
    std::size_t i = m_i;
    while (i < m_size) {
        const unsigned char c = m_b[i];
        if (c < 0x80) {
            if (!kPlainAscii<kBlanksPlain>[c]) break;
            i += PlainRun<kBlanksPlain>(m_b, i, m_size);
            continue;
        }
        // The same shortcut as in Character, without working out the code point, which nobody
        // needs here.
        if (c > 0xE0 && c < 0xEF && c != 0xED && i + 2 < m_size && Continuation(m_b[i + 1]) &&
            Continuation(m_b[i + 2])) {
            i += 3;
            continue;
        }
        // Character works and reports at m_i, so the local index is written back before the call
        // and read again after it.
        m_i = i;
        Character();
        i = m_i;
    }
    m_i = i;
}

// Checks the rest of the text for characters alone. Where PlainRun stops, Character takes one, so
// even a "<" moves the loop on.
void XmlChecker::Characters() {
    while (m_i < m_size) {
        m_i += PlainRun(m_b, m_i, m_size);
        if (m_i < m_size) Character();
    }
}

// Whether there was a blank at all matters to callers where the grammar demands one, such as
// before an attribute.
bool XmlChecker::SkipBlanks() {
    const std::size_t from = m_i;
    while (m_i < m_size && IsBlank(m_b[m_i])) ++m_i;
    return m_i > from;
}

bool XmlChecker::Accept(char c) {
    if (AtEnd() || m_text[m_i] != c) return false;
    ++m_i;
    return true;
}

void XmlChecker::FailExpected(char c, const std::string& after) const {
    Fail(m_i, std::string("expected \"") + c + "\" " + after + (AtEnd() ? ", found the end of the text" : ""));
}

std::string_view XmlChecker::Name(const char* what) {
    // For names whose colon is of no interest to the caller.
    std::size_t colon = 0;
    return Name(what, colon);
}

// Sets `colon` to its place within the name, to npos when there is none, and to 0 when the name
// starts with one or has several: "ui:Panel" gives 2, "a:b:c" gives 0.
std::string_view XmlChecker::Name(const char* what, std::size_t& colon) {
    const std::size_t from = m_i;
    if (AtEnd()) Fail(m_i, std::string("expected ") + what + ", found the end of the text");
    const Decoded first = m_b[m_i] < 0x80 ? Decoded{m_b[m_i], 1, 0} : Decode(m_b, m_i, m_size);
    if (first.length == 0 || !IsNameStart(first.code))
        Fail(m_i, std::string("expected ") + what + ", which starts with a letter, \"_\" or \":\"");
    // A local index: names are the commonest thing in markup, and the loop stays in registers.
    std::size_t i = m_i + first.length;
    Colons found;
    if (first.code == ':') found.Add(from);
    while (i < m_size) {
        if (m_b[i] < 0x80) {
            i += AsciiNameRun(m_b, i, m_size, found);
            // Stopped at an ASCII character, it is one no name holds.
            if (i >= m_size || m_b[i] < 0x80) break;
            continue;
        }
        const Decoded d = Decode(m_b, i, m_size);
        // What is no name character, broken UTF-8 included, merely ends the name; whoever reads on
        // from there reports it.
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
        // The list is filled from the front with the newest first, so the first empty place ends
        // it.
        for (const std::uint32_t guess : m_names[m_lastName].next) {
            if (guess == kNoName) break;
            const KnownName& known = m_names[guess];
            const std::size_t end = from + known.name.size();
            // The byte behind must be ASCII and no name character. Otherwise a known "Text" would
            // match the start of "TextBox". At the end of the text or before a byte from 0x80 up,
            // the name is read in full instead.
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
    // 0 stands for a leading colon or several, and the second test finds a colon at the end: ":x",
    // "a:b:c" and "x:" all fail. Whatever passes has a local name that is not empty, which
    // LocalNamesMayRepeat needs.
    if (colon != std::string_view::npos && (colon == 0 || colon + 1 == name.size()))
        Fail(from, "the name " + Quoted(name) + " is no prefix and local name (one \":\" between two names)");
    LearnName(name, colon);
    return name;
}

// Enters the name in the table unless it is there, and notes it as a follower of the name before
// it, so that QualifiedName can guess it next time.
void XmlChecker::LearnName(std::string_view name, std::size_t colon) {
    // FNV-1a, into a table of slots kept at most half full.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    std::uint32_t index = kNoName;
    // Steps to the next slot on a collision and wraps around by the mask, which takes a power of
    // two as the slot count. As half the slots stay empty, the search ends.
    for (std::size_t slot = hash & (kNameSlots - 1);; slot = (slot + 1) & (kNameSlots - 1)) {
        const std::uint32_t at = m_nameSlots[slot];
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
        // Different names can share a slot, so the text decides.
        if (SameXmlName(m_names[at].name, name)) {
            index = at;
            break;
        }
    }
    if (m_lastName != kNoName && index != kNoName) {
        // A few names may follow one (the members of each kind of node after their common
        // ones); the newest takes the place of the oldest.
        auto& next = m_names[m_lastName].next;
        // Shifts the list back by one, dropping the last: A, B, C become A, A, B, and the new name
        // then takes the front. The ranges overlap, hence the backward copy.
        std::copy_backward(next.begin(), next.end() - 1, next.end());
        next[0] = index;
    }
    // With a full table this is kNoName for an unknown name, and the next name is read without a
    // guess.
    m_lastName = index;
}

void XmlChecker::Begin() {
    m_nameSlots.fill(kNoName);
    // A byte-order mark is allowed only here, at the very start, and is stepped over.
    if (m_text.starts_with("\xEF\xBB\xBF")) m_i = 3;
    // The sixth character decides, since a processing instruction target such as "xml-stylesheet"
    // starts with the same five.
    if (At("<?xml") && m_i + 5 < m_size && (IsBlank(m_b[m_i + 5]) || m_b[m_i + 5] == '?')) XmlDeclaration();
    Misc(false);
    if (AtEnd()) Fail(m_i, "there is no root element");
    // True when the root closes itself in its start tag. There are no children then, and what
    // follows it is checked at once; otherwise NextChild does that after the last child.
    m_rootClosed = StartTag();
    if (m_rootClosed) Misc(true);
}

// True each time a child of the root has been read completely. The first false means the root has
// closed and the text behind it has been checked too; later calls give false without doing
// anything.
bool XmlChecker::NextChild() {
    if (m_rootClosed) return false;
    if (Content()) return true;
    m_rootClosed = true;
    Misc(true);
    return false;
}

void XmlChecker::Document() {
    Begin();
    while (NextChild()) {
    }
}

void XmlChecker::XmlDeclaration() {
    m_i += 5;
    m_where = Where::Declaration;
    // Reads a blank, the name, "=" and a quoted value. An absent optional one puts the cursor
    // back, blank included, so callers tell absent from empty by whether the cursor moved. Since
    // the calls come in the order version, encoding, standalone, another order fails at the
    // closing mark.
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
        // The length is taken before the cursor steps over the closing quote.
        return m_text.substr(from, m_i++ - from);
    };
    const std::size_t versionAt = m_i;
    const std::string_view version = pseudoAttribute("version", true);
    // "1." and at least one digit, digits only: "1.0" and "1.1" pass, "1." and "2.0" do not.
    if (version.size() < 3 || !version.starts_with("1.") ||
        version.substr(2).find_first_not_of("0123456789") != std::string_view::npos)
        Fail(versionAt, "the XML declaration names version " + Quoted(version) + ", not 1.x");
    const std::size_t encodingAt = m_i;
    const std::string_view encoding = pseudoAttribute("encoding", false);
    if (encodingAt != m_i) {
        // An encoding name starts with a letter, then takes letters, digits, ".", "_" and "-".
        // Setting the bit 0x20 folds capitals onto small letters. The name is checked for its form
        // only, not for being UTF-8.
        const bool letter = !encoding.empty() && ((encoding[0] | 0x20) >= 'a' && (encoding[0] | 0x20) <= 'z');
        bool name = letter;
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
            // Before the root this is its start tag, so the cursor stays on the "<" where StartTag
            // expects it.
            if (!afterRoot) return;
            // Steps over the "<" only to read the name for the message, which still points at the
            // "<".
            ++m_i;
            const std::size_t name = m_i;
            Fail(name - 1, "a second root element <" + std::string(Name("an element name")) + ">");
        } else {
            Fail(m_i, afterRoot ? "text after the root element" : "text before the root element");
        }
    }
}

void XmlChecker::Comment() {
    // Kept so that an unfinished comment is reported where it opens, not at the end of the text.
    const std::size_t from = m_i;
    m_i += 4;
    m_where = Where::Comment;
    while (true) {
        if (AtEnd()) Fail(from, "a comment that does not end (\"-->\")");
        // Two hyphens may stand only in the closing mark, so a comment that ends in three hyphens
        // fails as well.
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
    // The target "xml" is reserved in any mix of cases. In small letters it is most likely a
    // misplaced declaration, which gets its own message.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
        Fail(from, target == "xml" ? "an XML declaration that is not at the start of the text"
                                   : "the processing instruction target " + Quoted(target) + " is reserved");
    if (target.find(':') != std::string_view::npos)
        Fail(from, "the processing instruction target " + Quoted(target) + " holds a \":\"");
    m_where = Where::Instruction;
    // A target may be followed by the end at once; any content needs a blank first.
    if (!At("?>") && !SkipBlanks()) Fail(m_i, "expected a blank after the processing instruction's target");
    while (!At("?>")) {
        if (AtEnd()) Fail(from, "a processing instruction that does not end (\"?>\")");
        Character();
    }
    m_i += 2;
    m_where = Where::Markup;
}

void XmlChecker::CData() {
    const std::size_t from = m_i;
    // The length of the opening mark, which the caller has matched already.
    m_i += 9;
    m_where = Where::CData;
    while (!At("]]>")) {
        if (AtEnd()) Fail(from, "a CDATA section that does not end (\"]]>\")");
        SkipText();
        // SkipText also stops at brackets, quotes, "<" and "&", which are ordinary characters in
        // here, so one is taken and the loop goes on.
        if (!At("]]>") && m_i < m_size) Character();
    }
    // Reported before the cursor passes the closing mark, so the slice is the content alone. With
    // only the root open the section is checked but not reported, like text there.
    if (m_tree && m_open.size() > 1) m_tree->CData(m_text.substr(from + 9, m_i - from - 9));
    m_i += 3;
    m_where = Where::Markup;
}

// Checks one reference from its "&" to its ";" and leaves the cursor behind it. It gives back no
// character; callers only note that there was a reference.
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
            // The number stops growing once it is above 0x10FFFF, so endless digits cannot
            // overflow it, and it stays too large for IsChar. For "&#x41;" it goes from 4 to 4 *
            // 16 + 1 = 65.
            if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            ++m_i;
        }
        // The reference as written, up to its ";" when there is one close by.
        std::size_t end = from + 1;
        // At most 24 bytes go into the message, however long the faulty reference runs.
        while (end < m_size && end < from + 24 && m_b[end] > ' ' && m_b[end] < 0x7F && m_b[end] != '<' &&
               m_b[end - 1] != ';')
            ++end;
        const std::string_view written = m_text.substr(from, end - from);
        // The first test catches a reference without digits, such as "&#;".
        if (m_i == digitsFrom || AtEnd() || m_b[m_i] != ';')
            Fail(from, Quoted(written) + " is no character reference (\"&#\" digits \";\" or \"&#x\" hex digits \";\")");
        if (!IsChar(code)) Fail(from, "the character reference " + Quoted(written) + " names a character XML cannot carry");
        ++m_i;
        return;
    }
    // Broken UTF-8 decodes to the code 0, which starts no name, so it is reported here as well.
    // The colon is ruled out by itself because IsNameStart allows it.
    if (AtEnd() || !IsNameStart(Decode(m_b, m_i, m_size).code) || m_b[m_i] == ':')
        Fail(from, "a \"&\" that starts no reference (write \"&amp;\")");
    const std::string_view name = Name("an entity name");
    if (AtEnd() || m_b[m_i] != ';')
        Fail(from, "the reference " + Quoted("&" + std::string(name)) + " does not end in \";\"");
    ++m_i;
    // Only a document type declaration could name further entities, and Misc refuses those, so the
    // five built-in ones are all there are.
    if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot")
        Fail(from, "the entity " + Quoted("&" + std::string(name) + ";") +
                       " is not declared (only &lt; &gt; &amp; &apos; &quot; are)");
}

// Reads on until a child of the root has closed, which gives true, or the root itself has, which
// gives false. Deeper elements are handled in the same loop with m_open as the stack, so nesting
// takes no call depth.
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
            // SkipText stops at these for the sake of values and CDATA, but in text they are
            // ordinary. Anything else that stops it is a control character, which Character
            // refuses.
            if (c == ']' || c == '"' || c == '\'') ++m_i;
            else Character();
        }
        // A "<" as the last byte gives 0 here and goes to StartTag, which fails for want of a
        // name.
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
        // Set by Close, whether an end tag or a self-closing start tag led to it. It is cleared
        // for the next call.
        if (m_childClosed) {
            m_childClosed = false;
            m_where = Where::Markup;
            return true;
        }
    }
    m_where = Where::Markup;
    return false;
}

// Reads a whole start tag and gives true when it closed itself, so that the element is no longer
// open on return.
bool XmlChecker::StartTag() {
    const std::size_t from = m_i;
    ++m_i;  // "<"
    m_where = Where::Markup;
    std::size_t colon = 0;
    const std::string_view name = QualifiedName("an element name", colon);
    // Worked out now, because `colon` is used again for every attribute.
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
        // Attributes need a blank between them, so a="1"b="2" fails at the b.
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
        // A prefix length of 0 means no prefix, which is unambiguous because QualifiedName lets no
        // name start with a colon.
        m_attributes.push_back(
            {attribute, value, attributeAt, colon == std::string_view::npos ? 0 : colon, m_valueReplaced});
        m_spaced = m_spaced || colon != std::string_view::npos || attribute == "xmlns";
    }
    // The count of declarations is noted before Namespaces adds this element's own, so Close knows
    // which to take back.
    m_open.push_back({name, m_declared.size()});
    // Names without prefixes and no declarations have nothing to resolve.
    if (m_spaced || prefixed) Namespaces(name, from);
    // Comes after Namespaces, since comparing attributes by namespace needs this tag's prefixes
    // bound.
    CheckUnique(name);
    // The tree hears of the element only after every check of its tag has passed.
    if (m_tree) {
        m_tree->Open(name);
        for (const Attribute& a : m_attributes) m_tree->Attribute(a.name, a.value, a.replaced);
    }
    if (!empty) return false;
    Close();
    return true;
}

// Gives the value as written, between its quotes. m_valueReplaced tells whether it holds
// references or blanks other than the space, so that its real content differs from this slice.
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
            // The quote that ends the value was dealt with above, so a quote here is the other
            // kind and belongs to the value.
            ++m_i;
        } else {
            Character();
        }
    }
    return m_text.substr(from, m_i++ - from);
}

void XmlChecker::EndTag() {
    const std::size_t from = m_i;
    m_i += 2;
    // The open element's name, byte for byte, then a blank or ">", is that name: a name needs
    // no second look.
    const std::string_view open = m_open.back().name;
    // The byte behind is needed too: with "Cat" open, an end tag for "Cats" starts with the same
    // letters and must be read in full.
    const bool same = m_i + open.size() < m_size && SameXmlName(m_text.substr(m_i, open.size()), open) &&
                      (m_b[m_i + open.size()] == '>' || IsBlank(m_b[m_i + open.size()]));
    const std::string_view name = same ? m_text.substr((m_i += open.size()) - open.size(), open.size()) : Name("an element name");
    SkipBlanks();
    if (!Accept('>')) FailExpected('>', "to end the end tag </" + std::string(name) + ">");
    // A matching name followed by something other than a blank or ">" has failed just above, so
    // here the names do differ.
    if (!same)
        Fail(from, "the end tag </" + std::string(name) + "> does not close the open element <" + std::string(open) + ">");
    Close();
}

void XmlChecker::Close() {
    // Two open elements are the root and one child of it. This has to be asked before the pop
    // below.
    m_childClosed = m_open.size() == 2;
    if (m_tree) m_tree->Close();
    // Takes back this element's declarations, newest first. Each prefix keeps a stack of
    // namespaces, so an outer binding that was shadowed holds again.
    while (m_declared.size() > m_open.back().declared) {
        m_namespaces[m_declared.back()].pop_back();
        m_declared.pop_back();
    }
    m_open.pop_back();
}

// Gives the innermost binding, or an empty view when there is none. That is unambiguous because
// Namespaces refuses to bind a prefix to an empty namespace.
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
            // The default namespace is not recorded: it never applies to attributes, and an
            // element without a prefix needs no declaration.
            continue;
        }
        if (!a.name.starts_with("xmlns:")) continue;
        const std::string_view declared = a.Local();
        if (declared == "xmlns") Fail(a.at, "the prefix \"xmlns\" cannot be declared");
        if (a.value.empty()) Fail(a.at, "the prefix " + Quoted(declared) + " is declared with an empty namespace");
        // Fails when just one of the two holds: "xml" bound to something else, or another prefix
        // bound to its namespace. Declaring "xml" as what it already is passes.
        if ((declared == "xml") != (a.value == kXmlNamespace))
            Fail(a.at, "the prefix \"xml\" and the namespace " + Quoted(kXmlNamespace) + " belong to each other only");
        if (a.value == kXmlnsNamespace) Fail(a.at, "no prefix may be bound to " + Quoted(kXmlnsNamespace));
        // The two stacks grow together; Close relies on one entry in m_declared for each binding
        // pushed here.
        m_namespaces[declared].push_back(a.value);
        m_declared.push_back(declared);
    }
    const std::string_view prefix = PrefixOf(element);
    if (prefix == "xmlns") Fail(elementAt, "the element <" + std::string(element) + "> has the prefix \"xmlns\"");
    if (!prefix.empty() && Resolve(prefix).empty())
        Fail(elementAt, "the namespace prefix " + Quoted(prefix) + " of element <" + std::string(element) +
                            "> is not declared");
    // A second pass, because a prefix may be used earlier in the tag than the attribute that
    // declares it.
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
        // Not empty, as QualifiedName has made sure, so the first and last letter exist.
        const std::string_view local = a.Local();
        const auto letter = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(local[k])); };
        // For "x", which is 120, this is 29 + 840 + 360 + 120 = 1349, and 1349 & 255 is 69: bit 5
        // of the second word.
        const unsigned bit =
            (static_cast<unsigned>(local.size()) * 29u + letter(0) * 7u + letter(local.size() - 1) * 3u +
             letter(local.size() / 2)) & 255u;
        // Different names can meet on one bit, so true only asks for the full comparison, while
        // false is certain.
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
    // Ends the check for most tags. Larger counts skip the filter, as 256 bits would soon collide.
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
                // Attributes without a prefix are in no namespace, so only two prefixed ones can
                // be the same under different names.
                if (m_spaced && a.prefix && b.prefix && space(a) == space(b)) oneAttribute(a, b);
            }
        }
        return;
    }
    std::vector<Key>& keys = m_keys;
    keys.clear();
    for (std::size_t k = 0; k < count; ++k) keys.push_back({space(m_attributes[k]), m_attributes[k].Local(), k});
    // Equal namespace and local name end up side by side, and among equals the index keeps the
    // order of the tag.
    std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
        if (x.space != y.space) return x.space < y.space;
        if (x.local != y.local) return x.local < y.local;
        return x.index < y.index;
    });
    const Key* first = nullptr;
    for (std::size_t k = 1; k < keys.size(); ++k) {
        const bool same = keys[k - 1].space == keys[k].space && keys[k - 1].local == keys[k].local;
        // Of all neighbours that are equal, keeps the pair whose second attribute stands earliest
        // in the tag, so the fault reported is the one the pairwise loops would find. If 20
        // repeats 3 and 18 repeats 5, the pair 5 and 18 wins.
        if (same && (!first || keys[k].index < first[1].index)) first = &keys[k - 1];
    }
    if (!first) return;
    const Attribute& a = m_attributes[first[0].index];
    const Attribute& b = m_attributes[first[1].index];
    // The same name is a plain repeat; otherwise two prefixes stand for one namespace, and the
    // message has to name both attributes.
    if (a.name == b.name) twice(b);
    oneAttribute(a, b);
}


}  // namespace engine
