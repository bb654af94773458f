/*
 * Takes SVG documents with parts that a plain rasteriser is not given to draw (masks, clip paths,
 * filters, text, embedded pictures, the opacity of overlapping content) and composes them from
 * separate layers. The PreparedSvg constructor parses the file once and rewrites its tree in a
 * fixed order: styles become attributes, uses become copies, colours become plain hex, and the
 * elements that need a layer are marked. Draw then walks the marked tree in paint order. Runs of
 * unmarked siblings are written out as small documents for the caller's rasterise function, while
 * marked elements get a canvas of their own that is laid over what is already there. PlainAt
 * writes the same rewritten tree as one document, without composing anything. The two sides share
 * the marks, kept as attributes on the tree, and a resources node beside the drawing that holds
 * masks, clip paths and filters.
 */
#include "engine/image/SvgLayers.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/SvgSupport.h"
#include "engine/image/SvgColor.h"
#include "engine/image/SvgText.h"
#include "engine/sdl/SdlError.h"

namespace engine::svg {
namespace {

// ---- the document's own vocabulary -------------------------------------------------------

constexpr const char* kLayer = "vesk:layer";  // drawn as a layer of its own and composed
// An element can carry this mark and kLayer together, so Content tests kLayer first. The shared
// prefix matters: Writer leaves out attributes that start with it, so the marks do not reach the
// rasteriser.
constexpr const char* kHolds = "vesk:holds";  // holds such a layer somewhere inside
// Such a shape cannot take an opacity below 1 directly. The inner half of a stroke lies over the
// fill, so at 0.5 the fill would show through it; the two must be painted solid and faded
// together.
constexpr const char* kBoth = "vesk:both";    // a shape whose fill and stroke are both painted

// These elements paint by themselves and are counted as one unit by Marks; what they may hold is
// not looked at.
bool IsShape(std::string_view name) {
    return name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
           name == "polyline" || name == "polygon";
}
// Clean and ResolveUses rename nested svg elements, switches and symbols to g, so in the rewritten
// tree these are chiefly the root, g and a.
bool IsContainer(std::string_view name) { return name == "g" || name == "svg" || name == "a" || name == "switch"; }
// Layer applies these four itself, so they are left out when a marked element is written for the
// rasteriser. Left in, an opacity of 0.5 would be applied twice and come out as 0.25. An unmarked
// shape keeps its opacity, which the rasteriser then applies.
bool IsLayerAttribute(std::string_view name) {
    return name == "opacity" || name == "mask" || name == "clip-path" || name == "filter";
}

// The properties a style="..." may set that the rasteriser reads as attributes, or that the
// composition here reads.
constexpr std::array kProperties = {
    "fill", "fill-opacity", "fill-rule", "stroke", "stroke-width", "stroke-opacity", "stroke-dasharray",
    "stroke-dashoffset", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "opacity", "display",
    "stop-color", "stop-opacity", "color", "mask", "clip-path", "filter", "flood-color", "flood-opacity",
    "clip-rule", "mask-type", "font-size", "visibility", "font-weight", "text-anchor", "font-family",
    "color-interpolation-filters",
};

// Text of nothing but blanks gives an empty string, the same as a missing attribute, so callers
// test one case.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// Overwrites an attribute in place or appends it, so a name is not written twice on one element.
// This is what lets a later style override an earlier one.
void Set(pugi::xml_node e, const char* name, const std::string& value) {
    pugi::xml_attribute a = e.attribute(name);
    if (!a) a = e.append_attribute(name);
    a = value.c_str();
}

// Reads the leading number and ignores a unit after it: "12px" gives 12. A percentage becomes a
// fraction, "50%" giving 0.5, so callers that mean a share of some length must multiply by it.
// Text without a leading number gives `otherwise`.
double Number(const char* text, double otherwise) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text) return otherwise;
    return *end == '%' ? v / 100 : v;
}

// A missing or unreadable attribute counts as fully opaque; anything else is held to 0..1.
double Fraction(const pugi::xml_node& e, const char* name) {
    const pugi::xml_attribute a = e.attribute(name);
    return a ? std::clamp(Number(a.value(), 1), 0.0, 1.0) : 1.0;
}

// ---- transforms ----------------------------------------------------------------------------

struct Affine {
    // In the order of SVG's matrix(a b c d e f): x becomes a*x + c*y + e and y becomes b*x + d*y +
    // f. The defaults are the identity.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // The right-hand transform is applied first. A translation by 10 times a scale by 2 takes x =
    // 3 to 2 * 3 + 10 = 16; the other way round it would be 26.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
                b * o.e + d * o.f + f};
    }
    std::array<double, 2> Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    std::optional<Affine> Inverse() const {
        const double det = a * d - b * c;
        // A transform that flattens the plane to a line or a point has no way back. Callers take
        // the empty result to mean there is nothing to draw.
        if (std::abs(det) < 1e-12) return std::nullopt;
        return Affine{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
    }
};

// Reads a list such as "translate(10 0) scale(2)" from left to right, multiplying each new
// transform on the right, so that the last one written acts first on a point. Empty text gives the
// identity, and so does a name it does not know, which leaves the rest of the list in effect.
Affine ParseTransform(const char* text) {
    Affine m;
    const char* at = text;
    for (;;) {
        while (*at && !std::isalpha(static_cast<unsigned char>(*at))) ++at;
        if (!*at) break;
        const char* nameStart = at;
        while (std::isalpha(static_cast<unsigned char>(*at))) ++at;
        const std::string name(nameStart, at);
        while (*at && *at != '(') ++at;
        if (!*at) break;
        ++at;
        std::vector<double> v;
        for (;;) {
            while (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
            if (*at == ')' || !*at) break;
            char* end = nullptr;
            const double n = std::strtod(at, &end);
            // An argument that is not a number ends the argument list, but what was read so far is
            // still used; the text is then skipped up to the closing bracket so the next transform
            // starts cleanly.
            if (end == at) break;
            v.push_back(n);
            at = end;
        }
        while (*at && *at != ')') ++at;
        if (*at) ++at;
        const auto arg = [&](std::size_t i, double otherwise) { return i < v.size() ? v[i] : otherwise; };
        constexpr double kRadians = 3.14159265358979323846 / 180;
        Affine t;
        // A matrix needs exactly six numbers. With any other count `t` stays the identity.
        if (name == "matrix" && v.size() == 6) {
            t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (name == "translate") {
            t.e = arg(0, 0);
            t.f = arg(1, 0);
        } else if (name == "scale") {
            t.a = arg(0, 1);
            // A single factor scales both axes: scale(2) is scale(2 2).
            t.d = arg(1, t.a);
        } else if (name == "rotate") {
            const double r = arg(0, 0) * kRadians, cx = arg(1, 0), cy = arg(2, 0);
            const Affine rotation{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            // Moves the centre to the origin, turns, and moves it back. With rotate(90 10 10) the
            // point (20, 10) becomes (10, 0), turns to (0, 10) and ends at (10, 20).
            t = Affine{1, 0, 0, 1, cx, cy} * rotation * Affine{1, 0, 0, 1, -cx, -cy};
        } else if (name == "skewX") {
            t.c = std::tan(arg(0, 0) * kRadians);
        } else if (name == "skewY") {
            t.b = std::tan(arg(0, 0) * kRadians);
        }
        m = m * t;
    }
    return m;
}

// ---- pixels --------------------------------------------------------------------------------

// A layer: premultiplied red, green, blue and alpha bytes, row after row, covering the pixels
// [ox, ox + w) x [oy, oy + h) of the band drawn. `empty` is set on a new canvas that parts of
// the picture are drawn onto, until the first is: that one is taken as it is.
struct Canvas {
    int ox = 0, oy = 0, w = 0, h = 0;
    std::vector<std::uint8_t> px;
    // While this is set the pixels are known to be blank, so the first layer can hand over its
    // buffer or be converted straight into it instead of being blended.
    bool empty = false;
    // The picture itself, at the top of the layers: its pixels are the first part drawn, as the
    // rasteriser gave them (straight alpha, red first), and what comes after is laid over them
    // where it draws, so that a picture with a small layer costs little more than one without.
    bool top = false;
    // On the top canvas the pixels live here and `px` stays without any: Draw builds that canvas
    // with no rows and sets its height afterwards. Code that reads `px` must therefore be kept to
    // canvases that are not the top.
    SharedSurface straight;
    Canvas(int x, int y, int width, int height)
        : ox(x), oy(y), w(width), h(height), px(static_cast<std::size_t>(width) * height * 4, 0) {}
    // Coordinates count from the canvas's own corner, not the band's, so callers subtract ox and
    // oy first. Nothing is checked here; callers clip beforehand.
    std::uint8_t* At(int x, int y) { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
    bool SameArea(const Canvas& o) const { return ox == o.ox && oy == o.oy && w == o.w && h == o.h; }
};
// A blank canvas over the same pixels, with the flags at their defaults. Two canvases of the same
// area can be combined by running one index through both.
Canvas Like(const Canvas& c) { return Canvas(c.ox, c.oy, c.w, c.h); }

// The product of two values of 0..255 where 255 stands for one, rounded to the nearest: Mul(200,
// 128) is (25600 + 127) / 255 = 100. Multiplying by 255 changes nothing.
inline std::uint8_t Mul(int a, int b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

// A premultiplied pixel laid over a straight one.
inline void OverStraight(std::uint8_t* d, const std::uint8_t* s) {
    // The source's colour already contains its opacity, the target's does not, so the result has
    // to be divided by the combined opacity. Clear and solid source pixels are settled first,
    // since neither needs that division.
    const int sa = s[3];
    if (sa == 0) return;
    if (sa == 255) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        return;
    }
    // `below` is how much of the old pixel still shows. Laying {128, 0, 0, 128} over solid blue
    // {0, 0, 255, 255} gives below = 127 and out = 255, so red becomes 128 and blue 127, and the
    // pixel stays solid.
    const int below = (d[3] * (255 - sa) + 127) / 255;
    const int out = sa + below;
    if (out == 0) return;
    // Both terms are scaled by 255 before the division by `out`; half of `out` rounds to the
    // nearest, and the limit catches a sum that rounding pushed past 255.
    for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>(std::min(255, (s[k] * 255 + d[k] * below + out / 2) / out));
    d[3] = static_cast<std::uint8_t>(out);
}

// Steps by the surface's pitch, since a row in memory may be longer than its pixels.
std::uint8_t* StraightAt(SDL_Surface* s, int x, int y) {
    return static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch + x * 4;
}

// A surface in the rasteriser's order (red, green, blue, alpha bytes), converted when it is not.
SharedSurface InRasterOrder(SurfacePtr s) {
    // A surface already in this order, and readable without locking, is passed on as it is with no
    // copy. Later code reads and writes its pixels directly, which is why one that needs locking
    // is converted too.
    if (s->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(s)) return SharedSurface(std::move(s));
    SharedSurface converted(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0), SdlDeleter{});
    if (!converted) throw SdlError("cannot convert a layer");
    return converted;
}

// `layer` laid over `into`, where their areas meet.
void Over(Canvas& into, Canvas&& layer) {
    if (into.top) {
        if (!into.straight) {
            // The picture's memory is made when a layer comes before any rasterised run. When a
            // run comes first, OverSurface takes that run's surface as the picture instead.
            into.straight = SharedSurface(SDL_CreateRGBSurfaceWithFormat(0, into.w, into.h, 32, SDL_PIXELFORMAT_RGBA32), SdlDeleter{});
            if (!into.straight) throw SdlError("cannot make room for a picture");
        }
        // The top canvas starts at (0, 0), so the layer's own offset is already its position in
        // the picture.
        const int x0 = std::max(0, layer.ox), x1 = std::min(into.w, layer.ox + layer.w);
        const int y0 = std::max(0, layer.oy), y1 = std::min(into.h, layer.oy + layer.h);
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* d = StraightAt(into.straight.get(), x0, y);
            const std::uint8_t* src = layer.At(x0 - layer.ox, y - layer.oy);
            for (int x = x0; x < x1; ++x, d += 4, src += 4) OverStraight(d, src);
        }
        return;
    }
    // With the same area and nothing drawn yet, the layer's buffer is swapped in whole. With
    // another area the pixels are blended below, which over a blank canvas gives the same colours.
    if (into.empty && into.SameArea(layer)) {
        into.px.swap(layer.px);
        into.empty = false;
        return;
    }
    // The shared area of both, in the band's coordinates. Where they do not meet, an end comes
    // before its start and the loops run zero times.
    const int x0 = std::max(into.ox, layer.ox), x1 = std::min(into.ox + into.w, layer.ox + layer.w);
    const int y0 = std::max(into.oy, layer.oy), y1 = std::min(into.oy + into.h, layer.oy + layer.h);
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* d = into.At(x0 - into.ox, y - into.oy);
        const std::uint8_t* s = layer.At(x0 - layer.ox, y - layer.oy);
        for (int x = x0; x < x1; ++x, d += 4, s += 4) {
            const int sa = s[3];
            if (sa == 0) continue;
            if (sa == 255) {
                std::memcpy(d, s, 4);
                continue;
            }
            // Premultiplied blending treats colour and opacity alike: the layer's value plus what
            // shows through of the old one. A layer value of 128 at opacity 128 over 255 gives 128
            // + Mul(255, 127) = 255.
            for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>(s[k] + Mul(d[k], 255 - sa));
        }
    }
    // Once something has been laid here the canvas may no longer be replaced whole, or a later
    // layer would wipe out this one.
    into.empty = false;
}
// For a layer its caller still needs. The other overload may take the layer's buffer, so it is
// given a copy.
void Over(Canvas& into, const Canvas& layer) {
    Canvas copy = layer;
    Over(into, std::move(copy));
}

// In premultiplied pixels fading means scaling all four channels alike. The factor is rounded to a
// 255th: 0.5 becomes 128.
void Scale(Canvas& c, double factor) {
    const int f = static_cast<int>(std::lround(std::clamp(factor, 0.0, 1.0) * 255));
    for (std::uint8_t& v : c.px) v = Mul(v, f);
}

// A rasterised document's surface as a premultiplied layer, composed over `into`.
// (On the picture itself, the surface may cover only part of it, from (dx, dy) on.)
void OverSurface(Canvas& into, SurfacePtr drawn, int dx = 0, int dy = 0) {
    if (into.top && into.straight) {
        SharedSurface part = InRasterOrder(std::move(drawn));
        // Pixels are addressed directly below, so a surface that would reach outside the picture
        // is refused before anything is written.
        if (dx < 0 || dy < 0 || dx + part->w > into.w || dy + part->h > into.h)
            throw std::runtime_error("a layer came out at the wrong size");
        for (int y = 0; y < part->h; ++y) {
            std::uint8_t* d = StraightAt(into.straight.get(), dx, dy + y);
            const std::uint8_t* src = StraightAt(part.get(), 0, y);
            for (int x = 0; x < part->w; ++x, d += 4, src += 4) {
                const int a = src[3];
                if (a == 0) continue;
                // The rasteriser's pixels are straight and OverStraight expects a premultiplied
                // source, so the colours are multiplied here, one pixel at a time, without a
                // canvas in between.
                const std::uint8_t premultiplied[4] = {Mul(src[0], a), Mul(src[1], a), Mul(src[2], a), src[3]};
                OverStraight(d, premultiplied);
            }
        }
        return;
    }
    // From here on the surface has to cover the canvas exactly, and dx and dy play no part. Flush
    // passes a smaller surface just for a top canvas that already has its picture.
    if (drawn->w != into.w || drawn->h != into.h) throw std::runtime_error("a layer came out at the wrong size");
    // The first part of the picture becomes the picture itself, without a blend or a premultiplied
    // copy.
    if (into.top) {
        into.straight = InRasterOrder(std::move(drawn));
        return;
    }
    SDL_Surface* s = drawn.get();
    // Drawn straight onto a canvas with nothing on it yet, as the first part of a picture is.
    Canvas layer = into.empty ? Canvas(0, 0, 0, 0) : Like(into);
    // Either the canvas itself or a fresh layer of the same size, so the row length of into.w * 4
    // fits both. Whether it was the canvas is asked again below, to tell if a blend is still due.
    Canvas& target = into.empty ? into : layer;
    if (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32, target.px.data(),
                          into.w * 4) != 0)
        throw SdlError("cannot convert a layer");
    // The conversion leaves straight colours, and the canvases hold premultiplied ones. Solid
    // pixels are the same in both.
    for (std::size_t i = 0; i < target.px.size(); i += 4) {
        const int a = target.px[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) target.px[i + k] = Mul(target.px[i + k], a);
    }
    if (&target == &into) {
        into.empty = false;
        return;
    }
    Over(into, std::move(layer));
}

