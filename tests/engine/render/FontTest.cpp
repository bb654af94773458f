/*
 * Exercises font lookup, the cache of faces and line drawing with whatever Chinese font the
 * machine provides. Because that font is not fixed, results are compared with each other instead
 * of with set pixel sizes.
 */
#include <gtest/gtest.h>

#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/FontFinder.h"
#include "engine/render/sdl/FontLibrary.h"
#include "engine/render/sdl/TextRasterizer.h"

namespace {

TEST(Font, TheSystemFontCoversChinese) {
    const engine::FontFile& font = engine::FontFinder::ChineseFont();
    EXPECT_FALSE(font.path.empty());
    EXPECT_TRUE(engine::FontFinder::Covers(font, U'\u4E2D')) << font.path;

    engine::FontLibrary fonts;
    engine::FontFace& face = fonts.Face(20, engine::TextRun::Style::Normal);
    EXPECT_TRUE(face.HasGlyph(U'\u4E2D'));
    EXPECT_TRUE(face.HasGlyph(U'A'));
    // A Chinese character must be wider than a narrow Latin letter, which a face with real metrics
    // for both will show.
    EXPECT_GT(face.Advance(U'\u4E2D'), face.Advance(U'i'));
    EXPECT_GE(face.LineSkip(), face.LineHeight() - 2);
}

// Compares addresses: the same size and style must return the very same face, and a reference
// handed out earlier must stay usable after more faces are made.
TEST(Font, FacesAreKeptPerSizeAndStyle) {
    engine::FontLibrary fonts;
    engine::FontFace& small = fonts.Face(12, engine::TextRun::Style::Normal);
    EXPECT_EQ(&fonts.Face(12, engine::TextRun::Style::Normal), &small);
    EXPECT_NE(&fonts.Face(12, engine::TextRun::Style::Bold), &small);
    EXPECT_GT(fonts.Face(48, engine::TextRun::Style::Normal).LineHeight(), small.LineHeight());
}

// The faces share one open font, so each must find it at its own size and style however the
// others used it in between.
TEST(Font, FacesDrawAtTheirOwnSizeAndStyleWhateverWasUsedBefore) {
    // Rows are copied one at a time, 4 bytes a pixel, because pitch may be longer than the visible
    // row and the padding must not enter the comparison.
    const auto pixels = [](engine::FontFace& face, const char* text) {
        const engine::SurfacePtr line = engine::TextRasterizer::RenderLine(face, text);
        const auto* bytes = static_cast<const unsigned char*>(line->pixels);
        std::vector<unsigned char> copy;
        for (int y = 0; y < line->h; ++y) copy.insert(copy.end(), bytes + y * line->pitch, bytes + y * line->pitch + line->w * 4);
        return std::make_pair(line->w, copy);
    };
    // The expected pixels come from two separate libraries, so neither drawing can be affected by
    // the other's size or style.
    engine::FontLibrary alone;
    const auto small = pixels(alone.Face(14, engine::TextRun::Style::Normal), "中文 text");
    const int smallAdvance = alone.Face(14, engine::TextRun::Style::Normal).Advance(U'\u56FD');
    engine::FontLibrary alone2;
    const auto bold = pixels(alone2.Face(30, engine::TextRun::Style::Bold), "中文 text");

    engine::FontLibrary shared;
    engine::FontFace& a = shared.Face(14, engine::TextRun::Style::Normal);
    engine::FontFace& b = shared.Face(30, engine::TextRun::Style::Bold);
    // The second round draws the small face right after the bold one, the order in which leftover
    // settings would show.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(pixels(a, "中文 text"), small) << "round " << round;
        EXPECT_EQ(pixels(b, "中文 text"), bold) << "round " << round;
    }
    // The large face measures last, so the small one has to return to its own size before giving
    // its advance.
    b.Advance(U'\u56FD');
    EXPECT_EQ(a.Advance(U'\u56FD'), smallAdvance);
    // Guards the test itself: were both widths equal, a mix-up of the faces could go unnoticed.
    EXPECT_NE(small.first, bold.first);
}

TEST(Font, AMissingFontFileIsNamed) {
    // Constructed outside the try: naming a missing font is accepted here, and the error is
    // expected once a face is asked for.
    engine::FontLibrary fonts(engine::FontFile{"/nonexistent/font.ttf", 0, "none"});
    try {
        fonts.Face(12, engine::TextRun::Style::Normal);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos) << e.what();
    }
}

}  // namespace
