#include "engine/image/SvgRaster.h"

#include <SDL_image.h>
#include <emscripten.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/image/ImageDecoder.h"

// The SVG parser SDL_image's own loader compiles in, compiled the same way: its functions are
// this file's own, so they clash with nothing in SDL_image.
#define NSVG_EXPORT static
#define NANOSVG_IMPLEMENTATION
#include <nanosvg/nanosvg.h>

// engine/platform/web/canvas2d.js: draws the shapes written below on a 2-D canvas of
// width x height and copies its straight-alpha RGBA pixels to `into`. 0 when the browser has no
// such canvas.
extern "C" int vesk_canvas_draw_svg(const float* commands, int count, int width, int height, unsigned char* into);

namespace engine::svg {
namespace {

// The browser's 2-D canvas draws a picture's shapes in a few milliseconds where the rasteriser,
// compiled to wasm on the page's one thread, takes tens (a full-screen picture with gradients
// every scene, and three times the pixels on a phone). It draws them as the rasteriser does:
// the same shapes in the same order, the same colours at the same places, the same straight
// alpha out. The pictures it cannot draw alike are drawn by the rasteriser as before.

enum Op { kFill = 1, kStroke = 2 };
enum Paint { kColour = 1, kLinear = 2, kCircle = 3, kMapped = 4 };

// The rasteriser's colour arithmetic on its packed colours (red in the low byte), so that a
// gradient's stops are exactly the colours of the rasteriser's table.
std::uint32_t Pack(int r, int g, int b, int a) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16) |
           (static_cast<std::uint32_t>(a) << 24);
}
int Part(std::uint32_t c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFFu); }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

std::uint32_t WithOpacity(std::uint32_t c, float opacity) {
    const int iu = static_cast<int>(Clamp(opacity, 0.0f, 1.0f) * 256.0f);
    return Pack(Part(c, 0), Part(c, 1), Part(c, 2), (Part(c, 3) * iu) >> 8);
}

std::uint32_t Mix(std::uint32_t c0, std::uint32_t c1, float u) {
    const int iu = static_cast<int>(Clamp(u, 0.0f, 1.0f) * 256.0f);
    int v[4];
    for (int k = 0; k < 4; ++k) v[k] = (Part(c0, k) * (256 - iu) + Part(c1, k) * iu) >> 8;
    return Pack(v[0], v[1], v[2], v[3]);
}

// The rasteriser's 256 colours of a gradient, from its stops; false for a gradient of fewer than
// two stops, whose table the rasteriser fills past the stops it has.
using Table = std::array<std::uint32_t, 256>;
bool TableOf(const NSVGgradient& g, float opacity, Table& table) {
    if (g.nstops < 2) return false;
    table.fill(0);
    const NSVGgradientStop* stops = g.stops;
    std::uint32_t ca = WithOpacity(stops[0].color, opacity), cb = 0;
    float ua = Clamp(stops[0].offset, 0, 1);
    float ub = Clamp(stops[g.nstops - 1].offset, ua, 1);
    int ia = static_cast<int>(ua * 255.0f);
    int ib = static_cast<int>(ub * 255.0f);
    for (int i = 0; i < ia; ++i) table[static_cast<std::size_t>(i)] = ca;
    for (int i = 0; i < g.nstops - 1; ++i) {
        ca = WithOpacity(stops[i].color, opacity);
        cb = WithOpacity(stops[i + 1].color, opacity);
        ua = Clamp(stops[i].offset, 0, 1);
        ub = Clamp(stops[i + 1].offset, 0, 1);
        ia = static_cast<int>(ua * 255.0f);
        ib = static_cast<int>(ub * 255.0f);
        const int count = ib - ia;
        if (count <= 0) continue;
        float u = 0;
        const float du = 1.0f / static_cast<float>(count);
        for (int j = 0; j < count; ++j) {
            table[static_cast<std::size_t>(ia + j)] = Mix(ca, cb, u);
            u += du;
        }
    }
    for (int i = ib; i < 256; ++i) table[static_cast<std::size_t>(i)] = cb;
    return true;
}

