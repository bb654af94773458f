#pragma once
#include <string>

#include <glm/vec2.hpp>

namespace engine {

// Measures laid-out text for layout (a text's preferred size). The font lives in the drawing
// backend, which installs its own measurer; until then an estimate stands in: a code point is
// fontSize × 0.5 wide when ASCII and fontSize wide otherwise, a line is fontSize × 1.2 ×
// lineSpacing high, and lines wrap at the last space that fits, or mid-word when none does.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;

    // The size, in the units fontSize is in, of `utf8` laid out at `fontSize`. A wrapWidth of 0
    // or less means no wrapping; "\n" always breaks a line. An empty text is one line high.
    virtual glm::vec2 Measure(const std::string& utf8, int fontSize, float wrapWidth, float lineSpacing) = 0;

    // The process-wide measurer: the estimate until one is set.
    static TextMeasurer& Current();
    // Installs `measurer` (not owned; it must outlive its use); null restores the estimate.
    static void SetCurrent(TextMeasurer* measurer);
};

}  // namespace engine
