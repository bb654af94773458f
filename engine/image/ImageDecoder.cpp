#include "engine/image/ImageDecoder.h"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "engine/assets/Texture.h"
#include "engine/core/Workers.h"
#include "engine/image/JpegScaled.h"
#include "engine/image/PngRows.h"
#include "engine/image/SvgRaster.h"
#include "engine/image/SvgLayers.h"
#include "engine/sdl/SdlError.h"

namespace engine {
namespace {

std::string NameOf(const Texture& texture) { return "\"" + texture.file().string() + "\""; }

std::uint32_t BigEndian32(const unsigned char* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | std::uint32_t{at[3]};
}

// libpng tells what is wrong with a PNG only on standard error, and SDL_image passes on no more
// than that reading failed. The chunks are walked here first (lengths and checksums, up to the
// IEND chunk), so a file cut short or damaged on the way is refused with what is wrong with it,
// before libpng sees it. What is left for libpng to find is damage inside the compressed pixels.
// A damaged ancillary chunk (a note, a colour profile: lower case first letter) is let through,
// as libpng drops it and draws the picture all the same.
void RequireWholePng(const Texture& texture) {
    const std::vector<unsigned char>& b = texture.bytes();
    const auto fail = [&](const std::string& why) {
        throw std::runtime_error("cannot decode the image " + NameOf(texture) + ": " + why);
    };
    std::size_t at = 8;  // past the signature, which the store has checked
    for (;;) {
        if (b.size() - at < 12)
            fail("the file is cut short after " + std::to_string(b.size()) + " bytes, before its IEND chunk");
        const std::uint32_t length = BigEndian32(&b[at]);
        const std::string type(reinterpret_cast<const char*>(&b[at + 4]), 4);
        if (length > b.size() - at - 12)
            fail("the file is cut short inside its " + type + " chunk at byte " + std::to_string(at) + ", which claims " +
                 std::to_string(length) + " bytes where " + std::to_string(b.size() - at - 12) + " remain");
        const std::uint32_t crc = BigEndian32(&b[at + 8 + length]);
        const bool critical = (b[at + 4] & 0x20) == 0;
        if (critical && SDL_crc32(0, &b[at + 4], std::size_t{length} + 4) != crc)
            fail("its " + type + " chunk at byte " + std::to_string(at) + " is damaged (its checksum does not match)");
        if (type == "IEND") return;
        at += std::size_t{length} + 12;
    }
}

SurfacePtr LoadBytes(const Texture& texture, const void* data, std::size_t size) {
    if (texture.fileType() == Texture::FileType::Svg) {
        // The platform's own way of drawing a document (see SvgRaster.h).
        SurfacePtr drawn = svg::DrawDocument(static_cast<const char*>(data), size);
        if (!drawn) throw SdlError("cannot decode the image " + NameOf(texture));
        return drawn;
    }
    SDL_RWops* bytes = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!bytes) throw SdlError("cannot read the image " + NameOf(texture));
    SDL_Surface* loaded = IMG_LoadTyped_RW(bytes, 0, texture.fileType() == Texture::FileType::Png ? "PNG" : "JPG");
    SDL_RWclose(bytes);
    if (!loaded) throw SdlError("cannot decode the image " + NameOf(texture));
    return SurfacePtr(loaded);
}

SharedSurface ToArgb(const Texture& texture, SurfacePtr surface) {
    const Uint32 format = surface->format->format;
    if (format == SDL_PIXELFORMAT_ARGB8888) return SharedSurface(std::move(surface));
    if (format == SDL_PIXELFORMAT_ABGR8888 && !SDL_MUSTLOCK(surface) && surface->pitch % 4 == 0) {
        // The order the vector rasteriser and the PNG reader give: red and blue change places in
        // the same memory, under an ARGB8888 surface that keeps the first alive, so that the
        // picture is never held twice.
        SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(surface->pixels, surface->w, surface->h, 32, surface->pitch,
                                                               SDL_PIXELFORMAT_ARGB8888);
        if (argb) {
            for (int y = 0; y < surface->h; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels) +
                                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
                for (int x = 0; x < surface->w; ++x) {
                    const std::uint32_t v = row[x];
                    row[x] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
                }
            }
            SharedSurface owner(std::move(surface));
            return SharedSurface(argb, [owner](SDL_Surface* view) { SDL_FreeSurface(view); });
        }
    }
    SharedSurface converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0), SdlDeleter{});
    if (!converted) throw SdlError("cannot convert the image " + NameOf(texture));
    return converted;
}