// One pass of a blur along rows (or, with `vertical`, columns): each pixel the mean of the box
// [x - left, x + right], the premultiplied channels apart; outside the layer is transparent.
void BoxPass(Canvas& c, int left, int right, bool vertical) {
    const int lines = vertical ? c.w : c.h, length = vertical ? c.h : c.w;
    const int size = left + right + 1;
    // A copy of the row or column. The result is written over the original, while the moving sum
    // still needs the old values behind it.
    std::vector<int> line(static_cast<std::size_t>(length) * 4);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) { return vertical ? c.At(l, i) : c.At(i, l); };
        for (int i = 0; i < length; ++i)
            for (int k = 0; k < 4; ++k) line[static_cast<std::size_t>(i) * 4 + k] = at(i)[k];
        std::array<int, 4> sum{};
        // Sums the box of the pixel just before the first, from -left - 1 to right - 1, so that
        // the loop below can treat the first pixel like the others: add one on entering, drop one
        // on leaving. Each pixel then costs the same however wide the box is.
        for (int i = -left - 1; i < right; ++i)
            if (i >= 0 && i < length)
                for (int k = 0; k < 4; ++k) sum[k] += line[static_cast<std::size_t>(i) * 4 + k];
        for (int i = 0; i < length; ++i) {
            const int in = i + right, out = i - left - 1;
            for (int k = 0; k < 4; ++k) {
                if (in < length) sum[k] += line[static_cast<std::size_t>(in) * 4 + k];
                if (out >= 0) sum[k] -= line[static_cast<std::size_t>(out) * 4 + k];
                // Divides by the whole width of the box even where it hangs over the edge, so what
                // lies outside counts as transparent. One pixel of 255 under a box of three
                // becomes 85, 85, 85.
                at(i)[k] = static_cast<std::uint8_t>((sum[k] + size / 2) / size);
            }
        }
    }
}

// A gaussian blur of standard deviation `sigma` pixels along one axis: three box blurs, the
// usual stand-in, wide as the box that has the gaussian's variance; below 2 pixels, where
// boxes are too coarse, the kernel itself.
void BlurAxis(Canvas& c, double sigma, bool vertical) {
    if (sigma <= 0) return;
    if (sigma < 2) {
        // Three standard deviations on each side: sigma 1 gives r = 3 and seven weights. What lies
        // further out adds too little to show.
        const int r = static_cast<int>(std::ceil(sigma * 3));
        std::vector<double> kernel(static_cast<std::size_t>(2 * r + 1));
        double total = 0;
        for (int i = -r; i <= r; ++i) total += kernel[static_cast<std::size_t>(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
        // The weights are made to add up to 1, so that a blur does not brighten or darken an even
        // area.
        for (double& k : kernel) k /= total;
        const int lines = vertical ? c.w : c.h, length = vertical ? c.h : c.w;
        std::vector<double> line(static_cast<std::size_t>(length) * 4);
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) { return vertical ? c.At(l, i) : c.At(i, l); };
            for (int i = 0; i < length; ++i)
                for (int k = 0; k < 4; ++k) line[static_cast<std::size_t>(i) * 4 + k] = at(i)[k];
            for (int i = 0; i < length; ++i)
                for (int k = 0; k < 4; ++k) {
                    double v = 0;
                    for (int j = -r; j <= r; ++j)
                        if (i + j >= 0 && i + j < length)
                            v += kernel[static_cast<std::size_t>(j + r)] * line[static_cast<std::size_t>(i + j) * 4 + k];
                    at(i)[k] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
                }
        }
        return;
    }
    // The box width for three passes. At sigma 3 it is 9 * 2.507 / 4 + 0.5 = 6.14, so 6.
    const int d = static_cast<int>(std::floor(sigma * 3 * std::sqrt(2 * 3.14159265358979323846) / 4 + 0.5));
    if (d % 2 == 1) {
        for (int i = 0; i < 3; ++i) BoxPass(c, d / 2, d / 2, vertical);
    } else {
        // A box of even width has no middle pixel. The first leans half a pixel one way, the
        // second half a pixel the other, and the third is one wider and centred, so the picture
        // does not drift. For d = 6 the boxes are [x - 3, x + 2], [x - 2, x + 3] and [x - 3, x +
        // 3].
        BoxPass(c, d / 2, d / 2 - 1, vertical);
        BoxPass(c, d / 2 - 1, d / 2, vertical);
        BoxPass(c, d / 2, d / 2, vertical);
    }
}

// A gaussian can be split into its two axes, so blurring the rows and then the columns gives the
// full blur. An axis with zero deviation is left as it is.
void Blur(Canvas& c, double sx, double sy) {
    BlurAxis(c, sx, false);
    BlurAxis(c, sy, true);
}

// Positive distances move the picture right and down. What moves out of the canvas is lost and
// what moves in is transparent, which is what Like starts with.
Canvas Shifted(const Canvas& c, int dx, int dy) {
    Canvas out = Like(c);
    for (int y = 0; y < c.h; ++y) {
        const int from = y - dy;
        if (from < 0 || from >= c.h) continue;
        for (int x = 0; x < c.w; ++x) {
            const int fx = x - dx;
            if (fx >= 0 && fx < c.w) std::memcpy(out.At(x, y), &c.px[(static_cast<std::size_t>(from) * c.w + fx) * 4], 4);
        }
    }
    return out;
}

// ---- embedded pictures ---------------------------------------------------------------------

// The picture a data: address holds, as premultiplied RGBA; nothing for anything else (a file
// or a URL is never read).
std::optional<Canvas> EmbeddedPicture(const pugi::xml_node& image) {
    const std::optional<std::vector<unsigned char>> embedded = EmbeddedBytes(image);
    if (!embedded) return std::nullopt;
    const std::vector<unsigned char>& bytes = *embedded;
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!in) return std::nullopt;
    // The first bytes decide the format, not the type the address claims. Data that starts like
    // neither format is not handed to SDL_image and gives no picture.
    const bool png = bytes.size() > 4 && bytes[0] == 0x89 && bytes[1] == 'P';
    const bool jpeg = bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    SurfacePtr loaded(png || jpeg ? IMG_LoadTyped_RW(in, 0, png ? "PNG" : "JPG") : nullptr);
    // The loader was told not to close the stream, so it is closed here whether or not the picture
    // loaded. The stream reads `bytes` in place, which must stay alive until this point.
    SDL_RWclose(in);
    if (!loaded) return std::nullopt;
    Canvas c(0, 0, loaded->w, loaded->h);
    if (SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels, loaded->pitch, SDL_PIXELFORMAT_RGBA32,
                          c.px.data(), c.w * 4) != 0)
        return std::nullopt;
    // Premultiplied before it is sampled: mixing straight colours would let the hidden colour of
    // clear pixels bleed into the edges.
    for (std::size_t i = 0; i < c.px.size(); i += 4)
        for (int k = 0; k < 3; ++k) c.px[i + k] = Mul(c.px[i + k], c.px[i + 3]);
    return c;
}

// The bilinear sample of a picture at (u, v), its pixels' centres at half-integers; edges held.
std::array<double, 4> Sample(const Canvas& p, double u, double v) {
    // Pixel 0 has its centre at 0.5, so half is taken off before neighbours are picked. At u = 2
    // that is x = 1.5, an even mix of pixels 1 and 2. The limits make positions near the border
    // use the border pixel alone; the picture needs at least one pixel on each side.
    const double x = std::clamp(u - 0.5, 0.0, p.w - 1.0), y = std::clamp(v - 0.5, 0.0, p.h - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, p.w - 1), y1 = std::min(y0 + 1, p.h - 1);
    const double fx = x - x0, fy = y - y0;
    std::array<double, 4> out{};
    const auto px = [&](int xx, int yy) { return &p.px[(static_cast<std::size_t>(yy) * p.w + xx) * 4]; };
    for (int k = 0; k < 4; ++k)
        out[static_cast<std::size_t>(k)] = (px(x0, y0)[k] * (1 - fx) + px(x1, y0)[k] * fx) * (1 - fy) +
                                           (px(x0, y1)[k] * (1 - fx) + px(x1, y1)[k] * fx) * fy;
    return out;
}

// ---- where an element can draw -------------------------------------------------------------

// A box in device pixels that everything an element draws lies in, its strokes included; none
// when it cannot be told (lengths in percentages or units, a filter's reach), which means the
// whole of what holds it.
struct Box {
    // Starts inside out, so the first point added sets both ends, and merging in a box that
    // received no points changes nothing.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool known = true;
    // The point goes through the transform first and is widened afterwards, so `pad` is in device
    // pixels.
    void Add(const Affine& m, double x, double y, double pad) {
        const auto p = m.Apply(x, y);
        x0 = std::min(x0, p[0] - pad), x1 = std::max(x1, p[0] + pad);
        y0 = std::min(y0, p[1] - pad), y1 = std::max(y1, p[1] + pad);
    }
    void Add(const Box& o) {
        // One part of unknown reach makes the whole of unknown reach.
        known = known && o.known;
        x0 = std::min(x0, o.x0), x1 = std::max(x1, o.x1), y0 = std::min(y0, o.y0), y1 = std::max(y1, o.y1);
    }
};

// A length in user units: a plain number or one in px; nothing for any other unit.
std::optional<double> Length(const pugi::xml_node& e, const char* name) {
    const char* text = e.attribute(name).value();
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // A missing or empty attribute is a length of 0, while text that does not start with a number,
    // such as "auto", is a length that cannot be told.
    if (end == text) return *text ? std::nullopt : std::optional<double>(0.0);
    const std::string rest = Trim(end);
    if (!rest.empty() && rest != "px") return std::nullopt;
    return v;
}

