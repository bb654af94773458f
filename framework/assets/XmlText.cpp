#include "framework/assets/XmlText.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vesk::Basic {

namespace {

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string CodePoint(char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "U+";
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) out += kDigits[(c >> shift) & 15];
    return out;
}

XmlTextFault NotUtf8(std::string_view text, std::size_t at, std::size_t length) {
    return {at, "bytes " + Hex(text.substr(at, length)) + ", which are not UTF-8"};
}

XmlTextFault NotCarried(std::size_t at, char32_t c) { return {at, CodePoint(c) + ", which XML cannot carry"}; }

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// How many bytes from `at` on need no look: printable ASCII, tab, line feed, carriage return.
// Sixteen at a time where the machine can, since markup and Latin text are almost all such.
std::size_t PlainRun(const unsigned char* bytes, std::size_t at, std::size_t size) {
    std::size_t i = at;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (i + 16 <= size) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // Signed, so bytes from 0x80 up count as below the blank too.
        const __m128i below = _mm_cmplt_epi8(v, blank);
        const __m128i allowed =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lineFeed)), _mm_cmpeq_epi8(v, carriageReturn));
        const int mask = _mm_movemask_epi8(_mm_andnot_si128(allowed, below));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask))) - at;
        i += 16;
    }
#endif
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) break;
        ++i;
    }
    return i - at;
}

}  // namespace

std::optional<XmlTextFault> FindXmlTextFault(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        i += PlainRun(bytes, i, size);
        // Then a run of characters that need a look, taken one by one.
        while (i < size) {
            const unsigned char c = bytes[i];
            if (c < 0x80) {
                if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') break;
                return NotCarried(i, c);
            }
            // Most text beyond ASCII is three bytes: Chinese, Japanese, Korean.
            if (i + 2 < size && c > 0xE0 && c < 0xEF && c != 0xED && Continuation(bytes[i + 1]) &&
                Continuation(bytes[i + 2])) {
                i += 3;
                continue;
            }
            // The general case: lengths, and the allowed range of the second byte, which rules out
            // overlong forms, surrogates and code points above U+10FFFF.
            std::size_t length = 0;
            unsigned char low = 0x80, high = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3;
                if (c == 0xE0) low = 0xA0;
                if (c == 0xED) high = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4;
                if (c == 0xF0) low = 0x90;
                if (c == 0xF4) high = 0x8F;
            } else {
                return NotUtf8(text, i, 1);
            }
            if (i + length > size) return NotUtf8(text, i, size - i);
            if (bytes[i + 1] < low || bytes[i + 1] > high) return NotUtf8(text, i, 2);
            for (std::size_t k = 2; k < length; ++k)
                if (!Continuation(bytes[i + k])) return NotUtf8(text, i, k + 1);
            if (length == 3 && c == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE)
                return NotCarried(i, bytes[i + 2] == 0xBE ? 0xFFFE : 0xFFFF);
            i += length;
        }
    }
    return std::nullopt;
}

}  // namespace Vesk::Basic
