#pragma once
#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

// One block of text to draw or measure. Lines are broken in the units the UI measures in
// (canvas units: fontSize, wrapWidth and maxHeight are all in them) and drawn `scale` times as
// large, in pixels: breaking at the measured size whatever the scale is what keeps the lines
// on screen the lines the UI measured. The colour is not part of it: a rendered block is white
// and takes its colour at draw time, so the same text in another colour costs no new raster.
struct TextRun {
    enum class Style { Normal, Bold };
    enum class Align { Left, Center, Right };
    enum class VerticalAlign { Top, Middle, Bottom };

    std::string text;  // UTF-8; "\n" starts a new line
    int fontSize = 14;
    float scale = 1.0f;  // pixels per unit
    Style style = Style::Normal;
    // Lines break to fit this width; zero or less keeps each paragraph on one line.
    float wrapWidth = 0.0f;
    // Multiplies the font's own distance between lines.
    float lineSpacing = 1.0f;
    Align align = Align::Left;
    // Where the block sits in the box it is drawn into; it may overflow the box either way.
    VerticalAlign verticalAlign = VerticalAlign::Top;
    // Lines that would reach below this height are dropped; zero or less keeps them all.
    float maxHeight = 0.0f;

    int pixelSize() const { return std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale))); }
    bool operator==(const TextRun&) const = default;
};

}  // namespace engine