// The points of a path's data that hold its outline: ends and control points (a curve lies
// inside them), an arc's ends widened by its radii.
bool PathPoints(const char* d, const Affine& m, double pad, Box& box) {
    // The pen, and the start of the current part of the path, to which Z returns. Relative
    // commands count from the pen.
    double cx = 0, cy = 0, sx = 0, sy = 0;
    char command = 0;
    const char* at = d;
    const auto skip = [&] {
        while (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
    };
    const auto number = [&](double& v) {
        skip();
        char* end = nullptr;
        // strtod stops where the number ends, so numbers written without a gap are read apart:
        // "1.5-2" is 1.5 and then -2.
        v = std::strtod(at, &end);
        if (end == at) return false;
        at = end;
        return true;
    };
    const auto flag = [&](double& v) {
        skip();
        // An arc's two flags are one digit each and may be run into the number after them. In "a5
        // 5 0 0110 10" the flags are 0 and 1 and the end point is 10 10; read as a number, "0110"
        // would swallow all three.
        if (*at != '0' && *at != '1') return false;
        v = *at++ - '0';
        return true;
    };
    for (;;) {
        skip();
        if (!*at) return true;
        // A letter is optional after the first command: more numbers repeat the previous one,
        // which is why `command` outlives the round.
        if (std::isalpha(static_cast<unsigned char>(*at))) command = *at++;
        const bool relative = std::islower(static_cast<unsigned char>(command));
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        const auto point = [&](double x, double y) {
            // Pairs of one curve all count from the pen as it was at the start of the curve, since
            // the pen is moved only after the last pair.
            if (relative) x += cx, y += cy;
            box.Add(m, x, y, pad);
            return std::array<double, 2>{x, y};
        };
        double v[7];
        if (c == 'Z') {
            cx = sx, cy = sy;
            skip();
            // Z takes no numbers. A number here would be read as another Z without moving forward,
            // so the loop would not end.
            if (*at && !std::isalpha(static_cast<unsigned char>(*at))) return false;
            continue;
        }
        if (c == 'H' || c == 'V') {
            if (!number(v[0])) return false;
            const double x = c == 'H' ? (relative ? cx + v[0] : v[0]) : cx, y = c == 'V' ? (relative ? cy + v[0] : v[0]) : cy;
            box.Add(m, x, y, pad);
            cx = x, cy = y;
            continue;
        }
        int pairs;
        switch (c) {
            case 'M': case 'L': case 'T': pairs = 1; break;
            case 'S': case 'Q': pairs = 2; break;
            case 'C': pairs = 3; break;
            case 'A': {
                if (!number(v[0]) || !number(v[1]) || !number(v[2]) || !flag(v[3]) || !flag(v[4]) || !number(v[5]) || !number(v[6]))
                    return false;
                const double x = relative ? cx + v[5] : v[5], y = relative ? cy + v[6] : v[6];
                const double reach = std::max({std::abs(v[0]), std::abs(v[1]), std::hypot(x - cx, y - cy)});
                for (const auto& [px, py] : {std::pair{cx, cy}, std::pair{x, y}}) {
                    box.Add(m, px - reach, py - reach, pad);
                    box.Add(m, px + reach, py + reach, pad);
                }
                cx = x, cy = y;
                continue;
            }
            default: return false;
        }
        std::array<double, 2> last{};
        for (int i = 0; i < pairs; ++i) {
            if (!number(v[0]) || !number(v[1])) return false;
            last = point(v[0], v[1]);
        }
        cx = last[0], cy = last[1];
        // A move begins a new part, and further pairs after it are lines: "M0 0 10 0" is a move
        // and then a line to (10, 0).
        if (c == 'M') {
            sx = cx, sy = cy;
            command = relative ? 'l' : 'L';
        }
    }
}

// Where `e` can draw, with `m` taking its parent's user space to the band's pixels; strokes
// count by the widest seen on the way down, doubled for joins.
Box Bounds(const pugi::xml_node& e, const Affine& parent, double stroke) {
    Box b;
    // A blur or an offset can carry pixels beyond the element's outline, so no box is given.
    if (e.attribute("filter")) {
        b.known = false;
        return b;
    }
    const Affine m = *e.attribute("transform").value() ? parent * ParseTransform(e.attribute("transform").value()) : parent;
    if (const auto w = Length(e, "stroke-width")) stroke = std::max(stroke, *w);
    // The width is taken to device pixels by the larger of the two axis scales, plus one pixel for
    // soft edges: a stroke of 4 at scale 2 pads by 9.
    const double pad = stroke * std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)) + 1;
    const std::string_view name = e.name();
    const auto len = [&](const char* n) {
        const std::optional<double> v = Length(e, n);
        if (!v) b.known = false;
        return v.value_or(0);
    };
    if (name == "rect" || name == "image") {
        const double x = len("x"), y = len("y"), w = len("width"), h = len("height");
        // Without a size the embedded picture's own is used, which is not known before it is
        // decoded.
        if (name == "image" && (!e.attribute("width") || !e.attribute("height"))) b.known = false;
        // All four corners go in, since under a rotation or a skew any of them may be the
        // outermost.
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x, y + h}, std::pair{x + w, y + h}})
            b.Add(m, px, py, name == "rect" ? pad : 1);
    } else if (name == "circle" || name == "ellipse") {
        const double x = len("cx"), y = len("cy");
        const double rx = name == "circle" ? len("r") : len("rx"), ry = name == "circle" ? rx : len("ry");
        for (const auto& [px, py] : {std::pair{x - rx, y - ry}, std::pair{x + rx, y - ry}, std::pair{x - rx, y + ry}, std::pair{x + rx, y + ry}})
            b.Add(m, px, py, pad);
    } else if (name == "line") {
        b.Add(m, len("x1"), len("y1"), pad);
        b.Add(m, len("x2"), len("y2"), pad);
    } else if (name == "polyline" || name == "polygon") {
        const char* at = e.attribute("points").value();
        for (;;) {
            char* end = nullptr;
            const double x = std::strtod(at, &end);
            if (end == at) break;
            at = end;
            while (*at == ',' || *at == ' ') ++at;
            const double y = std::strtod(at, &end);
            if (end == at) break;
            at = end;
            b.Add(m, x, y, pad);
        }
    } else if (name == "path") {
        if (!PathPoints(e.attribute("d").value(), m, pad, b)) b.known = false;
    } else if (IsContainer(name)) {
        for (const pugi::xml_node& child : e.children())
            if (child.type() == pugi::node_element) b.Add(Bounds(child, m, stroke));
    } else {
        // Text and any other element of unknown reach ends here, so it gets a layer as large as
        // what holds it.
        b.known = false;
    }
    return b;
}

// The area of `into` a layer for `e` needs.

// ---- the rewrite ---------------------------------------------------------------------------

// The rules of the style sheets for one class, as attributes of the elements of that class
// (over their own presentation attributes, as CSS has it); then their style="..." over both.
void ApplyClasses(pugi::xml_node e, const std::vector<std::pair<std::string, std::string>>& rules) {
    if (const char* classes = e.attribute("class").value(); *classes && !rules.empty()) {
        std::string list = classes;
        std::replace(list.begin(), list.end(), '\t', ' ');
        std::vector<std::string> names;
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t end = std::min(list.find(' ', at), list.size());
            if (end > at) names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        // A spare element to hang the declarations on, so that Property can read them the way it
        // reads a style attribute.
        pugi::xml_document scratch;
        pugi::xml_node holder = scratch.append_child("g");
        // The order of the rules decides, not the order of the names in the class attribute. With
        // rules for a and then b, class="b a" ends up with b's values where both set one.
        for (const auto& [name, declarations] : rules)
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                Set(holder, "style", declarations);
                for (const char* property : kProperties) {
                    const std::string v = Property(holder, property);
                    if (!v.empty()) Set(e, property, v);
                }
            }
        e.remove_attribute("class");
    }
    for (pugi::xml_node child : e.children())
        if (child.type() == pugi::node_element) ApplyClasses(child, rules);
}

void CollectSheets(const pugi::xml_node& e, std::string& sheets) {
    for (const pugi::xml_node& child : e.children()) {
        if (child.type() != pugi::node_element) continue;
        if (SvgName(child) == "style") {
            for (const pugi::xml_node& t : child.children())
                if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) sheets += t.value();
            // The sheets of the whole document are joined into one text; the line break keeps the
            // end of one from running into the start of the next.
            sheets += '\n';
        } else {
            CollectSheets(child, sheets);
        }
    }
}

// Must run after ApplyClasses: the element's own style overwrites what the classes set. Properties
// that are not in kProperties go away with the attribute.
void ExpandStyles(pugi::xml_node e) {
    if (e.attribute("style")) {
        for (const char* property : kProperties) {
            const std::string v = Property(e, property);
            if (!v.empty()) Set(e, property, v);
        }
        e.remove_attribute("style");
    }
    for (pugi::xml_node child : e.children())
        if (child.type() == pugi::node_element) ExpandStyles(child);
}

// An element of any other name is removed by Clean together with all it holds. The style element
// stays for now because Gather still has to move it.
bool Drawn(std::string_view name) {
    static const std::unordered_set<std::string_view> kKept = {
        "svg", "g", "defs", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "linearGradient",
        "radialGradient", "stop", "style", "use", "symbol", "switch", "a", "mask", "clipPath", "image", "filter",
        "feGaussianBlur", "feOffset", "feFlood", "feComposite", "feMerge", "feMergeNode", "feDropShadow", "feBlend",
        "text", "tspan", "feColorMatrix"};
    return kKept.contains(name);
}

// A symbol's viewBox fitted into the size its <use> gives (or the symbol's own, or else the
// whole picture's), as preserveAspectRatio says; what falls outside is not cut off.
void FitSymbol(pugi::xml_node symbol, const pugi::xml_node& use, const pugi::xml_node& root) {
    std::string text = symbol.attribute("viewBox").value();
    std::replace(text.begin(), text.end(), ',', ' ');
    double box[4];
    const char* at = text.c_str();
    for (double& v : box) {
        char* end = nullptr;
        v = std::strtod(at, &end);
        // Without a viewBox of four numbers there is nothing to fit, and the symbol is left at its
        // own scale.
        if (end == at) return;
        at = end;
    }
    // Written as a negation so that a value that is not a number is refused as well, not just zero
    // and negatives.
    if (!(box[2] > 0) || !(box[3] > 0)) return;
    const auto size = [&](const char* name, int index) {
        // The use's size comes before the symbol's own, and a percentage counts as not given.
        for (const pugi::xml_node& n : {use, symbol})
            if (const char* v = n.attribute(name).value(); *v && !std::strchr(v, '%')) return Number(v, 0);
        std::string whole = root.attribute("viewBox").value();
        std::replace(whole.begin(), whole.end(), ',', ' ');
        const char* w = whole.c_str();
        double v = 0;
        // Steps through the root's viewBox to its third number for the width (index 0) or its
        // fourth for the height (index 1).
        for (int i = 0; i <= index + 2; ++i) {
            char* end = nullptr;
            v = std::strtod(w, &end);
            w = end;
        }
        return v;
    };
    const double w = size("width", 0), h = size("height", 1);
    if (!(w > 0) || !(h > 0)) return;
    const std::string fit = Trim(symbol.attribute("preserveAspectRatio").value());
    double sx = w / box[2], sy = h / box[3], tx = 0, ty = 0;
    if (fit.rfind("none", 0) != 0) {
        // "slice" fills the size and may overhang it, anything else fits inside. A viewBox of 10 x
        // 20 in 100 x 100 has factors 10 and 5: fitted it is scaled by 5 and moved right by (100 -
        // 50) / 2 = 25; sliced it is scaled by 10 and moved up by 50.
        const double scale = fit.find("slice") != std::string::npos ? std::max(sx, sy) : std::min(sx, sy);
        const double alignX = fit.find("xMax") != std::string::npos ? 1.0 : fit.find("xMin") != std::string::npos ? 0.0 : 0.5;
        const double alignY = fit.find("YMax") != std::string::npos ? 1.0 : fit.find("YMin") != std::string::npos ? 0.0 : 0.5;
        tx = (w - box[2] * scale) * alignX;
        ty = (h - box[3] * scale) * alignY;
        sx = sy = scale;
    }
    char transform[200];
    // Read from the right: the viewBox's corner goes to the origin, is scaled, and is then moved
    // to its alignment. Seventeen digits carry a double through text without loss.
    std::snprintf(transform, sizeof transform, "translate(%.17g %.17g) scale(%.17g %.17g) translate(%.17g %.17g)", tx, ty, sx, sy,
                  -box[0], -box[1]);
    Set(symbol, "transform", transform);
    // The element is an ordinary group from now on and the transform says all that these did.
    for (const char* a : {"viewBox", "preserveAspectRatio", "width", "height", "x", "y"}) symbol.remove_attribute(a);
}

// A picture inside the picture: a group moved to its place and fitted to its size, cut to its
// viewport (unless its overflow is visible) by a clip path of its own.
pugi::xml_node NestedViewport(pugi::xml_node svg) {
    pugi::xml_node root = svg;
    for (pugi::xml_node up = svg.parent(); up && up.type() == pugi::node_element; up = up.parent()) root = up;
    const double x = Number(svg.attribute("x").value(), 0), y = Number(svg.attribute("y").value(), 0);
    const std::string overflow = Trim(svg.attribute("overflow").value());
    svg.set_name("g");
    // FitSymbol reads the size from the element itself and takes the whole picture's for a
    // missing one (or a percentage).
    std::string box[2];
    // Kept before FitSymbol runs, since it removes both attributes and the clip rectangle below
    // still needs them.
    for (int i = 0; i < 2; ++i) {
        const char* name = i == 0 ? "width" : "height";
        box[i] = svg.attribute(name).value();
    }
    FitSymbol(svg, svg, root);
    double w = Number(box[0].c_str(), 0), h = Number(box[1].c_str(), 0);
    if (box[0].empty() || box[0].find('%') != std::string::npos || box[1].empty() || box[1].find('%') != std::string::npos) {
        std::string whole = root.attribute("viewBox").value();
        std::replace(whole.begin(), whole.end(), ',', ' ');
        double v[4] = {0, 0, 0, 0};
        const char* at = whole.c_str();
        for (double& n : v) {
            char* end = nullptr;
            n = std::strtod(at, &end);
            at = end;
        }
        if (box[0].empty() || box[0].find('%') != std::string::npos) w = v[2];
        if (box[1].empty() || box[1].find('%') != std::string::npos) h = v[3];
    }
    if (x != 0 || y != 0) {
        char move[96];
        std::snprintf(move, sizeof move, "translate(%.17g %.17g) ", x, y);
        // Put in front of the fitting transform, so the content is first fitted and then moved to
        // its place.
        Set(svg, "transform", move + std::string(svg.attribute("transform").value()));
    }
    for (const char* a : {"x", "y", "width", "height", "viewBox", "preserveAspectRatio", "overflow"}) svg.remove_attribute(a);
    if (overflow == "visible" || overflow == "auto" || !(w > 0) || !(h > 0)) return svg;
    // Shared by all documents and safe to raise from several threads, so two nested pictures do
    // not end up with the same clip path name.
    static std::atomic<unsigned> counter{0};
    const std::string id = "vesk-viewport-" + std::to_string(counter++);
    // Hung on the root for the moment; Gather later moves it to the resources with the other clip
    // paths.
    pugi::xml_node clip = root.append_child("clipPath");
    clip.append_attribute("id") = id.c_str();
    pugi::xml_node rect = clip.append_child("rect");
    for (const auto& [name, value] : {std::pair{"x", x}, std::pair{"y", y}, std::pair{"width", w}, std::pair{"height", h}}) {
        char v[40];
        std::snprintf(v, sizeof v, "%.17g", value);
        rect.append_attribute(name) = v;
    }
    // The clip goes on a group around the content because its rectangle is in the parent's units.
    // On the content itself it would be moved and scaled along with it.
    pugi::xml_node outer = svg.parent().insert_child_before("g", svg);
    outer.append_attribute("clip-path") = ("url(#" + id + ")").c_str();
    outer.append_move(svg);
    return outer;
}