// The most shapes a drawing may have. The rasteriser's time grows with the shapes times the
// pixels each covers, and a picture the frame waits for holds that frame: 14,000 paths across a
// 1280 x 720 picture take it over 5 s, 2,000 under a second in one piece and a quarter of that
// in bands, while a drawing of ours has under a hundred.
constexpr std::size_t kMaxShapes = 2000;

// Counts the elements that draw, walking the tree by its links rather than by recursion: the
// drawing's nesting is the file's to choose.
void RequireFewShapes(const Texture& texture, const pugi::xml_node& root) {
    static constexpr std::string_view kShapes[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
    std::size_t shapes = 0;
    for (pugi::xml_node n = root; n;) {
        if (n.type() == pugi::node_element &&
            std::find(std::begin(kShapes), std::end(kShapes), std::string_view(n.name())) != std::end(kShapes))
            ++shapes;
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        n = n && n != root ? n.next_sibling() : pugi::xml_node();
    }
    if (shapes > kMaxShapes)
        throw std::runtime_error("cannot decode the image " + NameOf(texture) + ": it draws " + std::to_string(shapes) +
                                 " shapes; at most " + std::to_string(kMaxShapes) + " are drawn");
}

// A large vector image is drawn in bands of rows at once, one thread each: the rasteriser is
// single-threaded, and a full-screen picture with gradients takes it tens of milliseconds, on
// the click that first shows it when it could not be made ahead. Each band is the whole drawing
// cut to its rows, so the stitched picture is the one drawn in one piece.
constexpr long kPixelsPerBand = 256 * 1024;
constexpr int kMostBands = 4;

int BandsFor(int width, int height) {
    const long pixels = static_cast<long>(width) * height;
    // One thread only (the browser's): one band.
    const int cores = workers::Threaded() ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) : 1;
    const long bands = std::min<long>({pixels / kPixelsPerBand, kMostBands, cores, height / 16});
    return static_cast<int>(std::max(1L, bands));
}

