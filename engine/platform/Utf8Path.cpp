/*
 * Converts between UTF-8 held in char strings and paths by way of char8_t strings, which
 * std::filesystem defines as UTF-8, whereas plain char means the system's narrow encoding.
 */
#include "engine/platform/Utf8Path.h"

#include <algorithm>

namespace engine {

std::filesystem::path Utf8ToPath(std::string_view utf8) {
    std::u8string text(utf8.size(), u8'\0');
    std::transform(utf8.begin(), utf8.end(), text.begin(), [](char c) { return static_cast<char8_t>(c); });
    return std::filesystem::path(text);
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    std::string out(text.size(), '\0');
    std::transform(text.begin(), text.end(), out.begin(), [](char8_t c) { return static_cast<char>(c); });
    return out;
}

}  // namespace engine
