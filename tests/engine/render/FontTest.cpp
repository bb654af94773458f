#include <gtest/gtest.h>

#include "engine/render/sdl/FontFace.h"
#include "engine/render/sdl/FontFinder.h"
#include "engine/render/sdl/FontLibrary.h"

namespace {

TEST(Font, TheSystemFontCoversChinese) {
    const engine::FontFile& font = engine::FontFinder::ChineseFont();
    EXPECT_FALSE(font.path.empty());
    EXPECT_TRUE(engine::FontFinder::Covers(font, U'\u4E2D')) << font.path;

    engine::FontLibrary fonts;
    engine::FontFace& face = fonts.Face(20, engine::TextRun::Style::Normal);
    EXPECT_TRUE(face.HasGlyph(U'\u4E2D'));
    EXPECT_TRUE(face.HasGlyph(U'A'));
    EXPECT_GT(face.Advance(U'\u4E2D'), face.Advance(U'i'));
    EXPECT_GE(face.LineSkip(), face.LineHeight() - 2);
}

TEST(Font, FacesAreKeptPerSizeAndStyle) {
    engine::FontLibrary fonts;
    engine::FontFace& small = fonts.Face(12, engine::TextRun::Style::Normal);
    EXPECT_EQ(&fonts.Face(12, engine::TextRun::Style::Normal), &small);
    EXPECT_NE(&fonts.Face(12, engine::TextRun::Style::Bold), &small);
    EXPECT_GT(fonts.Face(48, engine::TextRun::Style::Normal).LineHeight(), small.LineHeight());
}

TEST(Font, AMissingFontFileIsNamed) {
    engine::FontLibrary fonts(engine::FontFile{"/nonexistent/font.ttf", 0, "none"});
    try {
        fonts.Face(12, engine::TextRun::Style::Normal);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttf"), std::string::npos) << e.what();
    }
}

}  // namespace
