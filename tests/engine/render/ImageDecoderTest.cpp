#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <string>
#include <string_view>

#include <SDL_image.h>

#if VESK_HAVE_LIBJPEG
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>
#endif

#include "engine/core/ErrorBoundary.h"
#include "engine/image/ImageDecoder.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/render/sdl/TextureCache.h"
#include "RenderImages.h"

namespace {

using engine::Texture;

std::uint32_t Pixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
}

struct DecodeCase {
    const char* name;
    std::shared_ptr<Texture> (*make)();
    int width, height;  // asked for; 0 for the own size
    int gotWidth, gotHeight;
    std::uint32_t argbAtCentre;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }


class ImageDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ImageDecoderTest, DecodesAtTheSizeAskedFor) {
    const DecodeCase& c = GetParam();
    const engine::SharedSurface s = engine::ImageDecoder::Decode(*c.make(), c.width, c.height);
    ASSERT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(s->w, c.gotWidth);
    EXPECT_EQ(s->h, c.gotHeight);
    const std::uint32_t p = Pixel(s.get(), s->w / 2, s->h / 2);
    for (int shift : {0, 8, 16, 24})  // JPEG is lossy: a few steps per channel
        EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), static_cast<int>((c.argbAtCentre >> shift) & 0xFF), 4) << std::hex << p;
}