// Leaves out what is not drawn (reported as the picture loads), names every SVG element by its
// own name, and puts a <switch>'s choice in its place.
void Clean(pugi::xml_node e) {
    for (pugi::xml_node child = e.first_child(); child;) {
        // Taken before the child is touched, as it may be removed or moved away.
        pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element) {
            const std::string name = SvgName(child);
            if (name.empty() || !Drawn(name)) {
                e.remove_child(child);
            } else {
                if (name == "svg") {
                    child = NestedViewport(child);
                    // The nested picture now sits inside a new group, and its clip path may have
                    // been added right behind it, so the next sibling is asked for again from the
                    // group.
                    next = child.next_sibling();
                } else if (name != child.name()) {
                    child.set_name(name.c_str());
                }
                if (name == "switch") {
                    const pugi::xml_node chosen = SwitchChoice(child);
                    for (pugi::xml_node other = child.first_child(); other;) {
                        pugi::xml_node after = other.next_sibling();
                        // When no choice applies `chosen` is empty, nothing equals it, and the
                        // switch is left as an empty group.
                        if (other != chosen) child.remove_child(other);
                        other = after;
                    }
                    child.set_name("g");
                }
                // Goes down after the renaming, because the text test further down looks at the
                // parent's plain name.
                Clean(child);
            }
        } else if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) {
            // Comments, processing instructions and the like go. Character data is kept just
            // inside style, text and tspan, where it means something.
            e.remove_child(child);
        } else if (std::strcmp(e.name(), "style") != 0 && std::strcmp(e.name(), "text") != 0 && std::strcmp(e.name(), "tspan") != 0) {
            e.remove_child(child);
        }
        child = next;
    }
}

void CollectIds(pugi::xml_node e, std::unordered_map<std::string, pugi::xml_node>& ids) {
    // When an id occurs twice the first one in document order is kept.
    if (const char* id = e.attribute("id").value(); *id) ids.emplace(id, e);
    for (pugi::xml_node child : e.children())
        if (child.type() == pugi::node_element) CollectIds(child, ids);
}

void FindUses(pugi::xml_node e, std::vector<pugi::xml_node>& uses) {
    for (pugi::xml_node child : e.children()) {
        if (child.type() != pugi::node_element) continue;
        // Does not look inside a use, whose own content is dropped when it is replaced.
        if (std::strcmp(child.name(), "use") == 0) uses.push_back(child);
        else FindUses(child, uses);
    }
}

// A copy must not repeat the ids of its original, or later lookups could find the copy.
void RemoveIds(pugi::xml_node e) {
    e.remove_attribute("id");
    for (pugi::xml_node child : e.children())
        if (child.type() == pugi::node_element) RemoveIds(child);
}

// Each <use> becomes a group holding a copy of what it names, moved by its x and y. A copy may
// hold further uses, resolved in the next round; a use inside what it names, or a document that
// multiplies beyond reason, stops it.
void ResolveUses(pugi::xml_node root) {
    constexpr int kRounds = 8;
    // Elements copied in all: beyond the shapes a picture may draw, with room for its groups.
    constexpr std::size_t kMostCopied = 20000;
    std::size_t copied = 0;
    // Counts the elements of a subtree by walking it with sibling and parent links instead of
    // recursion, and stops on coming back to the node it started from.
    const auto size = [](const pugi::xml_node& n) {
        std::size_t count = 0;
        for (pugi::xml_node at = n; at;) {
            if (at.type() == pugi::node_element) ++count;
            if (pugi::xml_node child = at.first_child()) {
                at = child;
                continue;
            }
            while (at && at != n && !at.next_sibling()) at = at.parent();
            at = at && at != n ? at.next_sibling() : pugi::xml_node();
        }
        return count;
    };
    // Each round replaces the uses found at its start. Those that came in with the copies wait for
    // the next round, so a chain of references is followed up to eight deep. The ids are collected
    // anew because the tree has changed.
    for (int round = 0; round < kRounds; ++round) {
        std::unordered_map<std::string, pugi::xml_node> ids;
        CollectIds(root, ids);
        std::vector<pugi::xml_node> uses;
        FindUses(root, uses);
        if (uses.empty()) return;
        for (pugi::xml_node use : uses) {
            std::string ref = LocalReference(use.attribute("href").value());
            if (ref.empty()) ref = LocalReference(use.attribute("xlink:href").value());
            const auto found = ids.find(ref);
            bool inside = false;
            // Climbs from the use to the top of the document. If the target is one of the elements
            // on the way, a copy would contain the use again and grow with each round.
            if (found != ids.end())
                for (pugi::xml_node up = use; up; up = up.parent()) inside = inside || up == found->second;
            // The size is added to the running total before the copy is made. The total does not
            // shrink, so once it is over the limit the remaining uses are dropped without a copy.
            if (found != ids.end() && !inside && (copied += size(found->second)) <= kMostCopied) {
                // The group takes over the use's other attributes, so its paint and transform
                // reach the copy by ordinary inheritance.
                pugi::xml_node group = use.parent().insert_child_before("g", use);
                for (const pugi::xml_attribute& a : use.attributes()) {
                    const std::string_view n = a.name();
                    if (n != "x" && n != "y" && n != "width" && n != "height" && n != "href" && n != "xlink:href" && n != "id")
                        group.append_attribute(a.name()) = a.value();
                }
                const double x = Number(use.attribute("x").value(), 0), y = Number(use.attribute("y").value(), 0);
                if (x != 0 || y != 0) {
                    char move[96];
                    std::snprintf(move, sizeof move, " translate(%.17g %.17g)", x, y);
                    // Put behind the use's own transform, so that x and y are measured in the
                    // space that transform sets up.
                    Set(group, "transform", std::string(group.attribute("transform").value()) + move);
                }
                pugi::xml_node copy = group.append_copy(found->second);
                RemoveIds(copy);
                if (std::strcmp(copy.name(), "symbol") == 0) {
                    copy.set_name("g");
                    // Called while the use is still in the tree, since its width and height come
                    // before the symbol's own.
                    FitSymbol(copy, use, root);
                }
                copy.remove_attribute("display");
            }
            // The use goes away in any case, also when its target is missing, contains it, or
            // would be too much.
            use.parent().remove_child(use);
        }
    }
}

// Whether a shape's fill covers nothing: a line, or a path each of whose parts is one straight
// segment (as strokes drawn as lines are written), so that only its stroke paints.
bool FillsNothing(const pugi::xml_node& e) {
    const std::string_view name = e.name();
    if (name == "line") return true;
    if (name != "path") return false;
    const char* at = e.attribute("d").value();
    // Counts the points of the current part and starts again at each M. "M0 0L10 0" has two and
    // fills nothing; a third point could enclose an area. Any curve ends the test at once.
    // ResolveColors uses the answer to spare such a shape the mark for fill and stroke.
    int points = 0;
    char command = 0;
    for (;;) {
        while (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
        if (!*at) return true;
        if (std::isalpha(static_cast<unsigned char>(*at))) {
            command = static_cast<char>(std::toupper(static_cast<unsigned char>(*at++)));
            if (command == 'M') points = 0;
            if (command != 'M' && command != 'L' && command != 'H' && command != 'V' && command != 'Z') return false;
            continue;
        }
        char* end = nullptr;
        std::strtod(at, &end);
        if (end == at) return false;
        at = end;
        if (command == 'M' || command == 'L') {
            while (*at == ' ' || *at == ',') ++at;
            std::strtod(at, &end);
            if (end == at) return false;
            at = end;
        } else if (command != 'H' && command != 'V') {
            return false;
        }
        // Z and the letters themselves add no point, so closing a single segment does not count as
        // an area.
        if (++points > 2) return false;
    }
}

// Paint settings on their way down the tree. They are passed by value, so what one element sets
// reaches its descendants but not its siblings. The defaults are SVG's own: a black fill and no
// stroke.
struct Inherited {
    Color color{0, 0, 0, 1};
    double fillOpacity = 1, strokeOpacity = 1;
    bool fill = true, stroke = false;
    bool visible = true;
};

// Every colour as #rrggbb, its opacity moved to the matching opacity attribute, `transparent`
// as none, currentColor as the colour it inherits; and which shapes paint both fill and stroke.
void ResolveColors(pugi::xml_node e, Inherited in) {
    // Rewritten as plain numbers within 0..1, so "50%" becomes 0.5 and later readers need no
    // units.
    for (const char* opacity : {"opacity", "fill-opacity", "stroke-opacity", "stop-opacity", "flood-opacity"})
        if (pugi::xml_attribute a = e.attribute(opacity)) {
            char v[32];
            std::snprintf(v, sizeof v, "%.6g", std::clamp(Number(a.value(), 1), 0.0, 1.0));
            a = v;
        }
    // Read before the paints below, so that currentColor on this element means its own colour. A
    // value that is no colour leaves the inherited one.
    if (const pugi::xml_attribute c = e.attribute("color"))
        if (const std::optional<Color> parsed = ParseColor(c.value())) in.color = *parsed;
    if (e.attribute("fill-opacity")) in.fillOpacity = Number(e.attribute("fill-opacity").value(), 1);
    if (e.attribute("stroke-opacity")) in.strokeOpacity = Number(e.attribute("stroke-opacity").value(), 1);
    const auto paint = [&](const char* name, const char* opacityName, double inherited, bool* painted) {
        pugi::xml_attribute a = e.attribute(name);
        // Without the attribute `painted` is left alone and so keeps what the parent had.
        if (!a) return;
        const std::string value = Trim(a.value());
        if (value.rfind("url(", 0) == 0) {
            const auto close = value.find(')');
            // A colour written after the reference, as a fallback, is cut off: "url(#g) red"
            // becomes "url(#g)".
            a = value.substr(0, close == std::string::npos ? value.size() : close + 1).c_str();
            if (painted) *painted = true;
            return;
        }
        if (value == "none") {
            if (painted) *painted = false;
            return;
        }
        std::optional<Color> c = value == "currentColor" ? std::optional<Color>(in.color) : ParseColor(value);
        // A value that cannot be read stays as written and counts as painting. At worst that marks
        // a shape for a layer it does not need.
        if (!c) {
            if (painted) *painted = true;
            return;
        }
        if (c->alpha <= 0) {
            // Stops and floods keep their place in a gradient or a filter: they become see-through.
            if (painted) {
                a = "none";
                *painted = false;
                return;
            }
            // The colour is kept and just its opacity becomes zero, because neighbouring stops
            // still blend with it. Negative values end up at zero too.
            c->alpha = 0;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c->r, c->g, c->b);
        a = hex;
        if (painted) *painted = true;
        if (c->alpha < 1) {
            // The colour's own opacity is multiplied into the matching attribute. Writing that
            // attribute hides the inherited value, so the inherited one is counted in: a group's
            // fill-opacity of 0.5 and a fill with alpha 0.5 give 0.25.
            const double own = e.attribute(opacityName) ? Number(e.attribute(opacityName).value(), 1) : inherited;
            char v[32];
            std::snprintf(v, sizeof v, "%.6g", own * c->alpha);
            Set(e, opacityName, v);
        }
    };
    paint("fill", "fill-opacity", in.fillOpacity, &in.fill);
    paint("stroke", "stroke-opacity", in.strokeOpacity, &in.stroke);
    paint("stop-color", "stop-opacity", 1, nullptr);
    paint("flood-color", "flood-opacity", 1, nullptr);
    // Comes after both paints are known, whether set here or inherited.
    if (IsShape(e.name()) && in.fill && in.stroke && !FillsNothing(e)) Set(e, kBoth, "1");
    // A hidden element draws nothing, though what it holds may show itself again.
    if (const pugi::xml_attribute v = e.attribute("visibility")) in.visible = Trim(v.value()) == "visible" || Trim(v.value()) == "inherit" ? (Trim(v.value()) == "visible" || in.visible) : false;
    // Put on the things that draw, not on groups, since a visible child of a hidden group must
    // still show. RemoveUndisplayed later takes the marked ones out.
    if (!in.visible && (IsShape(e.name()) || std::strcmp(e.name(), "image") == 0 || std::strcmp(e.name(), "text") == 0)) Set(e, "display", "none");
    for (pugi::xml_node child : e.children())
        if (child.type() == pugi::node_element) ResolveColors(child, in);
}

// Gradients and style sheets go to one <defs> first in the drawing (every part of the picture
// draws with them); masks, clip paths and filters to the resources; symbols and what else a
// <defs> held are not drawn where they stand.
void Gather(pugi::xml_node e, pugi::xml_node defs, pugi::xml_node resources, bool inDefs) {
    for (pugi::xml_node child = e.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        // The collecting defs is itself a child of the root and must not be moved into itself or
        // discarded like the others.
        if (child.type() == pugi::node_element && child != defs) {
            const std::string_view n = child.name();
            if (n == "linearGradient" || n == "radialGradient" || n == "style") {
                defs.append_move(child);
            } else if (n == "mask" || n == "clipPath" || n == "filter") {
                // Gradients inside a mask or a clip path are taken out first; its shapes stay,
                // hence the false. Then the element moves to the resources with what is left.
                Gather(child, defs, resources, false);
                resources.append_move(child);
            } else if (n == "defs" || n == "symbol") {
                // The useful contents are rescued before the rest is thrown away. This must run
                // after ResolveUses, which still needs the originals to copy from.
                Gather(child, defs, resources, true);
                e.remove_child(child);
            } else {
                Gather(child, defs, resources, inDefs);
                if (inDefs) e.remove_child(child);
            }
        }
        child = next;
    }
}

// What is not displayed is left out, so that no layer is drawn for it.
void RemoveUndisplayed(pugi::xml_node e) {
    // Runs after ResolveColors, which turns hidden shapes into undisplayed ones, and after Gather,
    // so that a gradient or a mask defined inside an undisplayed group is kept.
    for (pugi::xml_node child = e.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element) {
            if (Trim(child.attribute("display").value()) == "none") e.remove_child(child);
            else RemoveUndisplayed(child);
        }
        child = next;
    }
}

