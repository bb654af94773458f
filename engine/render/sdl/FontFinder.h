#pragma once
#include <string>

namespace engine {

// A font file and the face within it (a collection holds several).
struct FontFile {
    std::string path;
    int faceIndex = 0;
    std::string family;
};

// Finds the system's font for the players' texts through fontconfig.
class FontFinder {
public:
    // The font every text is drawn in: WenQuanYi Micro Hei when installed, else the best match
    // for Simplified Chinese that has a glyph for 中 (U+4E2D). Looked up once per process. In the
    // browser, the site's font: its first screen's share until the whole one has come, then that
    // (so the answer may change once while the program runs). Throws std::runtime_error when no
    // font covers Chinese.
    static const FontFile& ChineseFont();

    // Whether the face has a glyph for the code point, by fontconfig's character map.
    static bool Covers(const FontFile& font, char32_t codePoint);
};

}  // namespace engine