INSTANTIATE_TEST_SUITE_P(
    ImageDecoder, ImageDecoderTest,
    ::testing::Values(
        DecodeCase{"PngOwnSize", [] { return render_test::SolidBitmap(Texture::FileType::Png, 6, 4, 10, 200, 30); }, 0, 0, 6, 4, 0xFF0AC81E},
        DecodeCase{"PngResized", [] { return render_test::SolidBitmap(Texture::FileType::Png, 6, 4, 10, 200, 30); }, 30, 9, 30, 9, 0xFF0AC81E},
        DecodeCase{"JpegOwnSize", [] { return render_test::SolidBitmap(Texture::FileType::Jpg, 16, 16, 200, 40, 40); }, 0, 0, 16, 16, 0xFFC82828},
        DecodeCase{"JpegAnEighth", [] { return render_test::SolidBitmap(Texture::FileType::Jpg, 64, 48, 200, 40, 40); }, 8, 6, 8, 6, 0xFFC82828},
        DecodeCase{"JpegBetweenFractions", [] { return render_test::SolidBitmap(Texture::FileType::Jpg, 64, 48, 200, 40, 40); }, 10, 7, 10, 7, 0xFFC82828},
        DecodeCase{"SvgOwnSize", [] { return render_test::SolidSvg(12, 8, "#336699"); }, 0, 0, 12, 8, 0xFF336699},
        DecodeCase{"SvgStretched", [] { return render_test::SolidSvg(12, 8, "#336699"); }, 100, 20, 100, 20, 0xFF336699}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ImageDecoder, AStretchedVectorImageKeepsItsProportionsOnEachAxis) {
    const engine::SharedSurface s = engine::ImageDecoder::Decode(*render_test::SplitSvg(10, 10, "#ff0000", "#0000ff"), 100, 20);
    EXPECT_EQ(Pixel(s.get(), 48, 10), 0xFFFF0000u);
    EXPECT_EQ(Pixel(s.get(), 52, 10), 0xFF0000FFu);
}

// A picture drawn in bands of rows on several threads is the picture drawn in one piece (but for
// the rounding of a few edge pixels' anti-aliasing): shapes,
// strokes and gradients crossing the seams, with a viewBox away from the origin (written with
// commas) and without one.
TEST(ImageDecoder, APictureDrawnInBandsIsThePictureDrawnWhole) {
    const std::string body =
        "<defs><radialGradient id=\"g\" cx=\"50%\" cy=\"40%\" r=\"60%\"><stop offset=\"0\" stop-color=\"#fff2c0\"/>"
        "<stop offset=\"1\" stop-color=\"#20306a\"/></radialGradient></defs>"
        "<rect x=\"0\" y=\"0\" width=\"200\" height=\"200\" fill=\"url(#g)\"/>"
        "<circle cx=\"55\" cy=\"38\" r=\"23\" fill=\"#c0504d\" fill-opacity=\"0.7\"/>"
        "<path d=\"M12 70 L90 8\" stroke=\"#112233\" stroke-width=\"1.5\"/>";
    for (const std::string& root : {std::string("viewBox=\"10,5 80 60\""), std::string("width=\"80\" height=\"60\"")}) {
        SCOPED_TRACE(root);
        const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
        const engine::Texture texture("bands.svg", std::vector<unsigned char>(svg.begin(), svg.end()), Texture::FileType::Svg, 80, 60);
        const engine::SharedSurface whole = engine::ImageDecoder::Decode(texture, 320, 241, 1);
        for (const int bands : {2, 3, 4}) {
            const engine::SharedSurface banded = engine::ImageDecoder::Decode(texture, 320, 241, bands);
            ASSERT_EQ(banded->w, 320);
            ASSERT_EQ(banded->h, 241);
            long total = 0, differing = 0;
            for (int y = 0; y < 241; ++y)
                for (int x = 0; x < 320 * 4; ++x) {
                    const int a = static_cast<const unsigned char*>(whole->pixels)[y * whole->pitch + x];
                    const int b = static_cast<const unsigned char*>(banded->pixels)[y * banded->pitch + x];
                    total += std::abs(a - b);
                    differing += a != b;
                }
            // The rasteriser walks each edge from where it enters the picture, so a band starting
            // mid-edge rounds its anti-aliasing a sub-sample differently here and there, along
            // edges only; a band a row out of place would change nearly every channel.
            const long channels = 320L * 241 * 4;
            EXPECT_LT(differing, channels / 100) << bands << " bands";
            EXPECT_LT(static_cast<double>(total) / static_cast<double>(channels), 0.5) << bands << " bands";
        }
    }
}

TEST(ImageDecoder, BadBytesAreAnErrorNamingTheFileAndWhatIsWrong) {
    const std::vector<unsigned char> png = render_test::SolidBitmap(Texture::FileType::Png, 6, 4, 10, 200, 30)->bytes();
    std::vector<unsigned char> damaged = png;
    damaged[png.size() - 14] ^= 0x40;  // inside the last IDAT chunk, just before its checksum
    const std::vector<unsigned char> withoutEnd(png.begin(), png.end() - 12);
    struct Case {
        const char* name;
        Texture::FileType type;
        std::vector<unsigned char> bytes;
        const char* reason;  // besides the file's name; none where the decoder's own words vary
    };
    const auto text = [](std::string_view t) { return std::vector<unsigned char>(t.begin(), t.end()); };
    const Case cases[] = {
        {"a PNG cut off in its header", Texture::FileType::Png, text(std::string_view("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18)),
         "the file is cut short after 18 bytes, before its IEND chunk"},
        {"a PNG cut off in its pixels", Texture::FileType::Png, std::vector<unsigned char>(png.begin(), png.end() - 20),
         "the file is cut short inside its IDAT chunk at byte"},
        {"a PNG without its end", Texture::FileType::Png, withoutEnd, "before its IEND chunk"},
        {"a PNG damaged in its pixels", Texture::FileType::Png, damaged,
         "its IDAT chunk at byte 33 is damaged (its checksum does not match)"},
        {"an SVG cut off", Texture::FileType::Svg, text("<svg xmlns='http://www.w3.org/2000/svg' width='4'"), nullptr},
        {"an empty JPEG", Texture::FileType::Jpg, {}, "the file is empty"},
        {"a JPEG of noise after its start", Texture::FileType::Jpg, text(std::string_view("\xFF\xD8\xFF\xDB\x00\x03\x99\x12\x34", 9)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texture texture("Sprites/bad.img", c.bytes, c.type, 4, 4);
        for (int size : {0, 2, 8}) {  // its own size, smaller, larger
            try {
                engine::ImageDecoder::Decode(texture, size, size);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("\"Sprites/bad.img\""), std::string::npos) << e.what();
                if (c.reason) {
                    EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
                }
            }
        }
    }
}

// The GPU policy, on a software renderer, which takes textures all the same.
TEST(ImageDecoder, ADrawingOfMoreShapesThanTheLimitIsRefusedNamingTheFile) {
    // Half the shapes at the top, half two groups down: every depth counts.
    const auto drawing = [](int shapes) {
        std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>";
        for (int i = 0; i < shapes / 2; ++i) svg += "<rect width='64' height='64' fill='#102030'/>";
        svg += "<g><g>";
        for (int i = shapes / 2; i < shapes; ++i) svg += "<circle cx='32' cy='32' r='8' fill='#405060'/>";
        svg += "</g></g></svg>";
        return std::vector<unsigned char>(svg.begin(), svg.end());
    };
    const Texture most("Sprites/most.svg", drawing(2000), Texture::FileType::Svg, 64, 64);
    EXPECT_EQ(Pixel(engine::ImageDecoder::Decode(most, 64, 64).get(), 32, 32), 0xFF405060u);
    const Texture over("Sprites/over.svg", drawing(2001), Texture::FileType::Svg, 64, 64);
    try {
        engine::ImageDecoder::Decode(over, 64, 64);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"Sprites/over.svg\": it draws 2001 shapes; at most 2000 are drawn"),
                  std::string::npos)
            << e.what();
    }
}

#if VESK_HAVE_LIBJPEG
// A JPEG of four inks (as print work and some cameras save them), of one ink mix throughout.
std::vector<unsigned char> CmykJpeg(int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x) {
        row[static_cast<std::size_t>(x) * 4 + 0] = 40;
        row[static_cast<std::size_t>(x) * 4 + 1] = 200;
        row[static_cast<std::size_t>(x) * 4 + 2] = 120;
        row[static_cast<std::size_t>(x) * 4 + 3] = 230;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW at = row.data();
        jpeg_write_scanlines(&info, &at, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Drawn smaller, a four-ink JPEG is the picture it is at its own size, resized: the decoder
// that scales as it decodes hands out red, green and blue only, and leaves such a file whole.
TEST(ImageDecoder, ACmykJpegDrawnSmallerIsItsWholeDecodingResized) {
    const Texture texture("Sprites/inks.jpg", CmykJpeg(64, 48), Texture::FileType::Jpg, 64, 48);
    const engine::SharedSurface whole = engine::ImageDecoder::Decode(texture, 0, 0);
    const std::uint32_t expected = Pixel(whole.get(), 32, 24);
    for (const int width : {32, 8}) {
        const engine::SharedSurface small = engine::ImageDecoder::Decode(texture, width, width * 3 / 4);
        ASSERT_EQ(small->w, width);
        ASSERT_EQ(small->h, width * 3 / 4);
        const std::uint32_t p = Pixel(small.get(), small->w / 2, small->h / 2);
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 2) << std::hex << p;
    }
}
#endif

// A PNG of the pixels `rgba` gives (0xRRGGBBAA), encoded by SDL_image.
std::shared_ptr<Texture> Png(int width, int height, std::uint32_t (*rgba)(int x, int y)) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch)[x] = rgba(x, y);
    std::vector<unsigned char> buffer(1 << 16);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    EXPECT_EQ(IMG_SavePNG_RW(surface, out, 0), 0) << IMG_GetError();
    buffer.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return std::make_shared<Texture>("Sprites/big.png", std::move(buffer), Texture::FileType::Png, width, height);
}

// A note (an ancillary chunk) whose checksum is wrong says nothing about the pixels: it is
// passed over, as libpng passes over it, and the picture is drawn at every size.
TEST(ImageDecoder, APngWithADamagedNoteIsDrawnAllTheSame) {
    std::vector<unsigned char> bytes = render_test::SolidBitmap(Texture::FileType::Png, 6, 4, 10, 200, 30)->bytes();
    // After the signature and the header chunk (8 + 25 bytes): tEXt "a\0b" with a wrong checksum.
    const unsigned char note[] = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 0xDE, 0xAD, 0xBE, 0xEF};
    bytes.insert(bytes.begin() + 33, std::begin(note), std::end(note));
    const Texture texture("Sprites/noted.png", bytes, Texture::FileType::Png, 6, 4);
    for (const int width : {0, 3}) {
        SCOPED_TRACE(width);
        const engine::SharedSurface s = engine::ImageDecoder::Decode(texture, width, width ? 2 : 0);
        EXPECT_EQ(Pixel(s.get(), s->w / 2, s->h / 2), 0xFF0AC81Eu);
    }
}