// Decides which elements need a canvas of their own. A layer costs a canvas and usually another
// run of the rasteriser, so an opacity is pushed down to the shapes wherever the result stays the
// same.
struct Marks {
    const std::unordered_map<std::string, pugi::xml_node>& resources;
    bool layered = false, filtered = false;

    int Shapes(pugi::xml_node e) const {
        if (IsShape(e.name())) return 1;
        int n = 0;
        for (pugi::xml_node child : e.children())
            if (child.type() == pugi::node_element) n += Shapes(child);
        return n;
    }

    // Meant for an element in which Shapes counts exactly one; otherwise it may return an empty
    // node.
    pugi::xml_node OnlyShape(pugi::xml_node e) const {
        if (IsShape(e.name())) return e;
        for (pugi::xml_node child : e.children())
            if (child.type() == pugi::node_element && Shapes(child) == 1) return OnlyShape(child);
        return {};
    }

    // Whether every child of the group is a shape that paints once, and no two can touch.
    static bool ApartShapes(const pugi::xml_node& group) {
        constexpr int kMostCompared = 64;
        // The widest stroke width set on the group or above it, which its shapes may inherit.
        double stroke = 0;
        for (pugi::xml_node up = group; up && up.type() == pugi::node_element; up = up.parent())
            if (const auto w = Length(up, "stroke-width")) stroke = std::max(stroke, *w);
        std::vector<Box> boxes;
        for (const pugi::xml_node& child : group.children()) {
            if (child.type() != pugi::node_element) continue;
            // A shape that paints twice or has its own transform is not considered, nor anything
            // that is not a shape. The limit of 64 holds down the work of comparing each box with
            // those before it.
            if (!IsShape(child.name()) || child.attribute(kBoth) || child.attribute("transform") ||
                static_cast<int>(boxes.size()) == kMostCompared)
                return false;
            // Boxes are compared in the group's own units, with no transform. Each is padded, so
            // close neighbours already count as touching.
            Box b = Bounds(child, Affine{}, stroke);
            if (!b.known) return false;
            for (const Box& o : boxes)
                if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) return false;
            boxes.push_back(b);
        }
        // A group with a single shape is left to the simpler case in Mark.
        return boxes.size() > 1;
    }

    // Marks the elements drawn as layers and those that hold one; true when e holds or is one.
    bool Mark(pugi::xml_node e) {
        bool holds = false;
        // Children come first, since an element's own choice depends on whether it holds a layer.
        // The call stands before the ||, so each child is marked even after one has already
        // answered true.
        for (pugi::xml_node child : e.children())
            if (child.type() == pugi::node_element) holds = Mark(child) || holds;
        const std::string_view name = e.name();
        // Pictures and text are drawn by the code here and not by the rasteriser, so they need a
        // layer even without any effect.
        bool layer = name == "image" || name == "text";
        for (const char* reference : {"mask", "clip-path", "filter"}) {
            pugi::xml_attribute a = e.attribute(reference);
            if (!a) continue;
            const auto found = resources.find(LocalReference(a.value()));
            const char* wanted = std::strcmp(reference, "clip-path") == 0 ? "clipPath" : reference;
            // A reference to nothing, or to the wrong kind of element, is removed and has no
            // effect. This is also why Layer can look up the remaining ones without a test.
            if (found == resources.end() || std::strcmp(found->second.name(), wanted) != 0) {
                e.remove_attribute(a);
                continue;
            }
            layer = true;
            if (std::strcmp(reference, "filter") == 0) filtered = true;
        }
        if (pugi::xml_attribute a = e.attribute("opacity")) {
            const double opacity = Number(a.value(), 1);
            if (opacity >= 1) {
                e.remove_attribute(a);
            } else if (!layer && !holds && IsContainer(name) && ApartShapes(e)) {
                // Shapes side by side, each painting once: each takes the group's opacity.
                for (pugi::xml_node shape : e.children()) {
                    if (shape.type() != pugi::node_element) continue;
                    char v[32];
                    // Opacities multiply: a group at 0.5 holding a shape at 0.4 gives the shape
                    // 0.2. An unset opacity counts as 1.
                    std::snprintf(v, sizeof v, "%.6g", opacity * Number(shape.attribute("opacity").value(), 1));
                    Set(shape, "opacity", v);
                }
                e.remove_attribute(a);
            } else if (!layer && !holds && IsContainer(name) && Shapes(e) == 1 && !OnlyShape(e).attribute(kBoth)) {
                // One shape that paints once: its own opacity is the group's.
                pugi::xml_node shape = OnlyShape(e);
                char v[32];
                std::snprintf(v, sizeof v, "%.6g", opacity * Number(shape.attribute("opacity").value(), 1));
                Set(shape, "opacity", v);
                e.remove_attribute(a);
            } else if (IsContainer(name) || e.attribute(kBoth) || holds) {
                // What is left could overlap itself, so it has to be drawn solid and faded as one.
                // A lone shape that paints once is not caught here and keeps its opacity for the
                // rasteriser.
                layer = true;
            }
        }
        if (layer) {
            Set(e, kLayer, "1");
            layered = true;
        }
        if (holds) Set(e, kHolds, "1");
        return holds || layer;
    }
};

// ---- writing a document back ---------------------------------------------------------------

void Escaped(std::string& out, const char* text) {
    // Parsing turned the entities into plain characters, so they have to be put back. Attribute
    // values are written between double quotes, which is why the single quote can stay.
    for (const char* c = text; *c; ++c) {
        switch (*c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += *c;
        }
    }
}

struct Writer {
    // Only these elements and everything inside the members; all when there are no members.
    const std::unordered_set<const void*>* keep = nullptr;
    // Either both sets are given or neither: Children looks into `keep` whenever `members` is set.
    const std::unordered_set<const void*>* members = nullptr;
    std::string out;

    void Attributes(const pugi::xml_node& e, bool strip) {
        for (const pugi::xml_attribute& a : e.attributes()) {
            const std::string_view n = a.name();
            // Marks are dropped everywhere. The effects are dropped only where the caller asks, on
            // elements whose effects Layer applies.
            if (n.starts_with("vesk:") || (strip && IsLayerAttribute(n))) continue;
            out += ' ';
            out += a.name();
            out += "=\"";
            Escaped(out, a.value());
            out += '"';
        }
    }

    void Element(const pugi::xml_node& e, bool whole) {
        out += '<';
        out += e.name();
        // A layer written on its own loses its opacity, mask, clip path and filter here, to get
        // them afterwards from Layer.
        Attributes(e, e.attribute(kLayer));
        out += '>';
        Children(e, whole);
        out += "</";
        out += e.name();
        out += '>';
    }

    void Children(const pugi::xml_node& e, bool whole) {
        for (const pugi::xml_node& child : e.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                Escaped(out, child.value());
                continue;
            }
            if (child.type() != pugi::node_element) continue;
            // Below a member everything is written. An ancestor in `keep` is written with its
            // attributes, so its transform and paint still apply, but of its children just those
            // on the way to a member.
            const bool member = whole || !members || members->contains(child.internal_object());
            if (member || keep->contains(child.internal_object())) Element(child, member);
        }
    }
};

}  // namespace

static pugi::xml_node DocumentRoot(const pugi::xml_node& document) {
    // The first element is the drawing. The resources node is appended after it and so is not
    // picked up.
    for (const pugi::xml_node& child : document.children())
        if (child.type() == pugi::node_element) return child;
    return {};
}

// ---- drawing with layers ---------------------------------------------------------------------

struct PreparedSvg::Impl {
    // A reference to the caller's function: this object must not outlive the call of Draw that
    // made it.
    const Rasterise& rasterise;
    // `width` and `height` are those of the whole picture; `top` and `rows` say which band of it
    // is drawn.
    int width, height, top, rows;
    std::array<double, 4> box;  // the root's viewBox
    std::unordered_map<std::string, pugi::xml_node> resources;
    // How many layers are open at the moment, one inside another; see Layer.
    int depth = 0;

    static std::array<double, 4> ViewBox(const pugi::xml_node& root) {
        std::string text = root.attribute("viewBox").value();
        std::replace(text.begin(), text.end(), ',', ' ');
        std::array<double, 4> b{};
        const char* at = text.c_str();
        for (double& v : b) {
            char* end = nullptr;
            v = std::strtod(at, &end);
            // Everything after this scales by the viewBox, so one that is incomplete or has no
            // area is an error and not a blank picture.
            if (end == at) throw std::runtime_error("its viewBox cannot be read");
            at = end;
        }
        if (!(b[2] > 0) || !(b[3] > 0)) throw std::runtime_error("its viewBox cannot be read");
        return b;
    }

    // The document of `root`, with only what `members` name (and what holds them), at the band.
    // The pixels [x, x + w) x [y, y + h) of the whole picture at width x height are drawn.
    struct Cut {
        int x, y, w, h;
    };
    static std::string Write(const pugi::xml_node& root, const std::array<double, 4>& box, int width, int height, Cut cut,
                             const std::unordered_set<const void*>* keep, const std::unordered_set<const void*>* members) {
        Writer w;
        w.keep = keep;
        w.members = members;
        w.out.reserve(4096);
        w.out += "<svg";
        for (const pugi::xml_attribute& a : root.attributes()) {
            const std::string_view n = a.name();
            // The size attributes are written afresh below for the part drawn. The effects were
            // moved to a group by the constructor.
            if (n == "width" || n == "height" || n == "viewBox" || n == "preserveAspectRatio" || n.starts_with("vesk:") ||
                IsLayerAttribute(n))
                continue;
            w.out += ' ';
            w.out += a.name();
            w.out += "=\"";
            Escaped(w.out, a.value());
            w.out += '"';
        }
        double x = box[0], y = box[1], w_ = box[2], h = box[3];
        // The viewBox is cut to the pixels asked for. With a viewBox of 0 0 100 100 at 200 x 200,
        // the band of 50 rows from row 50 has 0.5 units a row, so y = 25 and h = 25. A side drawn
        // in full keeps its exact numbers.
        if (cut.x != 0 || cut.w != width) {
            const double unitsPerColumn = box[2] / width;
            x = box[0] + cut.x * unitsPerColumn;
            w_ = cut.w * unitsPerColumn;
        }
        if (cut.y != 0 || cut.h != height) {
            const double unitsPerRow = box[3] / height;
            y = box[1] + cut.y * unitsPerRow;
            h = cut.h * unitsPerRow;
        }
        char sized[256];
        // The cut viewBox matches the pixels exactly, so it must be stretched onto them; fitting
        // it would shift the part against its neighbours.
        std::snprintf(sized, sizeof sized, " viewBox=\"%.17g %.17g %.17g %.17g\" width=\"%d\" height=\"%d\" preserveAspectRatio=\"none\">",
                      x, y, w_, h, cut.w, cut.h);
        w.out += sized;
        // The gathered gradients always come along: any part may draw with them.
        const pugi::xml_node defs = root.first_child();
        // The defs is recognised by being the root's first child, which the constructor and
        // Referenced both see to.
        for (const pugi::xml_node& child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            const bool whole = !members || child == defs || members->contains(child.internal_object());
            if (whole || keep->contains(child.internal_object())) w.Element(child, whole);
        }
        w.out += "</svg>";
        return std::move(w.out);
    }

    Canvas Blank() const { return Canvas(0, 0, width, rows); }

    // Device pixels of the band from the user space where `e` draws (its own transform included).
    Affine Ctm(const pugi::xml_node& e) const {
        std::vector<pugi::xml_node> chain;
        // Stops below the root, whose own mapping is the viewBox and is added separately.
        for (pugi::xml_node up = e; up && up.type() == pugi::node_element && up.parent().type() == pugi::node_element; up = up.parent())
            chain.push_back(up);
        const double sx = width / box[2], sy = height / box[3];
        // From viewBox units to pixels of the band. With a viewBox of 0 0 100 100 at 200 x 200 and
        // top = 50, the point (10, 40) lands on (20, 80 - 50) = (20, 30).
        Affine m{sx, 0, 0, sy, -box[0] * sx, -box[1] * sy - top};
        // From the outermost group inwards, as each transform works inside the space of the one
        // around it.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (const char* t = it->attribute("transform").value(); *t) m = m * ParseTransform(t);
        return m;
    }

    // Where `e` can draw, in the band's pixels, its inherited stroke width counted.
    Box BoundsOf(const pugi::xml_node& e) const {
        double stroke = 0;
        for (pugi::xml_node up = e.parent(); up && up.type() == pugi::node_element; up = up.parent())
            if (const auto w = Length(up, "stroke-width")) stroke = std::max(stroke, *w);
        // Starts from the parent's space because Bounds applies the element's own transform
        // itself.
        return Bounds(e, Ctm(e.parent()), stroke);
    }

    Canvas AreaFor(const pugi::xml_node& e, const Canvas& into) const { return AreaFor(BoundsOf(e), into); }

