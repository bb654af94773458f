/*
 * Checks how the engine treats SVG pictures that use features it does not draw. Small drawings are
 * wrapped in a common root element and given to FindUndrawn, whose findings are compared by name,
 * line and order. Further tests take such drawings through Texture::FromFile and
 * ImageDecoder::Decode, to see the finding reported as a caught error while the rest is painted,
 * and to see excessive nesting refused. The expected line numbers depend on the wrapper's layout,
 * so the two have to change together.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/SvgSupport.h"
#include "engine/assets/Texture.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/image/ImageDecoder.h"

namespace {

std::string Picture(const std::string& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"\n"
           "     xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"20\" height=\"20\">\n" +
           body + "\n</svg>";
}

struct UndrawnCase {
    // Becomes the last part of the test's name through the lambda given to the suite, so it has to
    // be unique among the cases and hold only letters, digits or underscores.
    const char* name;
    std::string body;                    // from line 3 of the picture
    std::vector<std::string> expected;   // "what@line", in document order
};
// GoogleTest finds this by argument lookup when it prints a parameter. Without it, a failure would
// show the struct as raw bytes.
void PrintTo(const UndrawnCase& c, std::ostream* os) { *os << c.name; }

class SvgUndrawnTest : public ::testing::TestWithParam<UndrawnCase> {};

TEST_P(SvgUndrawnTest, NamesWhatIsNotDrawnAndItsLine) {
    const UndrawnCase& c = GetParam();
    std::vector<std::string> found;
    // Each finding is flattened to one string, such as "<pattern>@5". Comparing whole lists then
    // also catches a finding too many, a repeated one or a wrong order.
    for (const engine::svg::Undrawn& u : engine::svg::FindUndrawn(Picture(c.body))) found.push_back(u.what + "@" + std::to_string(u.line));
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Svg, SvgUndrawnTest,
    ::testing::Values(
        UndrawnCase{"whatIsDrawnIsQuiet",
                    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient></defs>\n"
                    "<mask id=\"m\"><rect width=\"9\" height=\"9\" fill=\"white\"/></mask><title>t</title>\n"
                    "<g opacity=\"0.5\" mask=\"url(#m)\" inkscape:label=\"layer\"><path d=\"M0 0h9v9z\" style=\"fill:url(#g)\"/></g>\n"
                    "<view id=\"subject\" viewBox=\"0 0 5 5\"/><inkscape:grid/><image href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==\" width=\"2\" height=\"2\"/>"
                    "<style>.a { fill: red } /* b */ .b, .c{stroke:blue}</style>",
                    {}},
        UndrawnCase{"elementsEachKindOnce",
                    "<filter id=\"f\">\n<feTurbulence baseFrequency=\"0.1\"/></filter>\n<pattern id=\"p\"/>\n<pattern/>\n"
                    "<text x=\"1\" y=\"9\">a<textPath>b</textPath></text>",
                    {"<feTurbulence>@4", "<pattern>@5", "<textPath>@7"}},
        UndrawnCase{"textBeyondOneLineAtOnePlace",
                    "<text x=\"1\" y=\"9\" font-size=\"4\" text-anchor=\"middle\">a<tspan>b</tspan></text>\n"
                    "<text x=\"1 2 3\" dy=\"2\">abc</text>\n<text><tspan x=\"4\">a</tspan></text>\n<tspan>b</tspan>",
                    {"dy on <text>@4", "several x positions on <text>@4", "<tspan> with a place or style of its own@5",
                     "<tspan> outside a <text>@6"}},
        UndrawnCase{"attributesAndStyleProperties",
                    "<path d=\"M0 0L9 9\" marker-end=\"url(#a)\"/>\n<path d=\"M0 0L9 9\" style=\"stroke:red; paint-order: stroke\"/>\n"
                    "<mask id=\"m\" maskContentUnits=\"objectBoundingBox\"/>",
                    {"marker-end on <path>@3", "paint-order on <path>@4", "maskContentUnits=\"objectBoundingBox\"@5"}},
        UndrawnCase{"imagesFromOutsideTheFile",
                    "<image href=\"picture.png\" width=\"2\" height=\"2\"/>\n<image xlink:href=\"https://example.org/a.jpg\"/>",
                    {"<image> that is not a PNG or JPEG written into the file@3"}},
        UndrawnCase{"embeddedPicturesTheEngineRefuses",
                    "<image href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAATiAAAE4gCAYAAADjcEY5AAAAAElFTkSuQmCC\"/>",
                    {"<image> whose picture cannot be read (PNG image is 20000 x 20000 pixels, larger than the 8192 x 8192 the engine draws)@3"}},
        UndrawnCase{"styleRulesForMoreThanOneClass",
                    "<style>rect { fill: red } .a { fill: blue } g .b, #c { stroke: red }</style>",
                    {"the style rule \"rect\" (only rules for one class are)@3", "the style rule \"g .b\" (only rules for one class are)@3",
                     "the style rule \"#c\" (only rules for one class are)@3"}},
        UndrawnCase{"aSwitchCountsOnlyWhatItShows",
                    "<switch><foreignObject requiredExtensions=\"http://www.w3.org/1999/xhtml\"/>\n<pattern/></switch>\n"
                    "<foreignObject/>",
                    {"<pattern>@4", "<foreignObject>@5"}}),
    [](const ::testing::TestParamInfo<UndrawnCase>& p) { return std::string(p.param.name); });

