#include "engine/assets/TextAsset.h"

namespace engine {

TextAsset::TextAsset(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {
    // Editors on some systems put a byte-order mark in front of UTF-8; it is not part of the text.
    const bool bom = m_bytes.size() >= 3 && m_bytes[0] == 0xef && m_bytes[1] == 0xbb && m_bytes[2] == 0xbf;
    m_text.assign(m_bytes.begin() + (bom ? 3 : 0), m_bytes.end());
}

const AssetKind& TextAsset::Kind() {
    static const AssetKind kind{
        "Text",
        {".txt", ".xml", ".json", ".bytes", ".csv"},
        [](const std::filesystem::path&, std::vector<unsigned char> bytes, const std::string&) {
            return std::make_shared<TextAsset>(std::move(bytes));
        },
    };
    return kind;
}

}  // namespace engine
