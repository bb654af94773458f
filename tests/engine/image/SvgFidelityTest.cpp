// Each picture of the table, written for one feature, is drawn by the engine and by Debian's
// rsvg-convert at the same size, and the two must agree: laid over white, no more than
// kMostDiffering of the pixels may differ by more than kChannelTolerance in any channel (the
// two rasterisers smooth edges and upscaled bitmaps a little differently, and nothing else;
// for text, a pixel is compared with its neighbours in the reference too).
// The reference pictures are made here, each run, never kept.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/assets/Texture.h"
#include "engine/image/ImageDecoder.h"
#include "engine/image/SvgText.h"
#include "engine/render/sdl/FontFinder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSize = 96;                 // both draw the 48-unit pictures at twice their size
constexpr int kChannelTolerance = 40;     // of 255
// Of 96 × 96 = 9216 pixels, 2% is 184.32, so 184 differing pixels pass and 185 fail.
constexpr double kMostDiffering = 0.02;   // of the pixels

// A 16×16 PNG of four coloured quarters, written into the picture as base64.
std::string QuartersPng() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // On a little-endian machine the lowest byte is red, so the quarters are opaque red,
            // green and blue, and a yellow with alpha 128 that also tests blending of a bitmap.
            const std::uint32_t rgba[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x8000FFFFu};  // A B G R in memory order
            // The pitch counts bytes, so the row is found on a byte pointer before the cast to
            // 32-bit pixels. The quarter is picked by halves: x = 9, y = 3 gives 0 * 2 + 1, the
            // green one.
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x] = rgba[(y / 8) * 2 + x / 8];
        }
    // The memory stream cannot grow. The raw pixels take 16 * 16 * 4 = 1024 bytes, so 65536 leave
    // ample room for the PNG and its headers.
    std::vector<unsigned char> buffer(1 << 16);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The last argument 0 keeps the stream open after saving, because its position is still needed
    // to learn how many bytes were written.
    IMG_SavePNG_RW(s, out, 0);
    buffer.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(s);
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < buffer.size(); i += 3) {
        // Three bytes become one 24-bit number, read out as four 6-bit digits; bytes past the end
        // count as 0. A lone last byte 0xFF gives 0xFF0000, whose first two digits are 63 and 48,
        // and the text ends in "/w==".
        const unsigned v = (buffer[i] << 16) | ((i + 1 < buffer.size() ? buffer[i + 1] : 0) << 8) | (i + 2 < buffer.size() ? buffer[i + 2] : 0);
        text += kDigits[(v >> 18) & 63];
        text += kDigits[(v >> 12) & 63];
        // The third and fourth digits give way to '=' when the second or third byte of the group
        // is absent, which keeps the length a multiple of 4.
        text += i + 1 < buffer.size() ? kDigits[(v >> 6) & 63] : '=';
        text += i + 2 < buffer.size() ? kDigits[v & 63] : '=';
    }
    return "data:image/png;base64," + text;
}

