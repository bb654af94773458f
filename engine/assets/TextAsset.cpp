#include "engine/assets/TextAsset.h"

#include <string_view>

namespace engine {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TextAsset::TextAsset(std::string bytes) : m_text(std::move(bytes)) {
    // Editors on some systems put a byte-order mark in front of UTF-8; it is not part of the text.
    m_byteOrderMark = m_text.starts_with(kByteOrderMark);
    if (m_byteOrderMark) m_text.erase(0, kByteOrderMark.size());
}

TextAsset::TextAsset(const std::vector<unsigned char>& bytes)
    : TextAsset(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}

std::vector<unsigned char> TextAsset::bytes() const {
    const std::string stored = m_byteOrderMark ? std::string(kByteOrderMark) + m_text : m_text;
    return {stored.begin(), stored.end()};
}

const AssetKind& TextAsset::Kind() {
    static const AssetKind kind{
        "Text",
        {".txt", ".xml", ".json", ".bytes", ".csv"},
        [](const std::filesystem::path&, std::vector<unsigned char> bytes, const std::string&) {
            // The file's bytes go as soon as the text holds them.
            return std::make_shared<TextAsset>(std::move(bytes));
        },
    };
    return kind;
}

}  // namespace engine