    Canvas AreaFor(const Box& b, const Canvas& into) const {
        // Where the reach is not known the layer is as large as its holder: more memory, but
        // nothing is cut off.
        if (!b.known) {
            Canvas c = Like(into);
            c.empty = true;
            return c;
        }
        const int x0 = std::max(into.ox, static_cast<int>(std::floor(std::max(b.x0, -1e9))) - 1);
        const int y0 = std::max(into.oy, static_cast<int>(std::floor(std::max(b.y0, -1e9))) - 1);
        const int x1 = std::min(into.ox + into.w, static_cast<int>(std::ceil(std::min(b.x1, 1e9))) + 1);
        const int y1 = std::min(into.oy + into.h, static_cast<int>(std::ceil(std::min(b.y1, 1e9))) + 1);
        // Clipped to the holder and one pixel wider on each side. An element wholly outside gives
        // a width or height of zero, which Flush takes as nothing to draw.
        Canvas c(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        c.empty = true;
        return c;
    }

    void Flush(std::vector<pugi::xml_node>& run, Canvas& into) const {
        if (run.empty()) return;
        // Cleared even when nothing is drawn, since the caller goes on filling the same list.
        if (into.w == 0 || into.h == 0) {
            run.clear();
            return;
        }
        std::unordered_set<const void*> members, keep;
        for (const pugi::xml_node& m : run) {
            members.insert(m.internal_object());
            // The climb ends at the first ancestor already noted, because those above it were
            // noted then.
            for (pugi::xml_node up = m.parent(); up && up.type() == pugi::node_element; up = up.parent())
                if (!keep.insert(up.internal_object()).second) break;
        }
        // A part after the first one of the picture is drawn only where it can reach.
        Canvas area = Like(into);
        if (into.top && into.straight) {
            Box b;
            for (const pugi::xml_node& m : run) b.Add(BoundsOf(m));
            area = AreaFor(b, into);
            // This part cannot be seen in the band, so the rasteriser is not started for it.
            if (area.w == 0 || area.h == 0) {
                run.clear();
                return;
            }
        }
        // Taken from the run itself: the content of a mask lives in a temporary document, not in
        // the prepared one.
        const pugi::xml_node root = DocumentRoot(run.front().root());
        // The cut is counted from the top of the whole picture, while the canvas counts from the
        // top of the band, hence the sum.
        const std::string text = Write(root, box, width, height, Cut{area.ox, top + area.oy, area.w, area.h}, &keep, &members);
        run.clear();
        SurfacePtr drawn = rasterise(text);
        if (!drawn) throw std::runtime_error("a layer could not be drawn");
        OverSurface(into, std::move(drawn), area.ox - into.ox, area.oy - into.oy);
    }

    void Content(const pugi::xml_node& container, Canvas& into) {
        std::vector<pugi::xml_node> run;
        for (const pugi::xml_node& child : container.children()) {
            if (child.type() != pugi::node_element) continue;
            if (container == DocumentRoot(container.root()) && child == container.first_child()) continue;  // the defs
            if (child.attribute(kLayer)) {
                // What came before the layer must lie beneath it, so the waiting run is drawn
                // first. Unmarked neighbours are gathered into one run to keep the number of
                // rasteriser calls down.
                Flush(run, into);
                Over(into, Layer(child, into));
            } else if (child.attribute(kHolds)) {
                // What comes before a layer inside is drawn first, and the group's own attributes
                // come along with every part of it.
                Flush(run, into);
                // The group has no effect of its own, so its parts go straight onto the same
                // canvas.
                Content(child, into);
            } else {
                run.push_back(child);
            }
        }
        // Draws what followed the last layer, or the whole content if there was none.
        Flush(run, into);
    }

    Canvas Layer(const pugi::xml_node& e, const Canvas& into) {
        // Masks can contain layers with masks of their own, and one could lead back to itself. The
        // limit turns such a loop into an error instead of running out of stack.
        if (++depth > 16) throw std::runtime_error("its masks or clip paths nest too deep");
        Canvas c = AreaFor(e, into);
        const std::string_view name = e.name();
        if (name == "image") {
            Image(e, c);
        } else if (name == "text") {
            Text(e, c);
        } else if (IsContainer(name)) {
            Content(e, c);
        } else {
            std::vector<pugi::xml_node> run{e};
            // A single shape is written as a run of one, and its effects are stripped by the mark
            // it carries.
            Flush(run, c);
        }
        // The order is SVG's own: filter, clip path, mask, opacity. Another order would change the
        // picture; a blur after the clip, for instance, would smear across the clipped edge.
        if (const pugi::xml_attribute f = e.attribute("filter")) c = Filter(e, resources.at(LocalReference(f.value())), c);
        if (const pugi::xml_attribute clip = e.attribute("clip-path")) {
            // The mask canvas covers the same pixels as `c`, so one index serves both. A clip
            // path's opacity is its coverage, which gives soft edges.
            const Canvas m = Referenced(e, resources.at(LocalReference(clip.value())), true, c);
            for (std::size_t i = 0; i < c.px.size(); i += 4)
                for (int k = 0; k < 4; ++k) c.px[i + k] = Mul(c.px[i + k], m.px[i + 3]);
        }
        if (const pugi::xml_attribute mask = e.attribute("mask")) {
            const pugi::xml_node source = resources.at(LocalReference(mask.value()));
            const Canvas m = Referenced(e, source, false, c);
            const bool alpha = Trim(source.attribute("mask-type").value()) == "alpha";
            const std::array<int, 4> region = MaskRegion(e, source, c);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(y) * c.w + x) * 4;
                    const std::uint8_t* p = &m.px[i];
                    const bool inside = x >= region[0] && x < region[2] && y >= region[1] && y < region[3];
                    // The colours are premultiplied, so the brightness already contains the
                    // opacity: white at half opacity is {128, 128, 128, 128} and lets 128 through.
                    // Outside the mask's region nothing shows.
                    const int v = !inside ? 0 : alpha ? p[3] : static_cast<int>(std::lround(0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]));
                    for (int k = 0; k < 4; ++k) c.px[i + k] = Mul(c.px[i + k], std::min(v, 255));
                }
        }
        if (const pugi::xml_attribute o = e.attribute("opacity")) Scale(c, Number(o.value(), 1));
        --depth;
        return c;
    }

    // The pixels of `c` a mask reaches, as [x0, y0, x1, y1): its x, y, width and height, by default
    // a tenth more than the masked element's box on each side (the box as the element's outline
    // reaches, its strokes included), or in the user's own units with maskUnits="userSpaceOnUse".
    std::array<int, 4> MaskRegion(const pugi::xml_node& user, const pugi::xml_node& mask, const Canvas& c) const {
        const bool userSpace = Trim(mask.attribute("maskUnits").value()) == "userSpaceOnUse";
        // By default the values are fractions of the element's box, where "50%" and 0.5 mean the
        // same. In user space a percentage, and each default, is a share of the viewBox instead.
        const auto length = [&](const char* name, double otherwise, double whole) {
            const pugi::xml_attribute a = mask.attribute(name);
            if (!a) return otherwise * (userSpace ? whole : 1);
            const std::string v = Trim(a.value());
            const double n = Number(v.c_str(), otherwise);
            return v.find('%') != std::string::npos && userSpace ? n * whole : n;
        };
        double x0, y0, x1, y1;
        if (userSpace) {
            const double x = length("x", -0.1, box[2]), y = length("y", -0.1, box[3]);
            const double w = length("width", 1.2, box[2]), h = length("height", 1.2, box[3]);
            Box b;
            const Affine m = Ctm(user.parent());
            for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x, y + h}, std::pair{x + w, y + h}})
                b.Add(m, px, py, 0);
            x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
        } else {
            const Box b = BoundsOf(user);
            if (!b.known) return {0, 0, c.w, c.h};
            const double bw = b.x1 - b.x0, bh = b.y1 - b.y0;
            x0 = b.x0 + length("x", -0.1, 1) * bw, y0 = b.y0 + length("y", -0.1, 1) * bh;
            // With the defaults, a box from 50 to 150 gives x0 = 50 - 0.1 * 100 = 40 and x1 = 40 +
            // 1.2 * 100 = 160.
            x1 = x0 + length("width", 1.2, 1) * bw, y1 = y0 + length("height", 1.2, 1) * bh;
        }
        const auto clampTo = [](double v, int low, int high) {
            // Distant values are first brought within a range that lround can return, then held to
            // the canvas.
            return static_cast<int>(std::clamp(std::lround(std::clamp(v, -1e9, 1e9)), static_cast<long>(low), static_cast<long>(high)));
        };
        return {clampTo(x0 - c.ox, 0, c.w), clampTo(y0 - c.oy, 0, c.h), clampTo(x1 - c.ox, 0, c.w), clampTo(y1 - c.oy, 0, c.h)};
    }

    // A mask's or a clip path's content drawn where `user` stands, in its user space.
    Canvas Referenced(const pugi::xml_node& user, const pugi::xml_node& source, bool clip, const Canvas& area) {
        // Builds a small document that puts the mask's content in the place of the element using
        // it: the same root and gradients, the same chain of groups, then a group with the
        // element's own transform. Ctm, Bounds and Write work on it as on the real drawing.
        pugi::xml_document t;
        const pugi::xml_node root = DocumentRoot(user.root());
        pugi::xml_node at = t.append_child("svg");
        for (const pugi::xml_attribute& a : root.attributes())
            if (!IsLayerAttribute(a.name()) && !std::string_view(a.name()).starts_with("vesk:")) at.append_attribute(a.name()) = a.value();
        at.append_copy(root.first_child());
        std::vector<pugi::xml_node> chain;
        for (pugi::xml_node up = user.parent(); up && up != root; up = up.parent()) chain.push_back(up);
        // The chain was collected from the inside out, so it is copied backwards. The effects of
        // these groups are left out; they belong to the drawing and are applied there.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            pugi::xml_node copy = at.append_child(it->name());
            for (const pugi::xml_attribute& a : it->attributes())
                if (!IsLayerAttribute(a.name()) && !std::string_view(a.name()).starts_with("vesk:")) copy.append_attribute(a.name()) = a.value();
            at = copy;
        }
        pugi::xml_node group = at.append_child("g");
        if (const char* transform = user.attribute("transform").value(); *transform) group.append_attribute("transform") = transform;
        bool holds = false;
        for (const pugi::xml_node& child : source.children())
            if (child.type() == pugi::node_element) {
                pugi::xml_node copy = group.append_copy(child);
                // Works on the copy, so the source is unchanged for the next element that refers
                // to it. It also removes the copy's marks, so it must come before they are looked
                // at.
                if (clip) Solid(copy);
                holds = holds || copy.attribute(kLayer) || copy.attribute(kHolds);
            }
        Canvas m = Like(area);
        m.empty = true;
        // The marks were copied along with the other attributes, so nested layers are found
        // without marking again. Without any, the whole group goes out as a single run.
        if (holds) {
            Content(group, m);
        } else {
            std::vector<pugi::xml_node> run{group};
            Flush(run, m);
        }
        return m;
    }

    // A clip path's shapes count by where they are, not by how they are painted.
    static void Solid(pugi::xml_node e) {
        for (const char* a : {"opacity", "fill-opacity", "stroke", "mask", "filter", kLayer, kHolds}) e.remove_attribute(a);
        // Set and not just removed: a stroke set on a group around the element would be inherited
        // and widen the clip.
        Set(e, "stroke", "none");
        if (IsShape(e.name())) {
            Set(e, "fill", "#000000");
            // The rasteriser reads fill-rule, so a clip path's own rule is handed to it under that
            // name.
            if (const pugi::xml_attribute rule = e.attribute("clip-rule")) Set(e, "fill-rule", rule.value());
        }
        for (pugi::xml_node child : e.children())
            if (child.type() == pugi::node_element) Solid(child);
    }

    // A line of text in the engine's font, at its baseline, anchored at its start, middle or end.
    void Text(const pugi::xml_node& e, Canvas& c) const {
        // The drawing backend names its font as it starts, before it draws any picture.
        if (!HasTextFont()) return;
        std::string content;
        bool blank = true;
        // A std::function because it calls itself. The text of nested tspans is joined into the
        // one line, and the tspans' own attributes are not read.
        const std::function<void(const pugi::xml_node&)> gather = [&](const pugi::xml_node& n) {
            for (const pugi::xml_node& child : n.children()) {
                if (child.type() == pugi::node_element) {
                    if (std::strcmp(child.name(), "tspan") == 0) gather(child);
                    continue;
                }
                // Runs of blanks and line breaks are one space, none at the ends.
                for (const char* ch = child.value(); *ch; ++ch) {
                    const bool space = *ch == ' ' || *ch == '\t' || *ch == '\n' || *ch == '\r';
                    if (space) {
                        blank = true;
                        continue;
                    }
                    // A space is written when the next visible character comes, so runs collapse
                    // and blanks at the ends vanish: "  a \n b " becomes "a b".
                    if (blank && !content.empty()) content += ' ';
                    blank = false;
                    content += *ch;
                }
            }
        };
        gather(e);
        if (content.empty()) return;
        const auto inherited = [&](const char* name) -> std::string {
            for (pugi::xml_node up = e; up && up.type() == pugi::node_element; up = up.parent())
                if (const pugi::xml_attribute a = up.attribute(name)) return Trim(a.value());
            return {};
        };
        const std::string fill = inherited("fill");
        if (fill == "none") return;
        // A missing fill is black by SVG's rule; one that is no plain colour, such as a gradient,
        // is drawn black as well.
        const Color color = ParseColor(fill).value_or(Color{});
        const std::string opacityText = inherited("fill-opacity");
        const double opacity = opacityText.empty() ? 1.0 : std::clamp(Number(opacityText.c_str(), 1), 0.0, 1.0);
        const std::string sizeText = inherited("font-size");
        const double fontSize = sizeText.empty() ? 16.0 : Number(sizeText.c_str(), 16);
        const std::string weight = inherited("font-weight");
        // atoi gives 0 for words, so these are compared by name and numbers by value.
        const bool bold = weight == "bold" || weight == "bolder" || std::atoi(weight.c_str()) >= 600;
        const std::string anchor = inherited("text-anchor");
        if (!(fontSize > 0)) return;

        const Affine m = Ctm(e);
        // The square root of the area scale, one factor that stands for both axes. The line is set
        // at about its final size, so the resampling below has little to change.
        const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
        const int pixels = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
        const std::optional<TextCoverage> line = DrawTextLine(content, pixels, bold);
        if (!line) return;
        // Takes up what rounding to whole pixels left over. Size 16 at scale 1.5 is set at 24
        // pixels, with 16 / 24 = 0.667 units a pixel.
        const double k = fontSize / pixels;  // user units a pixel of the line
        const double advance = line->w * k;
        const double shift = anchor == "middle" ? -advance / 2 : anchor == "end" ? -advance : 0;
        const double x = Number(e.attribute("x").value(), 0), y = Number(e.attribute("y").value(), 0);
        // Places the line's bitmap so that its baseline, `ascent` pixels below its top, falls on
        // y.
        const Affine toDevice = m * Affine{k, 0, 0, k, x + shift, y - line->ascent * k};
        const std::optional<Affine> back = toDevice.Inverse();
        if (!back) return;
        double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
        for (const auto& [px, py] : {std::pair{0.0, 0.0}, std::pair{1.0 * line->w, 0.0}, std::pair{0.0, 1.0 * line->h},
                                     std::pair{1.0 * line->w, 1.0 * line->h}}) {
            const auto p = toDevice.Apply(px, py);
            minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]), minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
        }
        const int x0 = std::max(c.ox, static_cast<int>(std::floor(std::max(minX, -1e9))));
        const int x1 = std::min(c.ox + c.w, static_cast<int>(std::ceil(std::min(maxX, 1e9))));
        const int y0 = std::max(c.oy, static_cast<int>(std::floor(std::max(minY, -1e9))));
        const int y1 = std::min(c.oy + c.h, static_cast<int>(std::ceil(std::min(maxY, 1e9))));
        const auto coverage = [&](int xx, int yy) -> double {
            // Outside the bitmap there is no coverage, so the samples along its border fade out
            // instead of repeating the edge.
            if (xx < 0 || yy < 0 || xx >= line->w || yy >= line->h) return 0;
            return line->alpha[static_cast<std::size_t>(yy) * line->w + xx];
        };
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                // Goes from each device pixel's centre back to the bitmap and mixes the four
                // nearest values. Working backwards leaves no gaps when the text is turned or
                // enlarged.
                const auto uv = back->Apply(px + 0.5, py + 0.5);
                const double u = uv[0] - 0.5, v = uv[1] - 0.5;
                if (u < -1 || v < -1 || u > line->w || v > line->h) continue;
                const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
                const double fu = u - u0, fv = v - v0;
                const double a = ((coverage(u0, v0) * (1 - fu) + coverage(u0 + 1, v0) * fu) * (1 - fv) +
                                  (coverage(u0, v0 + 1) * (1 - fu) + coverage(u0 + 1, v0 + 1) * fu) * fv) *
                                 opacity * color.alpha;
                if (a <= 0) continue;
                // `a` is on the scale of 0..255, so it serves directly as the opacity by which the
                // colour is premultiplied.
                const std::uint8_t s[4] = {Mul(color.r, static_cast<int>(std::lround(a))), Mul(color.g, static_cast<int>(std::lround(a))),
                                           Mul(color.b, static_cast<int>(std::lround(a))), static_cast<std::uint8_t>(std::lround(a))};
                std::uint8_t* d = c.At(px - c.ox, py - c.oy);
                for (int ch = 0; ch < 4; ++ch) d[ch] = static_cast<std::uint8_t>(s[ch] + Mul(d[ch], 255 - s[3]));
            }
    }

    void Image(const pugi::xml_node& e, Canvas& c) const {
        const std::optional<Canvas> picture = EmbeddedPicture(e);
        if (!picture) return;
        const double x = Number(e.attribute("x").value(), 0), y = Number(e.attribute("y").value(), 0);
        const double w = e.attribute("width") ? Number(e.attribute("width").value(), 0) : picture->w;
        const double h = e.attribute("height") ? Number(e.attribute("height").value(), 0) : picture->h;
        if (!(w > 0) || !(h > 0)) return;
        // preserveAspectRatio: where the picture sits in its box, and whether it fills (slice)
        // or fits (meet) it.
        const std::string fit = Trim(e.attribute("preserveAspectRatio").value());
        double sx = w / picture->w, sy = h / picture->h, ox = x, oy = y;
        if (fit.rfind("none", 0) != 0) {
            // A picture of 200 x 100 in a box of 100 x 100 has factors 0.5 and 1. Fitted it is
            // scaled by 0.5 and moved down by (100 - 50) / 2 = 25; sliced it keeps its size and
            // starts 50 to the left of the box.
            const double s = fit.find("slice") != std::string::npos ? std::max(sx, sy) : std::min(sx, sy);
            const double alignX = fit.empty() ? 0.5 : (fit.find("xMax") != std::string::npos ? 1.0 : fit.find("xMin") != std::string::npos ? 0.0 : 0.5);
            const double alignY = fit.empty() ? 0.5 : (fit.find("YMax") != std::string::npos ? 1.0 : fit.find("YMin") != std::string::npos ? 0.0 : 0.5);
            ox = x + (w - picture->w * s) * alignX;
            oy = y + (h - picture->h * s) * alignY;
            sx = sy = s;
        }
        const Affine toDevice = Ctm(e) * Affine{sx, 0, 0, sy, ox, oy};
        // Kept apart from the picture's own mapping, because a sliced picture overhangs the box
        // and must be cut at the box, not at its own edge.
        const Affine userToDevice = Ctm(e);
        const std::optional<Affine> back = toDevice.Inverse();
        const std::optional<Affine> userBack = userToDevice.Inverse();
        if (!back || !userBack) return;
        // The device pixels the picture's box can reach.
        double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x, y + h}, std::pair{x + w, y + h}}) {
            const auto p = userToDevice.Apply(px, py);
            minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]), minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
        }
        const int x0 = std::max(c.ox, static_cast<int>(std::floor(std::max(minX, -1e9))));
        const int x1 = std::min(c.ox + c.w, static_cast<int>(std::ceil(std::min(maxX, 1e9))));
        const int y0 = std::max(c.oy, static_cast<int>(std::floor(std::max(minY, -1e9))));
        const int y1 = std::min(c.oy + c.h, static_cast<int>(std::ceil(std::min(maxY, 1e9))));
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                const auto inBox = userBack->Apply(px + 0.5, py + 0.5);
                // The near edges belong to the box and the far ones do not, so two boxes side by
                // side do not both draw a pixel whose centre lies on their common edge.
                if (inBox[0] < x || inBox[0] >= x + w || inBox[1] < y || inBox[1] >= y + h) continue;
                const auto uv = back->Apply(px + 0.5, py + 0.5);
                // A fitted picture leaves bars in its box, which stay as they were.
                if (uv[0] < 0 || uv[0] >= picture->w || uv[1] < 0 || uv[1] >= picture->h) continue;
                const std::array<double, 4> s = Sample(*picture, uv[0], uv[1]);
                std::uint8_t* d = c.At(px - c.ox, py - c.oy);
                // The share of the old pixel that still shows. The sample is already premultiplied
                // and so is added as it is.
                const double keep = 1 - s[3] / 255;
                for (int k = 0; k < 4; ++k)
                    d[k] = static_cast<std::uint8_t>(std::clamp(std::lround(s[static_cast<std::size_t>(k)] + d[k] * keep), 0L, 255L));
            }
    }

    // ---- filters ----

    Canvas Filter(const pugi::xml_node& e, const pugi::xml_node& filter, const Canvas& drawn) const {
        // Filters work on linear light unless told to stay in sRGB: the colours go over and back.
        std::string space = Trim(filter.attribute("color-interpolation-filters").value());
        // When the filter does not say, the first of its steps that names a colour space decides
        // for all of them.
        for (const pugi::xml_node& p : filter.children())
            if (space.empty() && p.type() == pugi::node_element) space = Trim(p.attribute("color-interpolation-filters").value());
        const bool linear = space != "sRGB";
        const Canvas source = linear ? Relit(drawn, LinearTable()) : drawn;
        const Affine m = Ctm(e);
        // The lengths of the transformed axes, by which a blur given in user units becomes one in
        // pixels.
        const double scaleX = std::hypot(m.a, m.b), scaleY = std::hypot(m.c, m.d);
        // The region the filter draws in: by default a tenth more than the picture's extent on
        // each side; the extent is taken from the pixels drawn.
        int bx0 = source.w, by0 = source.h, bx1 = 0, by1 = 0;
        for (int y = 0; y < source.h; ++y)
            for (int x = 0; x < source.w; ++x)
                if (source.px[(static_cast<std::size_t>(y) * source.w + x) * 4 + 3]) {
                    bx0 = std::min(bx0, x), bx1 = std::max(bx1, x + 1), by0 = std::min(by0, y), by1 = std::max(by1, y + 1);
                }
        double rx0, ry0, rx1, ry1;
        const auto len = [&](const char* name, double otherwise) {
            const pugi::xml_attribute a = filter.attribute(name);
            return a ? Number(a.value(), otherwise) : otherwise;
        };
        if (Trim(filter.attribute("filterUnits").value()) == "userSpaceOnUse") {
            const double x = len("x", 0), y = len("y", 0), w = len("width", 0), h = len("height", 0);
            rx0 = ry0 = 1e30, rx1 = ry1 = -1e30;
            for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x, y + h}, std::pair{x + w, y + h}}) {
                const auto p = m.Apply(px, py);
                // From the band's pixels to those of the canvas, which the region is counted in.
                const double qx = p[0] - source.ox, qy = p[1] - source.oy;
                rx0 = std::min(rx0, qx), rx1 = std::max(rx1, qx), ry0 = std::min(ry0, qy), ry1 = std::max(ry1, qy);
            }
        } else {
            const double bw = std::max(0, bx1 - bx0), bh = std::max(0, by1 - by0);
            // With pixels from 20 to 120 across, the defaults give rx0 = 20 - 10 = 10 and rx1 = 10
            // + 120 = 130.
            rx0 = bx0 + len("x", -0.1) * bw, ry0 = by0 + len("y", -0.1) * bh;
            rx1 = rx0 + len("width", 1.2) * bw, ry1 = ry0 + len("height", 1.2) * bh;
        }
        const int x0 = std::max(0, static_cast<int>(std::floor(rx0))), y0 = std::max(0, static_cast<int>(std::floor(ry0)));
        const int x1 = std::min(source.w, static_cast<int>(std::ceil(rx1))), y1 = std::min(source.h, static_cast<int>(std::ceil(ry1)));
        // Applied to the result of each step, not just at the end, so that pixels outside the
        // region cannot be blurred or moved back in.
        const auto inRegion = [&](Canvas& c) {
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (x < x0 || x >= x1 || y < y0 || y >= y1) std::memset(c.At(x, y), 0, 4);
        };
        Canvas sourceAlpha = source;
        for (std::size_t i = 0; i < sourceAlpha.px.size(); i += 4) sourceAlpha.px[i] = sourceAlpha.px[i + 1] = sourceAlpha.px[i + 2] = 0;
        std::unordered_map<std::string, Canvas> results;
        std::optional<Canvas> last;
        const auto input = [&](const pugi::xml_node& p, const char* name) -> Canvas {
            const std::string in = Trim(p.attribute(name).value());
            if (in == "SourceGraphic") return source;
            if (in == "SourceAlpha") return sourceAlpha;
            if (const auto found = results.find(in); found != results.end()) return found->second;
            // An input that is not given, or names no known result, is the result of the step
            // before; for the first step it is the drawing.
            return last ? *last : source;
        };
        const auto flood = [&](const pugi::xml_node& p) {
            Canvas c = Like(source);
            const std::optional<Color> color = ParseColor(p.attribute("flood-color") ? p.attribute("flood-color").value() : "black");
            const double opacity = Fraction(p, "flood-opacity");
            Color f = color.value_or(Color{});
            // The inputs are in linear light, so a flood's colour is brought there too. It would
            // otherwise come out wrong when all is converted back at the end.
            if (linear) f.r = LinearTable()[f.r], f.g = LinearTable()[f.g], f.b = LinearTable()[f.b];
            const int a = static_cast<int>(std::lround(255 * opacity * f.alpha));
            for (std::size_t i = 0; i < c.px.size(); i += 4) {
                c.px[i] = Mul(f.r, a), c.px[i + 1] = Mul(f.g, a), c.px[i + 2] = Mul(f.b, a), c.px[i + 3] = static_cast<std::uint8_t>(a);
            }
            inRegion(c);
            return c;
        };
        const auto blur = [&](Canvas c, const pugi::xml_node& p) {
            double sx = 0, sy = 0;
            const char* d = p.attribute("stdDeviation").value();
            char* end = nullptr;
            sx = std::strtod(d, &end);
            sy = sx;
            // A second number is the vertical deviation: "3 1" blurs by 3 across and 1 down, "3"
            // by 3 both ways.
            if (end && *end) {
                char* after = nullptr;
                while (*end == ',' || *end == ' ') ++end;
                const double second = std::strtod(end, &after);
                if (after != end) sy = second;
            }
            Blur(c, std::max(0.0, sx) * scaleX, std::max(0.0, sy) * scaleY);
            return c;
        };
        const auto offset = [&](const Canvas& c, const pugi::xml_node& p) {
            const double dx = Number(p.attribute("dx").value(), 0), dy = Number(p.attribute("dy").value(), 0);
            // A distance is turned and scaled by the matrix but not moved by it, so e and f are
            // left out. It is rounded to whole pixels, which keeps the picture sharp.
            return Shifted(c, static_cast<int>(std::lround(m.a * dx + m.c * dy)), static_cast<int>(std::lround(m.b * dx + m.d * dy)));
        };
        for (const pugi::xml_node& p : filter.children()) {
            if (p.type() != pugi::node_element) continue;
            const std::string_view n = p.name();
            std::optional<Canvas> out;
            if (n == "feGaussianBlur") {
                out = blur(input(p, "in"), p);
            } else if (n == "feOffset") {
                out = offset(input(p, "in"), p);
            } else if (n == "feFlood") {
                out = flood(p);
            } else if (n == "feMerge") {
                out = Like(source);
                // The first node lies at the bottom and the later ones are laid over it.
                for (const pugi::xml_node& node : p.children("feMergeNode")) Over(*out, input(node, "in"));
            } else if (n == "feBlend") {
                // The second input is the backdrop and the first goes on top.
                out = input(p, "in2");
                Over(*out, input(p, "in"));
            } else if (n == "feComposite") {
                out = Composite(input(p, "in"), input(p, "in2"), p);
            } else if (n == "feColorMatrix") {
                out = ColorMatrix(input(p, "in"), p);
            } else if (n == "feDropShadow") {
                const Canvas in = input(p, "in");
                Canvas shadow = in;
                for (std::size_t i = 0; i < shadow.px.size(); i += 4) shadow.px[i] = shadow.px[i + 1] = shadow.px[i + 2] = 0;
                shadow = blur(shadow, p);
                // Without the attribute the call above read a deviation of zero and blurred
                // nothing, so this is the only blur applied.
                if (!p.attribute("stdDeviation")) Blur(shadow, 2 * scaleX, 2 * scaleY);  // its default
                shadow = Shifted(shadow, static_cast<int>(std::lround(m.a * Number(p.attribute("dx").value(), 2) + m.c * Number(p.attribute("dy").value(), 2))),
                                 static_cast<int>(std::lround(m.b * Number(p.attribute("dx").value(), 2) + m.d * Number(p.attribute("dy").value(), 2))));
                Canvas colour = flood(p);
                // The flood is cut to the blurred outline, and the graphic is then laid on top of
                // it.
                for (std::size_t i = 0; i < colour.px.size(); i += 4)
                    for (int k = 0; k < 4; ++k) colour.px[i + k] = Mul(colour.px[i + k], shadow.px[i + 3]);
                Over(colour, in);
                out = std::move(colour);
            } else {
                // An unknown step is passed over: `last` stays, so the next step works on what
                // came before it.
                continue;
            }
            inRegion(*out);
            // Stored as a copy before `out` is moved from. A name used twice refers to its latest
            // result.
            if (const char* r = p.attribute("result").value(); *r) results.insert_or_assign(r, *out);
            last = std::move(out);
        }
        // With no step carried out the layer is returned untouched, without a trip through the two
        // tables and their rounding.
        if (!last) return drawn;
        return linear ? Relit(*last, SrgbTable()) : std::move(*last);
    }

    using Table = std::array<std::uint8_t, 256>;
    static const Table& LinearTable() {
        // Built on first use and shared from then on; the language makes sure that several threads
        // asking at once get one finished table.
        static const Table table = [] {
            Table t{};
            for (int v = 0; v < 256; ++v) {
                const double c = v / 255.0;
                // The sRGB curve, straight near black and a power above. 128 becomes 55, and
                // SrgbTable takes 55 back to 128.
                t[static_cast<std::size_t>(v)] =
                    static_cast<std::uint8_t>(std::lround(255 * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4))));
            }
            return t;
        }();
        return table;
    }
    static const Table& SrgbTable() {
        static const Table table = [] {
            Table t{};
            for (int v = 0; v < 256; ++v) {
                const double c = v / 255.0;
                t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(
                    std::lround(255 * (c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055)));
            }
            return t;
        }();
        return table;
    }
    // The layer with each colour looked up in `table`, its opacity kept.
    static Canvas Relit(const Canvas& c, const Table& table) {
        Canvas out = c;
        for (std::size_t i = 0; i < out.px.size(); i += 4) {
            const int a = out.px[i + 3];
            if (a == 0) continue;
            for (int k = 0; k < 3; ++k) {
                // The curve is not a straight line, so it has to be applied to the colour without
                // its opacity: divided out, looked up, and multiplied back in.
                const int straight = std::min(255, (out.px[i + k] * 255 + a / 2) / a);
                out.px[i + k] = Mul(table[static_cast<std::size_t>(straight)], a);
            }
        }
        return out;
    }

    // Each pixel's straight colour and opacity through a 4 x 5 matrix, its last column added.
    static Canvas ColorMatrix(const Canvas& in, const pugi::xml_node& p) {
        const std::string type = Trim(p.attribute("type").value());
        std::vector<double> v;
        for (const char* at = p.attribute("values").value();;) {
            while (*at == ' ' || *at == ',' || *at == '\n' || *at == '\t' || *at == '\r') ++at;
            char* end = nullptr;
            const double n = std::strtod(at, &end);
            if (end == at) break;
            v.push_back(n);
            at = end;
        }
        // The identity, which remains in force for an unknown type or for a matrix without exactly
        // twenty values.
        std::array<double, 20> m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
        if ((type.empty() || type == "matrix") && v.size() == 20) {
            std::copy(v.begin(), v.end(), m.begin());
        } else if (type == "saturate") {
            // At 1 the rows are those of the identity; at 0 all three are 0.213, 0.715, 0.072,
            // which makes the pixel grey.
            const double k = v.empty() ? 1 : v[0];
            m = {0.213 + 0.787 * k, 0.715 - 0.715 * k, 0.072 - 0.072 * k, 0, 0, 0.213 - 0.213 * k, 0.715 + 0.285 * k, 0.072 - 0.072 * k,
                 0, 0, 0.213 - 0.213 * k, 0.715 - 0.715 * k, 0.072 + 0.928 * k, 0, 0, 0, 0, 0, 1, 0};
        } else if (type == "hueRotate") {
            // The angle is in degrees. At 0 the cosine terms restore the identity: 0.213 + 0.787 =
            // 1 on the diagonal and 0.715 - 0.715 = 0 beside it.
            const double r = (v.empty() ? 0 : v[0]) * 3.14159265358979323846 / 180, c = std::cos(r), sn = std::sin(r);
            m = {0.213 + c * 0.787 - sn * 0.213, 0.715 - c * 0.715 - sn * 0.715, 0.072 - c * 0.072 + sn * 0.928, 0, 0,
                 0.213 - c * 0.213 + sn * 0.143, 0.715 + c * 0.285 + sn * 0.140, 0.072 - c * 0.072 - sn * 0.283, 0, 0,
                 0.213 - c * 0.213 - sn * 0.787, 0.715 - c * 0.715 + sn * 0.715, 0.072 + c * 0.928 + sn * 0.072, 0, 0,
                 0, 0, 0, 1, 0};
        } else if (type == "luminanceToAlpha") {
            m = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2125, 0.7154, 0.0721, 0, 0};
        }
        Canvas out = Like(in);
        for (std::size_t i = 0; i < out.px.size(); i += 4) {
            const double a = in.px[i + 3] / 255.0;
            // The matrix is meant for straight colours, so the opacity is divided out first. A
            // clear pixel has no colour and counts as black.
            const double c[4] = {a > 0 ? in.px[i] / 255.0 / a : 0, a > 0 ? in.px[i + 1] / 255.0 / a : 0, a > 0 ? in.px[i + 2] / 255.0 / a : 0, a};
            double r[4];
            for (int row = 0; row < 4; ++row) {
                const double* k = &m[static_cast<std::size_t>(row) * 5];
                r[row] = std::clamp(k[0] * c[0] + k[1] * c[1] + k[2] * c[2] + k[3] * c[3] + k[4], 0.0, 1.0);
            }
            // Multiplied by the new opacity, as the matrix may have changed it.
            for (int k = 0; k < 3; ++k) out.px[i + k] = static_cast<std::uint8_t>(std::lround(r[k] * r[3] * 255));
            out.px[i + 3] = static_cast<std::uint8_t>(std::lround(r[3] * 255));
        }
        return out;
    }

    static Canvas Composite(const Canvas& a, const Canvas& b, const pugi::xml_node& p) {
        const std::string op = Trim(p.attribute("operator").value());
        // Both inputs come from the same filter and cover the same pixels, so one index walks
        // through both.
        Canvas out = Like(a);
        const double k1 = Number(p.attribute("k1").value(), 0), k2 = Number(p.attribute("k2").value(), 0);
        const double k3 = Number(p.attribute("k3").value(), 0), k4 = Number(p.attribute("k4").value(), 0);
        for (std::size_t i = 0; i < out.px.size(); i += 4) {
            const double aa = a.px[i + 3] / 255.0, ba = b.px[i + 3] / 255.0;
            double res[4];
            for (int k = 0; k < 4; ++k) {
                const double s = a.px[i + k] / 255.0, d = b.px[i + k] / 255.0;
                if (op == "in") res[k] = s * ba;
                else if (op == "out") res[k] = s * (1 - ba);
                else if (op == "atop") res[k] = s * ba + d * (1 - aa);
                else if (op == "xor") res[k] = s * (1 - ba) + d * (1 - aa);
                else if (op == "arithmetic") res[k] = k1 * s * d + k2 * s + k3 * d + k4;
                else res[k] = s + d * (1 - aa);
            }
            // Opacity is limited first and the colours are then held to it, because no
            // premultiplied channel may exceed its opacity. The arithmetic operator can break
            // both: k2 = k3 = 1 with opacities 0.8 and 0.6 adds up to 1.4, which becomes 1.
            res[3] = std::clamp(res[3], 0.0, 1.0);
            for (int k = 0; k < 3; ++k) res[k] = std::clamp(res[k], 0.0, res[3]);
            for (int k = 0; k < 4; ++k) out.px[i + k] = static_cast<std::uint8_t>(std::lround(res[k] * 255));
        }
        return out;
    }
};

