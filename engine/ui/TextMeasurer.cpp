#include "engine/ui/TextMeasurer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

struct Glyph {
    float width;
    bool space;
};

// One entry per code point of a line; a byte that starts no valid sequence counts as one
// wide code point, so broken text still takes room instead of vanishing.
std::vector<Glyph> GlyphsOf(const std::string& s, std::size_t begin, std::size_t end, float fontSize) {
    std::vector<Glyph> out;
    std::size_t i = begin;
    while (i < end) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead < 0x80) {
            out.push_back({fontSize * 0.5f, lead == ' ' || lead == '\t'});
            ++i;
            continue;
        }
        std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t n = 1;
        while (n < len && i + n < end && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        if (n < len) n = 1;
        out.push_back({fontSize, false});
        i += n;
    }
    return out;
}

float WidthOf(const std::vector<Glyph>& g, std::size_t begin, std::size_t end) {
    while (end > begin && g[end - 1].space) --end;  // a wrapped line does not show its trailing spaces
    float w = 0.0f;
    for (std::size_t i = begin; i < end; ++i) w += g[i].width;
    return w;
}

// Lays out one paragraph greedily: a line breaks after the last space that fits, or before
// the glyph that does not fit when the line has no space (long words, Chinese text).
void LayOut(const std::vector<Glyph>& g, float wrapWidth, int& lines, float& widest) {
    std::size_t lineStart = 0;
    std::size_t lastSpace = SIZE_MAX;
    float lineWidth = 0.0f;
    for (std::size_t i = 0; i < g.size(); ++i) {
        const bool overflows = wrapWidth > 0.0f && lineWidth + g[i].width > wrapWidth && i > lineStart && !g[i].space;
        if (overflows) {
            const std::size_t breakAt = lastSpace != SIZE_MAX ? lastSpace : i;
            widest = std::max(widest, WidthOf(g, lineStart, breakAt));
            ++lines;
            lineStart = lastSpace != SIZE_MAX ? lastSpace + 1 : i;
            lastSpace = SIZE_MAX;
            lineWidth = 0.0f;
            for (std::size_t k = lineStart; k < i; ++k) lineWidth += g[k].width;
        }
        lineWidth += g[i].width;
        if (g[i].space) lastSpace = i;
    }
    widest = std::max(widest, WidthOf(g, lineStart, g.size()));
    ++lines;
}

class EstimatingMeasurer final : public TextMeasurer {
public:
    glm::vec2 Measure(const std::string& utf8, int fontSize, float wrapWidth, float lineSpacing) override {
        const auto size = static_cast<float>(fontSize);
        int lines = 0;
        float widest = 0.0f;
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = utf8.find('\n', start);
            const std::size_t end = nl == std::string::npos ? utf8.size() : nl;
            LayOut(GlyphsOf(utf8, start, end, size), wrapWidth, lines, widest);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return {widest, static_cast<float>(lines) * size * 1.2f * lineSpacing};
    }
};

EstimatingMeasurer& Estimate() {
    static EstimatingMeasurer m;
    return m;
}

TextMeasurer*& Installed() {
    static TextMeasurer* m = nullptr;
    return m;
}

}  // namespace

TextMeasurer& TextMeasurer::Current() {
    TextMeasurer* m = Installed();
    return m ? *m : Estimate();
}

void TextMeasurer::SetCurrent(TextMeasurer* measurer) { Installed() = measurer; }

}  // namespace engine
