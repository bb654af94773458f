/*
 * Stores an image as one array of pixels, bottom row first, and guards access to it. Decode turns
 * an image file's surface into that layout, flipping the rows and splitting the packed colours.
 * The reading and writing methods first pass RequireReadable, which Apply can close for good, and
 * the pixel setters then call Changed().
 */
#include "engine/mesh/Texture2D.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Texture.h"
#include "engine/image/ImageDecoder.h"

namespace engine {
namespace {

// Registered when the program starts, so the kind can be found by name before its first use.
[[maybe_unused]] const AssetKind& g_registered = Texture2D::Kind();

// Widens before multiplying, so the product is not limited to int. It also gives the start of a
// row: Area(4, 2) is 8, the first pixel of row 2 at width 4.
std::size_t Area(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

}  // namespace

Texture2D::Texture2D(int width, int height) : BaseTexture(width, height), m_pixels(Area(width, height)) {}

// The static makes registration happen once, on the first call, which the initialiser above
// triggers at startup. Endings come from Texture, so both kinds accept the same files.
const AssetKind& Texture2D::Kind() {
    static const AssetKind& kind = ResourcesStore::Instance().RegisterKind(AssetKind{
        "Texture2D",
        Texture::Kind().endings,
        [](const std::filesystem::path& file, std::vector<unsigned char> bytes, const std::string&) {
            return Decode(file, std::move(bytes));
        },
    });
    return kind;
}

std::shared_ptr<Texture2D> Texture2D::Decode(const std::filesystem::path& file, std::vector<unsigned char> bytes) {
    // The same reading as a sprite's: the header check first, then SDL_image.
    const std::shared_ptr<Texture> image = Texture::FromFile(file, std::move(bytes));
    const SharedSurface argb = ImageDecoder::Decode(*image);
    auto texture = std::make_shared<Texture2D>(argb->w, argb->h);
    SDL_LockSurface(argb.get());
    // The pitch is a row's length in bytes and may exceed 4 x width, so rows are stepped in bytes
    // before the cast to pixels.
    for (int y = 0; y < argb->h; ++y) {
        // Surfaces run downwards from the top row; ours run upwards from the bottom one.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        // In an image 3 high, surface row 0 lands in row 2 here.
        Color32* out = texture->m_pixels.data() + Area(argb->w, argb->h - 1 - y);
        for (int x = 0; x < argb->w; ++x) {
            // Shifting the whole 32-bit value works in either byte order: 0x80FF4000 gives red
            // 255, green 64, blue 0, alpha 128.
            const std::uint32_t p = row[x];
            out[x] = {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
                      static_cast<std::uint8_t>(p >> 24)};
        }
    }
    SDL_UnlockSurface(argb.get());
    return texture;
}

std::string Texture2D::Named() const { return path().empty() ? std::string("a texture made in memory") : "\"" + path() + "\""; }

void Texture2D::RequireReadable(const char* operation) const {
    if (!m_readable) throw std::logic_error(std::string("Texture2D.") + operation + ": " + Named() + " is not readable");
}

// Positions outside read the nearest edge pixel: (-1, 9) in a 4x4 texture reads (0, 3).
Color32 Texture2D::GetPixel(int x, int y) const {
    RequireReadable("GetPixel");
    x = std::clamp(x, 0, width() - 1);
    y = std::clamp(y, 0, height() - 1);
    return m_pixels[Area(width(), y) + static_cast<std::size_t>(x)];
}

// A view of the live pixels, not a copy; Reinitialize can leave it dangling.
std::span<const Color32> Texture2D::GetPixels32() const {
    RequireReadable("GetPixels32");
    return m_pixels;
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    RequireReadable("SetPixel");
    // Unlike GetPixel this refuses instead of clamping, so a stray write cannot alter an edge
    // pixel.
    if (x < 0 || y < 0 || x >= width() || y >= height())
        throw std::out_of_range("Texture2D.SetPixel: (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the " + std::to_string(width()) + "x" + std::to_string(height()) + " texture");
    m_pixels[Area(width(), y) + static_cast<std::size_t>(x)] = color;
    Changed();
}

void Texture2D::SetPixels32(std::span<const Color32> pixels) {
    RequireReadable("SetPixels32");
    if (pixels.size() != m_pixels.size())
        throw std::invalid_argument("Texture2D.SetPixels32: " + std::to_string(pixels.size()) + " pixels for a " +
                                    std::to_string(width()) + "x" + std::to_string(height()) + " texture");
    std::copy(pixels.begin(), pixels.end(), m_pixels.begin());
    Changed();
}

void Texture2D::Reinitialize(int width, int height) {
    RequireReadable("Reinitialize");
    // Comes before the pixels are replaced, so if it throws they are still the old ones.
    SetSize(width, height);
    m_pixels.assign(Area(width, height), Color32{});
}

// Passing false does not restore readability. The pixels stay in memory either way, and
// pixelData() still returns them.
void Texture2D::Apply(bool makeNoLongerReadable) {
    if (makeNoLongerReadable) m_readable = false;
}

}  // namespace engine