SharedSurface DrawSvg(const Texture& texture, int width, int height, int bands) {
    std::optional<svg::PreparedSvg> prepared;
    try {
        prepared.emplace(texture.bytes(), texture.width(), texture.height());
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot decode the image " + NameOf(texture) + ": " + e.what());
    }
    // Counted after <use> has been resolved, so copies count as what they draw.
    RequireFewShapes(texture, prepared->drawing());
    const svg::PreparedSvg::Rasterise rasterise = [&](const std::string& doc) { return LoadBytes(texture, doc.data(), doc.size()); };
    // A blur reaches across the rows of a band, so a picture with filters is drawn in one piece.
    bands = prepared->filtered() ? 1 : std::clamp(bands, 1, std::max(1, height));
    const auto drawn = [&](int top, int rows) -> SharedSurface {
        try {
            if (prepared->layered()) return prepared->Draw(width, height, top, rows, rasterise);
            const std::string svg = prepared->PlainAt(width, height, top, rows);
            return ToArgb(texture, LoadBytes(texture, svg.data(), svg.size()));
        } catch (const std::exception& e) {
            const std::string what = e.what();
            if (what.rfind("cannot ", 0) == 0) throw;
            throw std::runtime_error("cannot decode the image " + NameOf(texture) + ": " + what);
        }
    };
    if (bands == 1) return drawn(0, 0);
    // Each band is turned into the picture's format straight into its rows of the whole, and let
    // go at once: a band drawn, then converted, then stitched would hold the picture three times.
    SharedSurface whole(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), SdlDeleter{});
    if (!whole) throw SdlError("cannot make room for the image " + NameOf(texture));
    std::vector<std::string> errors(static_cast<std::size_t>(bands));
    const auto top = [&](int band) { return static_cast<int>(static_cast<long>(height) * band / bands); };
    const auto draw = [&](int band) {
        try {
            const int rows = top(band + 1) - top(band);
            const SharedSurface part = drawn(top(band), rows);
            if (part->w != width || part->h != rows)
                throw std::runtime_error("cannot decode the image " + NameOf(texture) + ": a band came out at the wrong size");
            void* into = static_cast<unsigned char*>(whole->pixels) + static_cast<std::ptrdiff_t>(top(band)) * whole->pitch;
            if (SDL_ConvertPixels(width, rows, part->format->format, part->pixels, part->pitch, SDL_PIXELFORMAT_ARGB8888, into,
                                  whole->pitch) != 0)
                throw SdlError("cannot convert the image " + NameOf(texture));
        } catch (const std::exception& e) {
            errors[static_cast<std::size_t>(band)] = e.what();
        }
    };
    std::vector<std::thread> helpers;
    // SDL keeps each thread's error text until the thread hands it back; these threads are not
    // SDL's own, which would do that as they end.
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back([&draw, band] {
            draw(band);
            SDL_TLSCleanup();
        });
    draw(0);
    for (std::thread& t : helpers) t.join();
    for (const std::string& e : errors)
        if (!e.empty()) throw std::runtime_error(e);
    return whole;
}

SharedSurface Resample(const Texture& texture, const SharedSurface& source, int width, int height) {
    SharedSurface resized(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888), SdlDeleter{});
    if (!resized) throw SdlError("cannot make room to resize the image " + NameOf(texture));
    if (SDL_SoftStretchLinear(source.get(), nullptr, resized.get(), nullptr) != 0)
        throw SdlError("cannot resize the image " + NameOf(texture));
    return resized;
}

}  // namespace

SharedSurface ImageDecoder::Decode(const Texture& texture, int width, int height) {
    const bool sized = width > 0 && height > 0;
    return Decode(texture, width, height, sized ? BandsFor(width, height) : BandsFor(texture.width(), texture.height()));
}

SharedSurface ImageDecoder::Decode(const Texture& texture, int width, int height, int bands) {
    const auto& data = texture.bytes();
    if (data.empty()) throw std::runtime_error("cannot decode the image " + NameOf(texture) + ": the file is empty");
    const bool sized = width > 0 && height > 0;
    if (texture.fileType() == Texture::FileType::Svg) {
        // Through the XML parser even at its own size: the vector rasteriser leaks on text that is
        // not XML, and says less about what is wrong.
        return sized ? DrawSvg(texture, width, height, bands) : DrawSvg(texture, texture.width(), texture.height(), bands);
    }
    const bool smaller = sized && width <= texture.width() && height <= texture.height();
    if (texture.fileType() == Texture::FileType::Png) {
        RequireWholePng(texture);
        // Smaller than the file: averaged down as it is read, never held whole.
        if (smaller && (width < texture.width() || height < texture.height()) && PngRows::Available())
            if (SharedSurface down = PngRows::DecodeDown(data, width, height, NameOf(texture))) return down;
    }
    SharedSurface pixels;
    if (texture.fileType() == Texture::FileType::Jpg && smaller && JpegScaled::Available())
        pixels = JpegScaled::Decode(data, width, height, NameOf(texture));
    if (!pixels) pixels = ToArgb(texture, LoadBytes(texture, data.data(), data.size()));
    if (!sized || (pixels->w == width && pixels->h == height)) return pixels;
    return Resample(texture, pixels, width, height);
}

bool ImageDecoder::IsOpaque(SDL_Surface* argb) {
    SDL_LockSurface(argb);
    bool opaque = true;
    for (int y = 0; y < argb->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(argb);
    return opaque;
}

}  // namespace engine
