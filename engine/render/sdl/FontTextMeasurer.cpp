#include "engine/render/sdl/FontTextMeasurer.h"

#include "engine/render/TextLayout.h"
#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/FontLibrary.h"

namespace engine {

glm::vec2 FontTextMeasurer::Measure(const std::string& utf8, int fontSize, float wrapWidth, float lineSpacing) {
    TextRun run;
    run.text = utf8;
    run.fontSize = fontSize;
    run.wrapWidth = wrapWidth;
    run.lineSpacing = lineSpacing;
    FontFace& face = m_fonts.Face(fontSize, TextRun::Style::Normal);
    const TextLayout layout = TextLayout::Of(run, face);
    // An empty text still takes one line, so an empty label keeps its place.
    if (layout.lines.empty()) return {0.0f, static_cast<float>(face.LineHeight())};
    return {static_cast<float>(layout.width), static_cast<float>(layout.height)};
}

}  // namespace engine
