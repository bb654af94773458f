#pragma once
#include "engine/ui/TextMeasurer.h"

namespace engine {

class FontLibrary;

// Measures with the real font and the very layout the drawing uses (TextLayout, regular face,
// at the measured size), so a text sized from its measure shows the lines it was measured with.
class FontTextMeasurer final : public TextMeasurer {
public:
    explicit FontTextMeasurer(FontLibrary& fonts) : m_fonts(fonts) {}

    glm::vec2 Measure(const std::string& utf8, int fontSize, float wrapWidth, float lineSpacing) override;

private:
    FontLibrary& m_fonts;
};

}  // namespace engine
