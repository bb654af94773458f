#pragma once
#include <cstddef>
#include <unordered_map>

#include "engine/render/TextLayout.h"
#include "engine/render/TextRun.h"

struct _TTF_Font;

namespace engine {

struct FontFile;

// The font opened at one pixel size and style. Advances are asked of the font once per code
// point, since line breaking asks for them on every measure.
class FontFace final : public GlyphMetrics {
public:
    // Reads the font from `data` when given (the file's bytes, which must outlive the face), else
    // from the file. Throws std::runtime_error naming the file when it cannot be opened.
    FontFace(const FontFile& file, const void* data, std::size_t size, int pixelSize, TextRun::Style style);
    ~FontFace() override;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int Advance(char32_t codePoint) override;
    int LineSkip() const override { return m_lineSkip; }
    int LineHeight() const override { return m_lineHeight; }
    bool HasGlyph(char32_t codePoint) const;

    _TTF_Font* handle() const { return m_font; }

private:
    _TTF_Font* m_font = nullptr;
    int m_lineSkip = 0;
    int m_lineHeight = 0;
    std::unordered_map<char32_t, int> m_advances;
};

}  // namespace engine