// One row of the table. The rows are filled by position, so the order of the members matters: a
// row that sets only the root attributes must still pass an empty reference and a slack of 0
// before them.
struct Case {
    const char* name;
    std::string body;       // inside <svg viewBox="0 0 48 48">
    std::string reference = {};  // what the reference renderer draws instead, when not the same
    // Text: the two place glyphs up to a pixel apart and smooth their edges each its own way, so
    // a pixel counts as differing only when no reference pixel next to it matches.
    int slack = 0;
    // Goes into the root element of both documents, the engine's and the reference's, so it cannot
    // make the two differ.
    std::string root = {};  // attributes of the picture's root
};
// GoogleTest finds this overload by the argument's type and prints a failing parameter by its name
// instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The table is built while GoogleTest registers the parameterised tests, before a test body runs,
// so nothing here may rely on what a test sets up. Each body becomes a document of its own, which
// is why ids such as "f" and "m" can be used again from row to row. The dropShadow row alone gives
// the reference renderer other markup: the same shadow spelled out as blur, offset, flood,
// composite and merge.
std::vector<Case> Cases() {
    return {
        {"plainShapes", R"S(<rect x="4" y="4" width="30" height="20" fill="#2a6"/><circle cx="30" cy="30" r="12" fill="#c33" stroke="#124" stroke-width="3"/>)S"},
        {"transparentStroke", R"S(<rect x="6" y="6" width="36" height="36" fill="#48c" stroke="transparent" stroke-width="8"/>)S"},
        {"cssColours", R"S(<rect x="2" y="2" width="22" height="22" fill="rgba(255, 0, 0, 0.5)"/><rect x="24" y="2" width="22" height="22" fill="hsl(120, 100%, 25%)"/>)S"
                       R"S(<rect x="2" y="24" width="22" height="22" fill="cornflowerblue"/><rect x="24" y="24" width="22" height="22" style="fill: #0000ff80"/>)S"},
        {"classRules", R"S(<style>.a { fill: rgba(0, 0, 255, 0.5) } .b { stroke: transparent; stroke-width: 6 }</style>)S"
                       R"S(<rect class="a b" x="6" y="6" width="36" height="36" fill="red"/>)S"},
        {"hidden", R"S(<g visibility="hidden"><rect width="48" height="48" fill="red"/><circle cx="24" cy="24" r="10" fill="#393" visibility="visible"/></g>)S"},
        {"currentColor", R"S(<g color="darkorange"><circle cx="24" cy="24" r="16" fill="currentColor"/></g>)S"},
        {"groupOpacity", R"S(<g opacity="0.5"><rect x="4" y="4" width="28" height="28" fill="#c00"/><rect x="16" y="16" width="28" height="28" fill="#00c"/></g>)S"},
        {"groupOpacityApart", R"S(<rect width="48" height="48" fill="#fe8"/><g opacity="0.4" fill="#036"><rect x="4" y="4" width="16" height="16"/><circle cx="34" cy="34" r="9" opacity="0.5"/></g>)S"},
        {"strokedLinesOpacity", R"S(<g opacity="0.5" stroke="#036" stroke-width="5"><path d="M4 4L44 44M44 4L4 44"/></g>)S"},
        {"strokedShapeOpacity", R"S(<circle cx="24" cy="24" r="14" fill="#fc0" stroke="#036" stroke-width="8" opacity="0.6"/>)S"},
        {"luminanceMask", R"S(<defs><linearGradient id="g"><stop offset="0" stop-color="white"/><stop offset="1" stop-color="black"/></linearGradient>)S"
                          R"S(<mask id="m"><rect width="48" height="48" fill="url(#g)"/></mask></defs>)S"
                          R"S(<rect x="4" y="4" width="40" height="40" fill="#c30" mask="url(#m)"/>)S"},
        {"maskRegion", R"S(<mask id="m" maskUnits="userSpaceOnUse" x="8" y="0" width="24" height="30"><rect width="48" height="48" fill="#fff"/></mask>)S"
                       R"S(<circle cx="24" cy="24" r="20" fill="#a3c" mask="url(#m)"/>)S"},
        {"alphaMask", R"S(<mask id="m" style="mask-type: alpha"><circle cx="24" cy="24" r="14" fill="#000" fill-opacity="0.7"/></mask>)S"
                      R"S(<rect x="2" y="2" width="44" height="44" fill="#093" mask="url(#m)"/>)S"},
        {"clipPath", R"S(<clipPath id="c"><circle cx="24" cy="24" r="15"/></clipPath><g clip-path="url(#c)"><rect width="24" height="48" fill="#909"/><rect x="24" width="24" height="48" fill="#fa0"/></g>)S"},
        {"embeddedPng", R"S(<image x="8" y="8" width="32" height="32" href=")S" + QuartersPng() + R"S("/>)S"},
        {"gaussianBlur", R"S(<filter id="f"><feGaussianBlur stdDeviation="3"/></filter><rect x="12" y="12" width="24" height="24" fill="#06c" filter="url(#f)"/>)S"},
        // The reference renderer of Debian 12 draws nothing for <feDropShadow>; it is compared
        // with the primitives it stands for.
        {"blurOfColours", R"S(<filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="4"/></filter>)S"
                          R"S(<g filter="url(#f)"><rect x="6" y="10" width="18" height="28" fill="#f00"/><rect x="24" y="10" width="18" height="28" fill="#0f0"/></g>)S"},
        {"colorMatrix", R"S(<filter id="f"><feColorMatrix type="matrix" values="0 0 1 0 0  1 0 0 0 0  0 1 0 0 0  0 0 0 0.6 0"/></filter>)S"
                        R"S(<filter id="h"><feColorMatrix type="hueRotate" values="90"/></filter><filter id="s"><feColorMatrix type="saturate" values="0.2"/></filter>)S"
                        R"S(<rect x="4" y="4" width="18" height="40" fill="#e83" filter="url(#f)"/><rect x="26" y="4" width="18" height="18" fill="#2a6" filter="url(#h)"/>)S"
                        R"S(<rect x="26" y="26" width="18" height="18" fill="#c2d" filter="url(#s)"/>)S"},
        {"dropShadow", R"S(<filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feDropShadow dx="3" dy="3" stdDeviation="2" flood-color="#000" flood-opacity="0.6"/></filter>)S"
                       R"S(<rect x="10" y="10" width="24" height="24" fill="#fd3" filter="url(#f)"/>)S",
                       R"S(<filter id="f" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur in="SourceAlpha" stdDeviation="2"/><feOffset dx="3" dy="3" result="o"/>)S"
                       R"S(<feFlood flood-color="#000" flood-opacity="0.6"/><feComposite in2="o" operator="in"/><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>)S"
                       R"S(<rect x="10" y="10" width="24" height="24" fill="#fd3" filter="url(#f)"/>)S"},
        {"editorDropShadow", R"S(<filter id="s" x="-50%" y="-50%" width="200%" height="200%" style="color-interpolation-filters:sRGB">)S"
                             R"S(<feFlood flood-color="rgb(0,0,0)" flood-opacity="0.5" result="flood"/><feComposite in="flood" in2="SourceGraphic" operator="in" result="c1"/>)S"
                             R"S(<feGaussianBlur in="c1" stdDeviation="2" result="blur"/><feOffset dx="4" dy="4" result="offset"/>)S"
                             R"S(<feComposite in="SourceGraphic" in2="offset" operator="over"/></filter>)S"
                             R"S(<circle cx="22" cy="22" r="14" fill="#e44" filter="url(#s)"/>)S"},
        // Text in the engine's font, which the reference renderer is told to use too.
        {"text", R"S(<text x="3" y="20" font-family="WenQuanYi Micro Hei" font-size="14" fill="#236">Ab 中文</text>)S"
                 R"S(<text x="24" y="42" font-family="WenQuanYi Micro Hei" font-size="12" font-weight="bold" text-anchor="middle" fill="#a20">Mid</text>)S",
                 "", 1},
        {"symbolViewBox", R"S(<symbol id="s" viewBox="0 0 10 20"><rect width="10" height="20" fill="#840"/><circle cx="5" cy="5" r="4" fill="#fc0"/></symbol>)S"
                          R"S(<use href="#s" x="4" y="4" width="40" height="20"/><use href="#s" x="30" y="26" width="12" height="18"/>)S"},
        {"rootOpacity", R"S(<rect x="4" y="4" width="28" height="28" fill="#c00"/><rect x="16" y="16" width="28" height="28" fill="#00c"/>)S", "", 0,
                        R"S(opacity="0.5")S"},
        {"nestedSvg", R"S(<rect width="48" height="48" fill="#ddd"/><svg x="8" y="12" width="32" height="24" viewBox="0 0 10 10" preserveAspectRatio="xMinYMid meet">)S"
                      R"S(<circle cx="5" cy="5" r="7" fill="#37a"/></svg>)S"},
        {"useAndSwitch", R"S(<defs><path id="p" d="M0 0h12v12z" fill="#363"/></defs><use href="#p" x="4" y="4"/><use xlink:href="#p" x="26" y="20" transform="rotate(10)"/>)S"
                         R"S(<switch><g requiredExtensions="http://example.org/x"><rect width="48" height="48" fill="red"/></g><rect x="4" y="32" width="40" height="10" fill="#39c"/></switch>)S"},
    };
}

// Rows are packed without padding, four bytes a pixel in the order R, G, B, A, so pixel (x, y)
// starts at (y * w + x) * 4.
struct Pixels {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
};

// Brings a surface of whatever pixel format and pitch to that one layout, so that the PNG loader's
// picture and the engine's can be compared byte by byte. The pixels are copied, and the caller may
// free the surface afterwards; it must not be null.
Pixels Read(SDL_Surface* s) {
    Pixels p{s->w, s->h, std::vector<std::uint8_t>(static_cast<std::size_t>(s->w) * s->h * 4)};
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32, p.rgba.data(), s->w * 4);
    return p;
}

class SvgFidelityTest : public ::testing::TestWithParam<Case> {};

// Writes the reference markup to a file, has rsvg-convert draw it to a PNG and reads that back,
// then decodes the case's own markup with the engine and counts the pixels that disagree. The
// ASSERT checks end the test early where the later steps would have nothing to work on.
TEST_P(SvgFidelityTest, DrawsAsTheReferenceRendererDoes) {
    const Case& c = GetParam();
    const engine::FontFile& font = engine::FontFinder::ChineseFont();
    // Set before the engine decodes anything, so the text rows are drawn in the font they name.
    engine::svg::SetTextFont(font.path, font.faceIndex);
    // Both renderers get the same root element, so only the body can differ between them. The
    // xlink prefix is declared because a row uses xlink:href, which would otherwise be an
    // undeclared namespace.
    const auto document = [&c](const std::string& body) {
        return std::string(R"S(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )S") +
               R"S(width="48" height="48" viewBox="0 0 48 48" )S" + c.root + ">" + body + "</svg>";
    };
    const std::string text = document(c.body);
    // The process id keeps test processes that run side by side out of each other's folder, which
    // matters because the whole folder is removed after the picture is read.
    const fs::path dir = fs::temp_directory_path() / ("vesk-fidelity-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path svg = dir / (std::string(c.name) + ".svg"), png = dir / (std::string(c.name) + ".png");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before rsvg-convert opens it.
    std::ofstream(svg, std::ios::binary) << (c.reference.empty() ? text : document(c.reference));
    // The single quotes keep a temporary path with spaces in it together as one shell argument.
    const std::string command = "rsvg-convert -w " + std::to_string(kSize) + " -h " + std::to_string(kSize) + " -o '" +
                                png.string() + "' '" + svg.string() + "'";
    // The result is 0 only when the command was found and reported success, so a machine without
    // the program fails here with the command shown, not later at a missing PNG.
    ASSERT_EQ(std::system(command.c_str()), 0) << "rsvg-convert (librsvg2-bin, installed by tools/setup.sh) failed: " << command;
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    const Pixels reference = Read(loaded);
    SDL_FreeSurface(loaded);
    fs::remove_all(dir);

    // The engine reads the case's own text from memory and not the file written above, which holds
    // the replacement markup when the row has one.
    const auto texture = engine::Texture::FromFile(c.name + std::string(".svg"), std::vector<unsigned char>(text.begin(), text.end()));
    const engine::SharedSurface ours = engine::ImageDecoder::Decode(*texture, kSize, kSize);
    const Pixels drawn = Read(ours.get());
    // One pixel index serves both pictures below, so their sizes have to agree before the
    // comparison starts.
    ASSERT_EQ(reference.w, drawn.w);
    ASSERT_EQ(reference.h, drawn.h);

    // Blends a channel with white by the pixel's alpha: black at alpha 128 gives 255 * 127 / 255 =
    // 127. At alpha 0 the result is 255 whatever colour is stored, so colours hidden under full
    // transparency do not count as differences.
    const auto overWhite = [](const Pixels& p, int i, int k) {
        const int a = p.rgba[static_cast<std::size_t>(i) * 4 + 3];
        return (p.rgba[static_cast<std::size_t>(i) * 4 + k] * a + 255 * (255 - a)) / 255;
    };
    int differing = 0, worst = 0, firstX = -1, firstY = -1;
    for (int i = 0; i < kSize * kSize; ++i) {
        // Starts at the largest difference possible and falls to that of the best matching
        // reference pixel. With a slack of 0 only the pixel itself is compared; with 1, up to nine
        // are. The pixel itself is always inside the picture, so at least one comparison takes
        // place.
        int most = 255;
        for (int dy = -c.slack; dy <= c.slack; ++dy)
            for (int dx = -c.slack; dx <= c.slack; ++dx) {
                const int x = i % kSize + dx, y = i / kSize + dy;
                // Without this check a neighbour at x = 96 would be read as the first pixel of the
                // next row, and one above or below the picture would lie outside the buffer.
                if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
                int here = 0;
                // The three colour channels are enough, since alpha has already gone into the
                // blend with white. The worst channel decides for the pixel.
                for (int k = 0; k < 3; ++k) here = std::max(here, std::abs(overWhite(reference, y * kSize + x, k) - overWhite(drawn, i, k)));
                most = std::min(most, here);
            }
        worst = std::max(worst, most);
        // The right side of && runs only for a pixel over the tolerance, so the increment counts
        // exactly those, and its old value 0 marks the first. A difference of 40 still passes; 41
        // counts.
        if (most > kChannelTolerance && differing++ == 0) firstX = i % kSize, firstY = i / kSize;
    }
    EXPECT_LE(differing, kMostDiffering * kSize * kSize)
        << c.name << ": " << differing << " of " << kSize * kSize << " pixels differ by more than " << kChannelTolerance
        << " (the most " << worst << "), the first at (" << firstX << ", " << firstY << ")";
}

// The row's name becomes the end of the test's name, so names must be unique and keep to letters,
// digits and underscores. They also serve as file names in the test.
INSTANTIATE_TEST_SUITE_P(OneFeatureEach, SvgFidelityTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
