#pragma once
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/assets/AssetKind.h"
#include "engine/core/Color.h"
#include "engine/mesh/BaseTexture.h"

namespace engine {

// A rectangle in texture coordinates, 0..1 across the texture, (x, y) its lower-left corner.
struct TextureRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    float xMin() const { return x; }
    float xMax() const { return x + width; }
    float yMin() const { return y; }
    float yMax() const { return y + height; }
    bool operator==(const TextureRect&) const = default;
};

// A 2-D image of RGBA8 pixels kept in memory, readable and writable: the textures the 3-D view
// draws with and atlases are packed into. Pixel (0, 0) is the lower-left one, as texture
// coordinate (0, 0) is; rows run upwards.
//
// Texture2D assets ("Texture2D": .png, .svg, .jpg) are decoded when loaded, through SDL_image,
// as sprites are when drawn.
class Texture2D final : public BaseTexture {
public:
    // Transparent black, readable. Throws std::invalid_argument unless both sides are positive.
    Texture2D(int width, int height);

    static const AssetKind& Kind();
    // The image in an image file's bytes, the file ending saying which format. Throws
    // std::runtime_error naming the file when the bytes do not decode.
    static std::shared_ptr<Texture2D> Decode(const std::filesystem::path& file, std::vector<unsigned char> bytes);

    Dimension dimension() const override { return Dimension::Tex2D; }

    // Whether scripts may read and write the pixels. The reading and writing functions throw
    // std::logic_error naming the texture once it is not.
    bool isReadable() const { return m_readable; }
    // The pixel at (x, y), coordinates clamped to the edges.
    Color32 GetPixel(int x, int y) const;
    // Row by row from the bottom, width x height of them.
    std::span<const Color32> GetPixels32() const;
    // Throws std::out_of_range for a pixel outside the texture.
    void SetPixel(int x, int y, Color32 color);
    // Throws std::invalid_argument unless there are width x height of them.
    void SetPixels32(std::span<const Color32> pixels);
    // A new size, every pixel transparent black.
    void Reinitialize(int width, int height);
    // Pixel changes show at once; this only takes readability away when asked.
    void Apply(bool makeNoLongerReadable = false);

    // Packs the textures into this one, which becomes the atlas: as small as the packing
    // allows, never wider or higher than maxSize, each texture `padding` pixels from its
    // neighbours (textures too big for maxSize together are scaled down alike, nearest pixel).
    // Returns, per texture in order, where it landed, in this texture's coordinates; a null
    // texture gets an empty rectangle. Throws std::invalid_argument, naming the texture, for a
    // texture that is not readable, and for a negative padding or a maxSize below 1; the atlas
    // is then unchanged.
    std::vector<TextureRect> PackTextures(std::span<const std::shared_ptr<Texture2D>> textures, int padding,
                                          int maxSize = 2048);

    // The pixels whatever the readability, for the drawing backend.
    const std::vector<Color32>& pixelData() const { return m_pixels; }

private:
    std::string Named() const;
    void RequireReadable(const char* operation) const;

    std::vector<Color32> m_pixels;
    bool m_readable = true;
};

}  // namespace engine