TEST(ImageDecoder, APngDrawnSmallerIsTheMeanOfThePixelsEachCoversWeightedByOpacity) {
    // Left half opaque red, right half clear blue: the blue must not tint what it is averaged into.
    const auto halves = [] { return Png(4, 2, [](int x, int) { return x < 2 ? 0xFF0000FFu : 0x0000FF00u; }); };
    // Red rising by 10 a column, 5 columns into 2: the first takes 3 of them, the second 2.
    const auto ramp = [] { return Png(5, 1, [](int x, int) { return (static_cast<std::uint32_t>(x) * 10u) << 24 | 0xFFu; }); };
    struct Case {
        const char* name;
        std::shared_ptr<Texture> texture;
        int width, height;
        std::vector<std::uint32_t> argb;  // row by row
    };
    const Case cases[] = {
        {"halves into two", halves(), 2, 1, {0xFFFF0000u, 0x00000000u}},
        {"halves into one", halves(), 1, 1, {0x80FF0000u}},
        {"a ramp into uneven parts", ramp(), 2, 1, {0xFF0A0000u, 0xFF230000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::SharedSurface s = engine::ImageDecoder::Decode(*c.texture, c.width, c.height);
        ASSERT_EQ(s->w, c.width);
        ASSERT_EQ(s->h, c.height);
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_EQ(Pixel(s.get(), i % c.width, i / c.width), c.argb[static_cast<std::size_t>(i)]) << "pixel " << i;
    }
}

TEST(ImageDecoder, APngWhosePixelsDoNotInflateIsAnErrorNamingTheFileAtAnySize) {
    const auto texture = Png(64, 64, [](int x, int y) { return static_cast<std::uint32_t>(x * 4) << 24 | static_cast<std::uint32_t>(y * 4) << 16 | 0xFFu; });
    std::vector<unsigned char> bytes = texture->bytes();
    // The compressed pixels turned to noise, under a checksum made for the noise: only inflating
    // them finds the fault.
    std::size_t at = 8;
    while (std::string(reinterpret_cast<const char*>(&bytes[at + 4]), 4) != "IDAT")
        at += 12 + (std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 | std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
    const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 | std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    for (std::size_t i = 2; i < length; ++i) bytes[at + 8 + i] = static_cast<unsigned char>(i * 37 + 11);
    const std::uint32_t crc = SDL_crc32(0, &bytes[at + 4], length + 4);
    for (int k = 0; k < 4; ++k) bytes[at + 8 + length + static_cast<std::size_t>(k)] = static_cast<unsigned char>(crc >> (24 - 8 * k));
    const Texture noise("Sprites/noise.png", bytes, Texture::FileType::Png, 64, 64);
    for (int size : {0, 16}) {
        SCOPED_TRACE(size);
        try {
            engine::ImageDecoder::Decode(noise, size, size);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("cannot decode the image \"Sprites/noise.png\""), std::string::npos) << e.what();
        }
    }
}

TEST(TextureCache, OnTheGpuVectorImagesShareAQuarterOctaveBucket) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    {
        engine::TextureCache cache(renderer, engine::TextureCache::Sizing::Buckets);
        const auto svg = render_test::SolidSvg(10, 10, "#ffffff");
        const auto png = render_test::SolidBitmap(Texture::FileType::Png, 10, 10, 1, 2, 3);
        const auto* a = cache.Find(svg, 10.5f, 10.5f, 0);
        const auto* b = cache.Find(svg, 11.5f, 11.5f, 0);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a, b);
        EXPECT_GE(a->scaleX, 1.15f);  // rounded up: never drawn blurrier than asked
        EXPECT_NE(cache.Find(svg, 40, 40, 0), a);
        EXPECT_EQ(cache.Find(png, 40, 40, 0)->scaleX, 1.0f);  // a bitmap stays at its own size
        EXPECT_EQ(cache.rasterCount(), 3u);
        cache.Sweep(engine::TextureCache::kIdleFrames + 1);
        EXPECT_EQ(cache.rasterCount(), 0u);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// A picture that cannot be decoded is a caught error naming it, once while its asset lives: the
// player shows caught errors whatever the game's log switch says.
TEST(TextureCache, APictureThatCannotBeDecodedIsACaughtErrorOnce) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    {
        engine::TextureCache cache(renderer, engine::TextureCache::Sizing::Exact);
        std::vector<unsigned char> cut = render_test::SolidBitmap(Texture::FileType::Png, 6, 4, 1, 2, 3)->bytes();
        cut.resize(cut.size() - 20);
        const auto bad = std::make_shared<Texture>("Sprites/cut.png", cut, Texture::FileType::Png, 6, 4);
        const std::size_t mark = engine::CaughtErrors::Count();
        EXPECT_EQ(cache.Find(bad, 6, 4, 0), nullptr);
        EXPECT_EQ(cache.Find(bad, 6, 4, 1), nullptr);
        const auto errors = engine::CaughtErrors::Since(mark);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find("\"Sprites/cut.png\": the file is cut short"), std::string::npos)
            << errors[0].message;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace
