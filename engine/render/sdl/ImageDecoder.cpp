/*
 * Turns a texture's file bytes into an ARGB8888 surface, at the asked size or at its own. Decode
 * sends vector drawings through SvgAtSize, which rewrites the root element so that the rasteriser
 * draws at the final size at once; PNG and JPG are decoded first and resampled last. Both paths
 * pass through ToArgb, whose format Resample and IsOpaque rely on. Failures are thrown with the
 * texture's file name.
 */
#include "engine/render/sdl/ImageDecoder.h"

#include <SDL_image.h>

#include <cstdint>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "engine/assets/Texture.h"
#include "engine/render/sdl/SdlError.h"

namespace engine {
namespace {

std::string NameOf(const Texture& texture) { return "\"" + texture.file().string() + "\""; }

// The stream reads `data` in place, so the bytes must stay alive until this returns; the surface
// has pixels of its own.
SurfacePtr LoadBytes(const Texture& texture, const void* data, std::size_t size) {
    SDL_RWops* bytes = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!bytes) throw SdlError("cannot read the image " + NameOf(texture));
    SDL_Surface* loaded = nullptr;
    switch (texture.fileType()) {
        case Texture::FileType::Svg: loaded = IMG_LoadSVG_RW(bytes); break;
        case Texture::FileType::Png: loaded = IMG_LoadTyped_RW(bytes, 0, "PNG"); break;
        case Texture::FileType::Jpg: loaded = IMG_LoadTyped_RW(bytes, 0, "JPG"); break;
    }
    // The loaders leave the stream open (the 0 given to IMG_LoadTyped_RW asks for that), so it is
    // closed once here, ahead of the check, and a failed decode does not leak it.
    SDL_RWclose(bytes);
    if (!loaded) throw SdlError("cannot decode the image " + NameOf(texture));
    return SurfacePtr(loaded);
}

// The same drawing with its root sized width x height and told to fill that box whatever its
// proportions: the vector rasteriser only scales uniformly when asked for a size.
std::string SvgAtSize(const Texture& texture, int width, int height) {
    pugi::xml_document doc;
    const auto& data = texture.bytes();
    const pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size());
    if (!parsed) throw std::runtime_error("cannot decode the image " + NameOf(texture) + ": " + parsed.description());
    pugi::xml_node root = doc.document_element();
    // Without a viewBox the drawing's units are the pixels of its own size.
    if (!root.attribute("viewBox"))
        root.append_attribute("viewBox") = ("0 0 " + std::to_string(texture.width()) + " " + std::to_string(texture.height())).c_str();
    // Overwrites an attribute the root already has, as XML allows a name only once per element.
    // With a viewBox of 0 0 100 50, a request for 200 x 200 stretches the drawing 2 times across
    // and 4 times down.
    const auto set = [&](const char* name, const std::string& value) {
        pugi::xml_attribute a = root.attribute(name);
        if (!a) a = root.append_attribute(name);
        a = value.c_str();
    };
    set("width", std::to_string(width));
    set("height", std::to_string(height));
    set("preserveAspectRatio", "none");
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

SurfacePtr ToArgb(const Texture& texture, SurfacePtr surface) {
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) throw SdlError("cannot convert the image " + NameOf(texture));
    return converted;
}

// SDL_SoftStretchLinear needs two 32-bit surfaces of one format, so the source has to come from
// ToArgb.
SurfacePtr Resample(const Texture& texture, SurfacePtr source, int width, int height) {
    SurfacePtr resized(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!resized) throw SdlError("cannot make room to resize the image " + NameOf(texture));
    if (SDL_SoftStretchLinear(source.get(), nullptr, resized.get(), nullptr) != 0)
        throw SdlError("cannot resize the image " + NameOf(texture));
    return resized;
}

}  // namespace

SurfacePtr ImageDecoder::Decode(const Texture& texture, int width, int height) {
    const auto& data = texture.bytes();
    if (data.empty()) throw std::runtime_error("cannot decode the image " + NameOf(texture) + ": the file is empty");
    // Both sides must be positive to count: 200 x 0 gives the image at its own size.
    const bool sized = width > 0 && height > 0;
    if (texture.fileType() == Texture::FileType::Svg) {
        // Through the XML parser even at its own size: the vector rasteriser leaks on text that is
        // not XML, and says less about what is wrong.
        const std::string svg = sized ? SvgAtSize(texture, width, height) : SvgAtSize(texture, texture.width(), texture.height());
        return ToArgb(texture, LoadBytes(texture, svg.data(), svg.size()));
    }
    SurfacePtr pixels = ToArgb(texture, LoadBytes(texture, data.data(), data.size()));
    if (!sized || (pixels->w == width && pixels->h == height)) return pixels;
    return Resample(texture, std::move(pixels), width, height);
}

// Expects alpha in the top byte: 0x80FF0000 >> 24 is 0x80, so that pixel ends the search.
bool ImageDecoder::IsOpaque(SDL_Surface* argb) {
    SDL_LockSurface(argb);
    bool opaque = true;
    for (int y = 0; y < argb->h && opaque; ++y) {
        // The pitch is in bytes and may include padding, so the row is found before the cast to
        // pixels.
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
