#pragma once
// What the checker's own files share: the classes of bytes and characters, UTF-8 decoding, the
// runs of plain bytes and of name characters read sixteen at a time, and the checker's readers
// of one character, of text and of blanks. Every part of the check calls these in its inner
// loops, so they are defined here, where each caller can have them inlined. Only the files that
// implement XmlChecker include it.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/assets/XmlChecker.h"

namespace engine {
namespace xml_scan {

inline bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

inline bool IsChar(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    if (c < 0xD800) return true;
    if (c < 0xE000) return false;
    if (c < 0xFFFE) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr bool IsNameStart(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

constexpr bool IsNameChar(char32_t c) {
    if (IsNameStart(c)) return true;
    if (c < 0x80) return (c >= '0' && c <= '9') || c == '-' || c == '.';
    return c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

inline constexpr auto kAsciiNameChar = [] {
    std::array<bool, 128> table{};
    for (char32_t c = 0; c < 128; ++c) table[c] = IsNameChar(c);
    return table;
}();

// Plain bytes (see PlainRun), with tab, line feed and carriage return among them or not.
template <bool kBlanksPlain>
inline constexpr auto kPlainAscii = [] {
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

inline Decoded Decode(const unsigned char* b, std::size_t at, std::size_t size) {
    const unsigned char c = b[at];
    if (c < 0x80) return {c, 1, 0};
    std::size_t length = 0;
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
        return {0, 0, 1};
    }
    if (at + length > size) return {0, 0, size - at};
    if (b[at + 1] < low || b[at + 1] > high) return {0, 0, 2};
    for (std::size_t k = 1; k < length; ++k) {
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
    while (i + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        // Signed, so bytes from 0x80 up count as below the blank too.
        __m128i stops = _mm_cmplt_epi8(v, blank);
        if constexpr (kBlanksPlain) {
            const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lineFeed)),
                                                _mm_cmpeq_epi8(v, carriageReturn));
            stops = _mm_andnot_si128(blanks, stops);
        }
        const __m128i markup = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, amp)), _mm_cmpeq_epi8(v, bracket)),
            _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe)));
        const int mask = _mm_movemask_epi8(_mm_or_si128(stops, markup));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) - at;
        i += 16;
    }
#endif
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
    const __m128i lowerA = _mm_set1_epi8('a' - 1), lowerZ = _mm_set1_epi8('z' + 1);
    const __m128i digit0 = _mm_set1_epi8('0' - 1), digit9 = _mm_set1_epi8('9' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    while (i + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i folded = _mm_or_si128(v, caseBit);  // "A".."Z" onto "a".."z"
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, lowerA), _mm_cmplt_epi8(folded, lowerZ));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, digit0), _mm_cmplt_epi8(v, digit9));
        const __m128i colon = _mm_cmpeq_epi8(v, _mm_set1_epi8(':'));
        const __m128i marks =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), colon));
        const unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), marks))) & 0xFFFFu;
        const unsigned within = stops ? (1u << __builtin_ctz(stops)) - 1 : 0xFFFFu;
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
inline std::string_view PrefixOf(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

inline std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace xml_scan

using namespace xml_scan;

inline char32_t XmlChecker::Character() {
    const unsigned char c = m_b[m_i];
    if (c < 0x80) {
        if (c < 0x20 && !IsBlank(c)) FailCharacter(m_i, c, 1, 0);
        ++m_i;
        return c;
    }
    // Most text beyond ASCII is three bytes that need no closer look: Chinese, Japanese, Korean.
    if (c > 0xE0 && c < 0xEF && c != 0xED && m_i + 2 < m_size && Continuation(m_b[m_i + 1]) &&
        Continuation(m_b[m_i + 2])) {
        m_i += 3;
        return static_cast<char32_t>(((c & 0x0F) << 12) | ((m_b[m_i - 2] & 0x3F) << 6) | (m_b[m_i - 1] & 0x3F));
    }
    const Decoded d = Decode(m_b, m_i, m_size);
    if (d.length == 0 || !IsChar(d.code)) FailCharacter(m_i, d.code, d.length, d.bad);
    m_i += d.length;
    return d.code;
}

template <bool kBlanksPlain>
inline void XmlChecker::SkipText() {
    std::size_t i = m_i;
    while (i < m_size) {
        const unsigned char c = m_b[i];
        if (c < 0x80) {
            if (!kPlainAscii<kBlanksPlain>[c]) break;
            i += PlainRun<kBlanksPlain>(m_b, i, m_size);
            continue;
        }
        if (c > 0xE0 && c < 0xEF && c != 0xED && i + 2 < m_size && Continuation(m_b[i + 1]) &&
            Continuation(m_b[i + 2])) {
            i += 3;
            continue;
        }
        m_i = i;
        Character();
        i = m_i;
    }
    m_i = i;
}

inline bool XmlChecker::SkipBlanks() {
    const std::size_t from = m_i;
    while (m_i < m_size && IsBlank(m_b[m_i])) ++m_i;
    return m_i > from;
}

inline bool XmlChecker::Accept(char c) {
    if (AtEnd() || m_text[m_i] != c) return false;
    ++m_i;
    return true;
}

}  // namespace engine