struct Writer {
    std::vector<float>& out;
    void Put(float v) { out.push_back(v); }
    void Put(double v) { out.push_back(static_cast<float>(v)); }
    void Put(int v) { out.push_back(static_cast<float>(v)); }
    void Colour(std::uint32_t c) {
        for (int k = 0; k < 4; ++k) Put(Part(c, k));
    }
};

// Whether the straight line from table[s] to table[e] passes within one step of every colour
// between them.
bool Straight(const Table& table, int s, int e) {
    for (int i = s + 1; i < e; ++i)
        for (int k = 0; k < 4; ++k) {
            const int a = Part(table[static_cast<std::size_t>(s)], k), b = Part(table[static_cast<std::size_t>(e)], k);
            const float expected = static_cast<float>(a) + static_cast<float>((b - a) * (i - s)) / static_cast<float>(e - s);
            if (std::fabs(static_cast<float>(Part(table[static_cast<std::size_t>(i)], k)) - expected) > 1.0f) return false;
        }
    return true;
}

// The table as the canvas's colour stops. The rasteriser takes the colour of table[i] for a
// place in [i/255, (i+1)/255), so each stop sits in the middle of its step. The canvas draws a
// gradient of many stops several times slower than one of few, so only the ends of the runs the
// canvas's own blend between two stops gives again are kept.
void PutStops(Writer& w, const Table& table) {
    std::vector<int> kept{0};
    for (int s = 0; s < 255;) {
        // The farthest end found by doubling the step, then halving it: each run kept is checked
        // whole, and the tables are straight between the gradient's own stops.
        int good = s + 1, step = 1;
        while (good + step <= 255 && Straight(table, s, good + step)) good += step, step *= 2;
        for (; step > 0; step /= 2)
            if (good + step <= 255 && Straight(table, s, good + step)) good += step;
        kept.push_back(good);
        s = good;
    }
    w.Put(static_cast<int>(kept.size()));
    for (int i : kept) {
        w.Put(i == 255 ? 1.0f : (static_cast<float>(i) + 0.5f) / 255.0f);
        w.Colour(table[static_cast<std::size_t>(i)]);
    }
}

bool OneColour(const Table& table) {
    return std::all_of(table.begin(), table.end(), [&](std::uint32_t c) { return c == table[0]; });
}

// A paint as the canvas takes it; false when the canvas cannot paint it as the rasteriser does.
// The rasteriser reads a gradient at each pixel's top left corner, the canvas at its middle:
// the canvas's gradient is moved by half a pixel to read the same colour there. Past its ends a
// gradient keeps its end colours whatever its spread method, in both.
bool PutPaint(Writer& w, const NSVGpaint& paint, float opacity, bool stroke) {
    if (paint.type == NSVG_PAINT_COLOR) {
        w.Put(kColour);
        w.Colour(WithOpacity(paint.color, opacity));
        return true;
    }
    const NSVGgradient& g = *paint.gradient;
    Table table;
    if (!TableOf(g, opacity, table)) return false;
    if (OneColour(table)) {
        w.Put(kColour);
        w.Colour(table[0]);
        return true;
    }
    // From the picture's pixels to the gradient's space: gx = t0 x + t2 y + t4, gy = t1 x + t3 y + t5.
    const double t0 = g.xform[0], t1 = g.xform[1], t2 = g.xform[2], t3 = g.xform[3], t4 = g.xform[4], t5 = g.xform[5];
    if (paint.type == NSVG_PAINT_LINEAR_GRADIENT) {
        // Along gy only: the line from where gy is 0 to where it is 1, across the lines of equal gy.
        const double n = t1 * t1 + t3 * t3;
        if (!(n > 1e-20)) {
            w.Put(kColour);
            w.Colour(table[static_cast<std::size_t>(Clamp(static_cast<float>(t5) * 255.0f, 0, 255.0f))]);
            return true;
        }
        const double x0 = -t5 * t1 / n + 0.5, y0 = -t5 * t3 / n + 0.5;
        w.Put(kLinear);
        w.Put(x0), w.Put(y0), w.Put(x0 + t1 / n), w.Put(y0 + t3 / n);
        PutStops(w, table);
        return true;
    }
    // Radial: by the distance from the centre in gradient space, the focal point unused.
    const double det = t0 * t3 - t2 * t1;
    if (!(std::fabs(det) > 1e-12)) return false;
    const double cx = -(t3 * t4 - t2 * t5) / det + 0.5, cy = -(t0 * t5 - t1 * t4) / det + 0.5;
    const double l1 = t0 * t0 + t1 * t1, l2 = t2 * t2 + t3 * t3, dot = t0 * t2 + t1 * t3;
    if (std::fabs(l1 - l2) <= 1e-3 * (l1 + l2) && std::fabs(dot) <= 1e-3 * (l1 + l2)) {
        // A circle in the picture too.
        w.Put(kCircle);
        w.Put(cx), w.Put(cy), w.Put(1.0 / std::sqrt((l1 + l2) / 2));
    } else {
        // An ellipse: the canvas paints a fill through the map from gradient space to the
        // picture's; a stroke it would widen by that map too.
        if (stroke) return false;
        w.Put(kMapped);
        w.Put(t3 / det), w.Put(-t1 / det), w.Put(-t2 / det), w.Put(t0 / det), w.Put(cx), w.Put(cy);
    }
    PutStops(w, table);
    return true;
}

