#pragma once
#include <unordered_map>

#include "engine/render/TextLayout.h"
#include "engine/view/TextRun.h"

struct _TTF_Font;

namespace engine {

class FontLibrary;

// The library's font at one pixel size and style. Advances are asked of the font once per code
// point, since line breaking asks for them on every measure.
class FontFace final : public GlyphMetrics {
public:
    // Throws std::runtime_error naming the file when the font cannot be opened.
    FontFace(FontLibrary& library, int pixelSize, TextRun::Style style);
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int Advance(char32_t codePoint) override;
    int LineSkip() const override { return m_lineSkip; }
    int LineHeight() const override { return m_lineHeight; }
    bool HasGlyph(char32_t codePoint) const;
    // The advances are asked of the font again (its library has taken up another file).
    void ForgetAdvances() { m_advances.clear(); }

    // The library's font set to this face, until another face of the library is used.
    _TTF_Font* handle() const;

private:
    FontLibrary& m_library;
    int m_pixelSize = 0;
    TextRun::Style m_style = TextRun::Style::Normal;
    int m_lineSkip = 0;
    int m_lineHeight = 0;
    std::unordered_map<char32_t, int> m_advances;
};

}  // namespace engine
