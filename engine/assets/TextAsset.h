#pragma once
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"

namespace engine {

// A text or raw-bytes file ("Text": .txt, .xml, .json, .bytes, .csv). The content is kept once,
// as text: a story file can be tens of megabytes.
class TextAsset : public Asset {
public:
    explicit TextAsset(std::string bytes);
    explicit TextAsset(const std::vector<unsigned char>& bytes);

    static const AssetKind& Kind();

    // The content as UTF-8, without a leading byte-order mark.
    const std::string& text() const { return m_text; }
    // The file's bytes exactly as stored.
    std::vector<unsigned char> bytes() const;

private:
    std::string m_text;
    bool m_byteOrderMark = false;
};

}  // namespace engine
