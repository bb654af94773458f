#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// A text as a message quotes it: in double quotes, cut after at most `maxBytes` bytes (never
// inside a UTF-8 character) with "..." after the closing quote, so that a long text neither
// buries the message nor makes it as large as itself.
inline std::string Excerpt(std::string_view text, std::size_t maxBytes = 40) {
    std::size_t cut = text.size();
    if (cut > maxBytes) {
        cut = maxBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string out;
    out.reserve(cut + 5);
    out += '"';
    out.append(text.data(), cut);
    out += '"';
    if (cut < text.size()) out += "...";
    return out;
}

}  // namespace engine
