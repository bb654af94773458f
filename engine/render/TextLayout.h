#pragma once
#include <cstddef>
#include <vector>

#include "engine/view/TextRun.h"

namespace engine {

// What line breaking needs to know of a font at one size and style.
class GlyphMetrics {
public:
    virtual ~GlyphMetrics() = default;
    // The horizontal advance of one code point, in pixels.
    virtual int Advance(char32_t codePoint) = 0;
    // The distance between two baselines at a line spacing of 1.
    virtual int LineSkip() const = 0;
    // The height of one line's glyph box (ascent plus descent).
    virtual int LineHeight() const = 0;
};

// One line of a laid-out text: a byte range of the run's text (trailing spaces left out) and
// its width.
struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;

    bool operator==(const TextLine&) const = default;
};

// The lines of a text and the size of the block they make. The measurer and the rasteriser both
// take their lines from here, so what the UI measures is what the screen shows.
struct TextLayout {
    std::vector<TextLine> lines;
    int width = 0;     // the widest line
    int height = 0;    // from the top of the first line's box to the bottom of the last one's
    int lineStep = 0;  // the distance from one line's top to the next one's

    // Breaks at "\n"; with a wrap width, also after spaces and between CJK characters (keeping
    // closing punctuation off the start of a line and opening brackets off its end), and
    // between any two code points when a word alone is wider than the line. `metrics` is the
    // font at the run's fontSize, in the run's own units.
    static TextLayout Of(const TextRun& run, GlyphMetrics& metrics);
    // The same lines measured in another font (the run drawn at its pixel size): widths, line
    // step and height in that font's units.
    TextLayout MeasuredIn(const TextRun& run, GlyphMetrics& metrics) const;
};

}  // namespace engine