// Does the work that does not depend on the size, so that one prepared picture can be drawn at
// several sizes or in bands. Throws when the file does not parse or nests too deep.
PreparedSvg::PreparedSvg(const std::vector<unsigned char>& bytes, int ownWidth, int ownHeight) {
    const pugi::xml_parse_result parsed = m_doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) throw std::runtime_error(parsed.description());
    pugi::xml_node root = m_doc.document_element();
    // Without a viewBox the drawing's units are the pixels of its own size.
    if (!root.attribute("viewBox"))
        root.append_attribute("viewBox") = ("0 0 " + std::to_string(ownWidth) + " " + std::to_string(ownHeight)).c_str();
    // A root written with a namespace prefix gets the plain name, which is what Write puts out and
    // the walks compare with.
    if (root.name() != std::string("svg")) root.set_name("svg");
    // Every walk below recurses into the drawing's nesting.
    if (NestingOf(root) > kMostNesting)
        throw std::runtime_error("its elements nest deeper than " + std::to_string(kMostNesting) + " levels");
    std::string sheets;
    CollectSheets(root, sheets);
    // Classes come before the elements' own styles, because the later one overwrites. Both come
    // before Clean, so the effects that a style sets on the root are attributes by the time they
    // are looked for below.
    ApplyClasses(root, ClassRules(sheets));
    ExpandStyles(root);
    Clean(root);
    // The root's own opacity, mask, clip path or filter go to a group holding all it draws,
    // where the layers are made.
    if (root.attribute("opacity") || root.attribute("mask") || root.attribute("clip-path") || root.attribute("filter")) {
        pugi::xml_node group = root.append_child("g");
        // The group was appended last, so the loop moves all that stands before it and keeps the
        // paint order.
        for (pugi::xml_node child = root.first_child(); child != group;) {
            pugi::xml_node next = child.next_sibling();
            group.append_move(child);
            child = next;
        }
        for (const char* a : {"opacity", "mask", "clip-path", "filter"})
            if (const pugi::xml_attribute attribute = root.attribute(a)) {
                group.append_attribute(a) = attribute.value();
                root.remove_attribute(attribute);
            }
    }
    // Uses come before colours, since a copy inherits its paint from where it is used and not from
    // where it was defined.
    ResolveUses(root);
    ResolveColors(root, Inherited{});
    // Has to be the root's first child: Content skips that child and Write sends it along with
    // each part.
    pugi::xml_node defs = root.prepend_child("defs");
    // Beside the drawing, in the same document, so they can be moved there.
    pugi::xml_node resources = m_doc.append_child("vesk:resources");
    Gather(root, defs, resources, false);
    RemoveUndisplayed(root);
    for (pugi::xml_node r : resources.children()) RemoveUndisplayed(r);
    std::unordered_map<std::string, pugi::xml_node> byId;
    for (const pugi::xml_node& r : resources.children())
        if (const char* id = r.attribute("id").value(); *id) byId.emplace(id, r);
    Marks marks{byId};
    for (pugi::xml_node child : root.children())
        if (child.type() == pugi::node_element && child != defs) marks.Mark(child);
    // The content of masks and clip paths can need layers too, and Referenced copies the marks
    // with it.
    for (pugi::xml_node r : resources.children())
        for (pugi::xml_node child : r.children())
            if (child.type() == pugi::node_element) marks.Mark(child);
    // Set when any layer was marked, be it in the drawing or in a resource that nothing refers to.
    m_layered = marks.layered;
    m_filtered = marks.filtered;
}