// A picture that uses what is not drawn loads with a caught error naming the file, the element
// and its line, and the rest of it is still drawn.
TEST(SvgUndrawn, LoadingReportsItAndTheRestIsDrawn) {
    const std::string text = Picture("<rect width=\"20\" height=\"20\" fill=\"#00ff00\"/>\n<foreignObject width=\"9\" height=\"9\"/>");
    // Caught errors add up over the whole process, so the count is taken first and only what came
    // after it is looked at.
    const std::size_t before = engine::CaughtErrors::Count();
    const auto texture = engine::Texture::FromFile("Images/label.svg", std::vector<unsigned char>(text.begin(), text.end()));
    const std::vector<engine::CaughtErrors::Entry> errors = engine::CaughtErrors::Since(before);
    // Has to stop the test on a mismatch, because the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "the picture \"Images/label.svg\" uses <foreignObject> (line 4), which is not drawn");

    const engine::SharedSurface pixels = engine::ImageDecoder::Decode(*texture);
    ASSERT_EQ(pixels->w, 20);
    const auto* row = static_cast<const std::uint32_t*>(pixels->pixels);
    // The pitch is in bytes and a pixel has four, so a pitch of 80 gives index 10 * 80 / 4 + 10 =
    // 210, the pixel at (10, 10). It lies under the rectangle and outside the 9 by 9
    // foreignObject, and its value is opaque green with alpha in the top byte.
    EXPECT_EQ(row[10 * pixels->pitch / 4 + 10], 0xFF00FF00u);
}

}  // namespace

namespace {

// Nesting past what the walks over a drawing recurse into is refused, not walked.
TEST(SvgUndrawn, ADrawingNestedBeyondReasonIsRefused) {
    std::string body;
    for (int i = 0; i < 20000; ++i) body += "<g>";
    body += "<rect width=\"4\" height=\"4\"/>";
    // Closes each group again, so the text is well formed and depth is the only reason to refuse
    // it.
    for (int i = 0; i < 20000; ++i) body += "</g>";
    const std::string text = Picture(body);
    const std::vector<engine::svg::Undrawn> found = engine::svg::FindUndrawn(text);
    // One finding stands for the whole drawing; 20,000 levels are far beyond the 256 allowed.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].what, "elements nested deeper than 256 levels");
    // Stands outside the try block on purpose of the check: loading such a drawing must succeed,
    // and only decoding it throws.
    const auto texture = engine::Texture::FromFile("deep.svg", std::vector<unsigned char>(text.begin(), text.end()));
    try {
        engine::ImageDecoder::Decode(*texture, 20, 20);
        ADD_FAILURE() << "a drawing nested 20,000 deep was drawn";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"deep.svg\": its elements nest deeper than 256 levels"), std::string::npos) << e.what();
    }
}

}  // namespace
