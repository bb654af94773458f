#include "engine/image/PngRows.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "engine/sdl/SdlError.h"

#if VESK_HAVE_LIBPNG
#include <png.h>
#endif

namespace engine {

#if VESK_HAVE_LIBPNG
namespace {

// libpng reports a fault by calling back and expects no return: the callback jumps back to the
// setjmp in DecodeDown. Between the two only plain data lives, so the jump skips no destructor;
// the buffers are made before it and filled through references.
struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    char error[200];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "the file ends inside its pixels");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

[[noreturn]] void Fault(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (an unknown chunk, a checksum libpng was told to pass) change nothing drawn.
void Warning(png_structp, png_const_charp) {}

struct Buffers {
    std::vector<unsigned char> row;       // one row of the file, as RGBA
    std::vector<std::uint64_t> sums;      // per pixel of the result's row: opacity-weighted R, G, B, and opacity
    std::vector<std::uint32_t> columnOf;  // the result's column each column of the file falls in
    std::vector<std::uint32_t> columns;   // how many of the file's columns each result column takes
};

// Writes the result's row `y` from the sums of `rows` rows of the file, and clears them.
void EmitRow(SDL_Surface* out, int y, std::uint32_t rows, Buffers& b) {
    auto* pixels = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch);
    for (int x = 0; x < out->w; ++x) {
        std::uint64_t* s = &b.sums[static_cast<std::size_t>(x) * 4];
        const std::uint64_t covered = std::uint64_t{b.columns[static_cast<std::size_t>(x)]} * rows;
        const std::uint64_t alpha = s[3];
        std::uint32_t argb = 0;
        if (alpha > 0) {
            const auto channel = [&](int c) { return static_cast<std::uint32_t>((s[c] + alpha / 2) / alpha); };
            const auto a = static_cast<std::uint32_t>((alpha + covered / 2) / covered);
            argb = (a << 24) | (channel(0) << 16) | (channel(1) << 8) | channel(2);
        }
        pixels[x] = argb;
        s[0] = s[1] = s[2] = s[3] = 0;
    }
}

// 1: decoded into `out`; 0: interlaced, not read. Faults jump out through Fault.
int ReadRows(png_structp png, png_infop info, int width, int height, Buffers& b, SDL_Surface* out) {
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE) return 0;
    if (w < static_cast<png_uint_32>(width) || h < static_cast<png_uint_32>(height))
        png_error(png, "the file is smaller than the size asked for");
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "its pixels do not come out as RGBA");

    b.row.resize(static_cast<std::size_t>(w) * 4);
    b.sums.assign(static_cast<std::size_t>(width) * 4, 0);
    b.columnOf.resize(w);
    b.columns.assign(static_cast<std::size_t>(width), 0);
    for (png_uint_32 x = 0; x < w; ++x) {
        b.columnOf[x] = static_cast<std::uint32_t>(std::uint64_t{x} * static_cast<std::uint64_t>(width) / w);
        ++b.columns[b.columnOf[x]];
    }
    int target = 0;
    std::uint32_t rows = 0;
    for (png_uint_32 y = 0; y < h; ++y) {
        png_read_row(png, b.row.data(), nullptr);
        const unsigned char* p = b.row.data();
        for (png_uint_32 x = 0; x < w; ++x, p += 4) {
            std::uint64_t* s = &b.sums[static_cast<std::size_t>(b.columnOf[x]) * 4];
            const std::uint64_t a = p[3];
            s[0] += p[0] * a;
            s[1] += p[1] * a;
            s[2] += p[2] * a;
            s[3] += a;
        }
        ++rows;
        const auto next = static_cast<int>(std::uint64_t{y + 1} * static_cast<std::uint64_t>(height) / h);
        if (next != target || y + 1 == h) {
            EmitRow(out, target, rows, b);
            target = next;
            rows = 0;
        }
    }
    png_read_end(png, nullptr);
    return 1;
}

}  // namespace

bool PngRows::Available() { return true; }

SharedSurface PngRows::DecodeDown(const std::vector<unsigned char>& bytes, int width, int height, const std::string& name) {
    Source source{bytes.data(), bytes.size(), 0, {}};
    Buffers buffers;
    SharedSurface out(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), SdlDeleter{});
    if (!out) throw SdlError("cannot make room for the image " + name);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, &Fault, &Warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("cannot decode the image " + name + ": libpng could not start");
    }
    png_set_read_fn(png, &source, &ReadBytes);
    SDL_Surface* into = out.get();
    volatile int read = -1;
    if (setjmp(png_jmpbuf(png)) == 0) read = ReadRows(png, info, width, height, buffers, into);
    png_destroy_read_struct(&png, &info, nullptr);
    if (read < 0) throw std::runtime_error("cannot decode the image " + name + ": " + source.error);
    if (read == 0) return nullptr;
    return out;
}

#else

bool PngRows::Available() { return false; }

SharedSurface PngRows::DecodeDown(const std::vector<unsigned char>&, int, int, const std::string&) { return nullptr; }

#endif

}  // namespace engine