void PutPaths(Writer& w, const NSVGshape& shape, bool stroke) {
    int count = 0;
    for (const NSVGpath* p = shape.paths; p; p = p->next) ++count;
    w.Put(count);
    for (const NSVGpath* p = shape.paths; p; p = p->next) {
        if (p->npts < 1) {
            w.Put(0), w.Put(0);
            continue;
        }
        const float* pts = p->pts;
        const int last = 2 * (p->npts - 1);
        // A stroke whose ends meet is joined there, as a closed path, as the rasteriser does.
        const float dx = pts[last] - pts[0], dy = pts[last + 1] - pts[1];
        const bool closed = p->closed || (stroke && dx * dx + dy * dy < 0.01f * 0.01f);
        w.Put(closed ? 1 : 0);
        w.Put(p->npts);
        w.out.insert(w.out.end(), pts, pts + 2 * p->npts);
    }
}

// The shapes as the canvas's commands, in the rasteriser's order: each visible shape's fill,
// then its stroke. False when one of them is painted in a way the canvas does not match.
bool Commands(const NSVGimage& image, std::vector<float>& out) {
    Writer w{out};
    for (const NSVGshape* s = image.shapes; s; s = s->next) {
        if (!(s->flags & NSVG_FLAGS_VISIBLE)) continue;
        if (s->fill.type != NSVG_PAINT_NONE) {
            w.Put(kFill);
            if (!PutPaint(w, s->fill, s->opacity, false)) return false;
            w.Put(s->fillRule == NSVG_FILLRULE_EVENODD ? 1 : 0);
            PutPaths(w, *s, false);
        }
        if (s->stroke.type != NSVG_PAINT_NONE && s->strokeWidth > 0.01f) {
            w.Put(kStroke);
            if (!PutPaint(w, s->stroke, s->opacity, true)) return false;
            w.Put(s->strokeWidth);
            w.Put(static_cast<int>(s->strokeLineJoin));
            w.Put(static_cast<int>(s->strokeLineCap));
            w.Put(s->miterLimit);
            w.Put(static_cast<int>(s->strokeDashCount));
            for (int i = 0; i < s->strokeDashCount; ++i) w.Put(s->strokeDashArray[i]);
            w.Put(s->strokeDashOffset);
            PutPaths(w, *s, true);
        }
    }
    return true;
}

// The rasteriser gives a pixel it left clear the average colour of its drawn neighbours (left,
// right, above, below, skipping the first column and row as it does), so that a scaled picture
// does not darken at its edges; the canvas leaves them black.
void Defringe(unsigned char* image, int w, int h, int stride) {
    for (int y = 0; y < h; ++y) {
        unsigned char* row = image + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < w; ++x, row += 4) {
            if (row[3] != 0) continue;
            int r = 0, g = 0, b = 0, n = 0;
            const auto take = [&](const unsigned char* p) { r += p[0], g += p[1], b += p[2], ++n; };
            if (x - 1 > 0 && row[-1] != 0) take(row - 4);
            if (x + 1 < w && row[7] != 0) take(row + 4);
            if (y - 1 > 0 && row[-stride + 3] != 0) take(row - stride);
            if (y + 1 < h && row[stride + 3] != 0) take(row + stride);
            if (n > 0) {
                row[0] = static_cast<unsigned char>(r / n);
                row[1] = static_cast<unsigned char>(g / n);
                row[2] = static_cast<unsigned char>(b / n);
            }
        }
    }
}

