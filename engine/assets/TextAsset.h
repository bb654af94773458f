#pragma once
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"

namespace engine {

// A text or raw-bytes file ("Text": .txt, .xml, .json, .bytes, .csv).
class TextAsset : public Asset {
public:
    explicit TextAsset(std::vector<unsigned char> bytes);

    static const AssetKind& Kind();

    // The content as UTF-8, without a leading byte-order mark.
    const std::string& text() const { return m_text; }
    // The file's bytes exactly as stored.
    const std::vector<unsigned char>& bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
    std::string m_text;
};

}  // namespace engine
