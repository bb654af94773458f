/*
 * Breaks a run's text into lines and adds up the block they fill. TextLayout::Of splits the text
 * at newlines and hands the paragraphs in turn to one LineBreaker, which decodes them into glyphs,
 * fills lines greedily and appends them to the layout until one would pass the height limit.
 * MeasuredIn keeps lines already broken and measures them again with other metrics. Both ignore
 * carriage returns and share the rules for line step and block height.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/render/Utf8.h"

namespace engine {
namespace {

// Byte offsets count from the start of the run's text, not of the paragraph, so a finished line
// can be reported from its first and last glyph.
struct Glyph {
    std::size_t begin;
    std::size_t end;
    char32_t codePoint;
    int advance;
};

// Characters set without spaces between them, where a line may break anywhere.
bool IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool MustNotStartLine(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U",.;:?!)]}%\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\uFF09\uFF3D\uFF5D\u300D\u300F\u3011\u300B\u3009"
        U"\u2026\u201D\u2019\u30FC\uFF5E";
    return kClosing.find(c) != std::u32string_view::npos;
}

bool MustNotEndLine(char32_t c) {
    static constexpr std::u32string_view kOpening = U"([{\uFF08\uFF3B\uFF5B\u300C\u300E\u3010\u300A\u3008\u201C\u2018";
    return kOpening.find(c) != std::u32string_view::npos;
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// The punctuation rules come first: a wide character followed by U+3002 stays with it, though both
// count as wide.
bool MayBreakBetween(char32_t before, char32_t after) {
    if (MustNotStartLine(after) || MustNotEndLine(before)) return false;
    return IsWide(before) || IsWide(after);
}

class LineBreaker {
public:
    LineBreaker(const TextRun& run, GlyphMetrics& metrics, TextLayout& out) : m_run(run), m_metrics(metrics), m_out(out) {}

    // Returns false once the line limit is reached.
    bool Paragraph(std::size_t begin, std::size_t end) {
        Read(begin, end);
        // A blank paragraph, or one holding carriage returns alone, still takes up a line.
        if (m_glyphs.empty()) return Emit(begin, begin, 0);

        const bool wrap = m_run.wrapWidth > 0.0f;
        std::size_t lineStart = 0;
        std::size_t breakAt = 0;  // where the current line may end; 0 while it may not end yet
        int width = 0;
        for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
            const Glyph& g = m_glyphs[i];
            if (IsSpace(g.codePoint)) {
                // Spaces hang past the edge and never push a line over it.
                width += g.advance;
                breakAt = i + 1;
                continue;
            }
            if (i > lineStart && MayBreakBetween(m_glyphs[i - 1].codePoint, g.codePoint)) breakAt = i;
            // The first glyph of a line is accepted even when it is wider than the wrap width, so
            // a cut always lies past lineStart and the walk moves on.
            if (wrap && i > lineStart && static_cast<float>(width + g.advance) > m_run.wrapWidth) {
                // With no break point inside the line, the word itself is split in front of the
                // glyph that did not fit.
                const std::size_t cut = breakAt > lineStart ? breakAt : i;
                if (!EmitGlyphs(lineStart, cut)) return false;
                lineStart = SkipSpaces(cut);
                breakAt = 0;
                // Glyphs between the cut and i were already walked and now belong to the new line.
                // With advances of 10 and a wrap width of 35, "a bcd" overflows at c: the cut is
                // 2, b carries over, and width restarts at 10 before c is added.
                width = Sum(lineStart, i);
            }
            width += g.advance;
        }
        return EmitGlyphs(lineStart, m_glyphs.size());
    }

private:
    void Read(std::size_t begin, std::size_t end) {
        m_glyphs.clear();
        const std::string_view text = m_run.text;
        for (std::size_t at = begin; at < end;) {
            const Utf8Char c = DecodeUtf8(text.substr(0, end), at);
            // Carriage returns get no glyph, so "\r\n" ends a line just as "\n" does.
            if (c.codePoint != U'\r') m_glyphs.push_back({at, at + c.length, c.codePoint, m_metrics.Advance(c.codePoint)});
            at += c.length;
        }
    }

    std::size_t SkipSpaces(std::size_t i) const {
        while (i < m_glyphs.size() && IsSpace(m_glyphs[i].codePoint)) ++i;
        return i;
    }

    int Sum(std::size_t from, std::size_t to) const {
        int sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += m_glyphs[i].advance;
        return sum;
    }

    bool EmitGlyphs(std::size_t from, std::size_t to) {
        while (to > from && IsSpace(m_glyphs[to - 1].codePoint)) --to;
        // A line of spaces alone becomes an empty range placed at its first glyph, which must
        // exist.
        if (to == from) return Emit(m_glyphs[from].begin, m_glyphs[from].begin, 0);
        return Emit(m_glyphs[from].begin, m_glyphs[to - 1].end, Sum(from, to));
    }

    bool Emit(std::size_t begin, std::size_t end, int width) {
        if (m_run.maxHeight > 0.0f) {
            // Half a unit of slack, so a box sized from the measure keeps its last line.
            const auto index = static_cast<int>(m_out.lines.size());
            // With a line step of 20, a line height of 18 and a limit of 38, the second line ends
            // at 38 and stays, while a third would end at 58 and is refused. The first line can be
            // refused too, leaving no lines at all.
            const auto bottom = static_cast<float>(index * m_out.lineStep + m_metrics.LineHeight());
            if (bottom > m_run.maxHeight + 0.5f) return false;
        }
        m_out.lines.push_back({begin, end, width});
        m_out.width = std::max(m_out.width, width);
        return true;
    }

    const TextRun& m_run;
    GlyphMetrics& m_metrics;
    TextLayout& m_out;
    std::vector<Glyph> m_glyphs;
};

int LineStep(const TextRun& run, const GlyphMetrics& metrics) {
    // Rounded once here so that lines stay evenly spaced: a skip of 15 at spacing 1.5 gives 23. A
    // negative spacing gives 0.
    return std::max(0, static_cast<int>(std::lround(static_cast<float>(metrics.LineSkip()) * run.lineSpacing)));
}

int Height(const TextLayout& layout, const GlyphMetrics& metrics) {
    if (layout.lines.empty()) return 0;
    // The last line adds its glyph box instead of a step: three lines with step 20 and height 18
    // make 58.
    return (static_cast<int>(layout.lines.size()) - 1) * layout.lineStep + metrics.LineHeight();
}

}  // namespace

TextLayout TextLayout::Of(const TextRun& run, GlyphMetrics& metrics) {
    TextLayout layout;
    layout.lineStep = LineStep(run, metrics);
    if (run.text.empty()) return layout;

    LineBreaker breaker(run, metrics, layout);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t newline = run.text.find('\n', begin);
        const std::size_t end = newline == std::string::npos ? run.text.size() : newline;
        // Text ending in a newline goes round once more with an empty paragraph, so "a\n" makes
        // two lines.
        if (!breaker.Paragraph(begin, end) || newline == std::string::npos) break;
        begin = newline + 1;
    }
    layout.height = Height(layout, metrics);
    return layout;
}

// The run must hold the text these lines were broken from, since their byte offsets are used on it
// directly.
TextLayout TextLayout::MeasuredIn(const TextRun& run, GlyphMetrics& metrics) const {
    TextLayout out;
    out.lineStep = LineStep(run, metrics);
    const std::string_view text = run.text;
    for (const TextLine& line : lines) {
        int lineWidth = 0;
        for (std::size_t at = line.begin; at < line.end;) {
            const Utf8Char c = DecodeUtf8(text.substr(0, line.end), at);
            if (c.codePoint != U'\r') lineWidth += metrics.Advance(c.codePoint);
            at += c.length;
        }
        out.lines.push_back({line.begin, line.end, lineWidth});
        out.width = std::max(out.width, lineWidth);
    }
    out.height = Height(out, metrics);
    return out;
}

}  // namespace engine