// The largest side the canvas is asked for; past it, the rasteriser.
constexpr int kCanvasSide = 16384;

bool g_canvasAllowed = true;
// Documents the rasteriser drew since the count was last cleared (for the page's tests).
int g_rasterised = 0;

SurfacePtr Rasterised(const char* text, std::size_t size) {
    ++g_rasterised;
    SDL_RWops* bytes = SDL_RWFromConstMem(text, static_cast<int>(size));
    if (!bytes) return nullptr;
    SurfacePtr drawn(IMG_LoadSVG_RW(bytes));
    SDL_RWclose(bytes);
    return drawn;
}

// A surface whose every pixel is about to be written: SDL clears a new one first, which for a
// phone's screenful is milliseconds. Its pixels are SDL's own, freed with it.
SurfacePtr Uncleared(int width, int height) {
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    void* pixels = SDL_SIMDAlloc(size);
    if (!pixels) {
        SDL_OutOfMemory();
        return nullptr;
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        SDL_SIMDFree(pixels);
        return nullptr;
    }
    surface->flags = (surface->flags & ~static_cast<Uint32>(SDL_PREALLOC)) | SDL_SIMD_ALIGNED;
    return surface;
}

struct ImageDeleter {
    void operator()(NSVGimage* image) const { nsvgDelete(image); }
};

}  // namespace

SurfacePtr DrawDocument(const char* text, std::size_t size) {
    if (!g_canvasAllowed) return Rasterised(text, size);
    // The parser writes into the text it reads, which must end in a zero.
    std::string copy(text, size);
    const std::unique_ptr<NSVGimage, ImageDeleter> image(nsvgParse(copy.data(), "px", 96.0f));
    if (!image || !(image->width > 0.0f) || !(image->height > 0.0f)) {
        IMG_SetError("Couldn't parse SVG image");
        return nullptr;
    }
    const int width = static_cast<int>(std::ceil(image->width)), height = static_cast<int>(std::ceil(image->height));
    if (width > kCanvasSide || height > kCanvasSide) return Rasterised(text, size);
    std::vector<float> commands;
    if (!Commands(*image, commands)) return Rasterised(text, size);
    // Nothing drawn: a clear surface.
    if (commands.empty()) return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    SurfacePtr surface = Uncleared(width, height);
    if (!surface) return nullptr;
    auto* pixels = static_cast<unsigned char*>(surface->pixels);
    if (surface->pitch != width * 4 ||
        !vesk_canvas_draw_svg(commands.data(), static_cast<int>(commands.size()), width, height, pixels))
        return Rasterised(text, size);
    Defringe(pixels, width, height, surface->pitch);
    return surface;
}

}  // namespace engine::svg

// For the page's tests: the picture file at `path` in the program's file system, decoded as the
// game decodes it at width x height (0 x 0: its own size), with the canvas or with the
// rasteriser alone, written as a PNG to `out`. 1 when the canvas drew every document of it, 0
// when the rasteriser drew some, -1 when it could not be decoded (the reason on the console).
extern "C" EMSCRIPTEN_KEEPALIVE int vesk_svg_decode(const char* path, int width, int height, int canvas, const char* out) {
    using namespace engine;
    svg::g_canvasAllowed = canvas != 0;
    svg::g_rasterised = 0;
    int result = -1;
    try {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in && !in.eof()) throw std::runtime_error(std::string("cannot read ") + path);
        const auto texture = Texture::FromFile(path, std::move(bytes));
        const SharedSurface drawn = ImageDecoder::Decode(*texture, width, height);
        if (IMG_SavePNG(drawn.get(), out) != 0) throw std::runtime_error(std::string("cannot write ") + out + ": " + IMG_GetError());
        result = svg::g_rasterised == 0 ? 1 : 0;
    } catch (const std::exception& e) {
        fprintf(stderr, "vesk_svg_decode: %s\n", e.what());
    }
    svg::g_canvasAllowed = true;
    return result;
}