PreparedSvg::~PreparedSvg() = default;

std::string PreparedSvg::PlainAt(int width, int height, int top, int rows) const {
    // Without member sets all of the tree is written. Zero or fewer rows mean the height of the
    // whole picture.
    const pugi::xml_node root = m_doc.document_element();
    return Impl::Write(root, Impl::ViewBox(root), width, height, Impl::Cut{0, top, width, rows > 0 ? rows : height}, nullptr,
                       nullptr);
}

SharedSurface PreparedSvg::Draw(int width, int height, int top, int rows, const Rasterise& rasterise) const {
    const pugi::xml_node root = m_doc.document_element();
    // All that changes while drawing is in this object and the canvas, and the prepared tree is
    // only read.
    Impl painter{rasterise, width, height, top, rows > 0 ? rows : height, Impl::ViewBox(root), {}, 0};
    for (const pugi::xml_node& r : m_doc.child("vesk:resources").children())
        if (const char* id = r.attribute("id").value(); *id) painter.resources.emplace(id, r);
    // Made with no rows so that no premultiplied buffer is set aside; the true height follows. The
    // pixels go to `straight` instead.
    Canvas c(0, 0, width, 0);
    c.h = painter.rows;
    c.top = true;
    painter.Content(root, c);
    SharedSurface straight = c.straight;
    // Nothing was drawn, as in an empty picture or a band that no part reaches, but the caller
    // still gets a surface of the right size.
    if (!straight) {
        straight = SharedSurface(SDL_CreateRGBSurfaceWithFormat(0, width, painter.rows, 32, SDL_PIXELFORMAT_RGBA32), SdlDeleter{});
        if (!straight) throw SdlError("cannot make room for a picture");
    }
    // Red and blue change places in the same memory, under an ARGB8888 view that keeps it alive.
    for (int y = 0; y < straight->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(StraightAt(straight.get(), 0, y));
        for (int x = 0; x < straight->w; ++x) {
            const std::uint32_t v = row[x];
            // Alpha and green stay, the outer two colour bytes swap: 0x80112233 becomes
            // 0x80332211.
            row[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        }
    }
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(straight->pixels, straight->w, straight->h, 32, straight->pitch,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!view) throw SdlError("cannot make room for a picture");
    // The view does not own its pixels. Its deleter holds a reference to the surface that does, so
    // the memory lasts as long as the view.
    return SharedSurface(view, [straight](SDL_Surface* v) { SDL_FreeSurface(v); });
}

}  // namespace engine::svg
