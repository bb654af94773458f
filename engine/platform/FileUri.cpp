#include <filesystem>
#include <string>

#include "engine/platform/WebRequest.h"

namespace engine {

std::string FileUri(const std::filesystem::path& path) {
    const std::string absolute = std::filesystem::absolute(path).string();
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : absolute) {
        // Unsigned, because a negative char from a UTF-8 name would index kHex out of range.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~' || byte == '/';
        if (plain) {
            uri += c;
            continue;
        }
        // The high four bits give the first digit, the low four the second: a space, 0x20, becomes
        // "%20".
        uri += '%';
        uri += kHex[byte >> 4];
        uri += kHex[byte & 0x0F];
    }
    return uri;
}

}  // namespace engine
