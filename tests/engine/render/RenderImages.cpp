/*
 * Builds small test textures in memory and compares rendered pixels with expected colours. The
 * vector helpers compose rectangle markup and wrap it into an SVG document whose text bytes become
 * the texture's data, while the bitmap helper paints an SDL surface and encodes it. Either way the
 * texture receives encoded file bytes, so a test that draws it goes through decoding as well.
 */
#include "RenderImages.h"

#include <SDL_image.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace render_test {
namespace {

// The viewBox repeats the pixel size, so one unit in the body is one pixel of the image.
std::shared_ptr<engine::Texture> Svg(int width, int height, const std::string& body, const std::string& name) {
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                             std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                             std::to_string(height) + "\">" + body + "</svg>";
    return std::make_shared<engine::Texture>(name, std::vector<unsigned char>(text.begin(), text.end()),
                                             engine::Texture::FileType::Svg, width, height);
}

std::string RectSvg(int x, int width, int height, const std::string& fill) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" fill=\"" + fill + "\"/>";
}

}  // namespace

std::shared_ptr<engine::Texture> SolidSvg(int width, int height, const std::string& fill) {
    return Svg(width, height, RectSvg(0, width, height, fill), "solid.svg");
}

std::shared_ptr<engine::Texture> SplitSvg(int width, int height, const std::string& left, const std::string& right) {
    // An odd width leaves the spare column on the right: width 5 gives 2 columns left and 3 right,
    // with no gap.
    const int half = width / 2;
    return Svg(width, height, RectSvg(0, half, height, left) + RectSvg(half, width - half, height, right), "split.svg");
}

std::shared_ptr<engine::Texture> SolidBitmap(engine::Texture::FileType type, int width, int height, unsigned char r,
                                             unsigned char g, unsigned char b) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, r, g, b, 255));
    // The memory stream can't grow, so the encoded image has to fit into these 1048576 bytes.
    std::vector<unsigned char> buffer(1 << 20);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    const bool png = type == engine::Texture::FileType::Png;
    // A type other than Png is written as JPEG. The 0 keeps the stream open, as its position is
    // still needed.
    const int failed = png ? IMG_SavePNG_RW(surface, out, 0) : IMG_SaveJPG_RW(surface, out, 0, 95);
    // The write position is the encoded length, and it can only be asked for before the stream
    // closes.
    buffer.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    // Thrown only after the stream and surface are released, so a failed encode leaks neither.
    if (failed) throw std::runtime_error(std::string("cannot encode a test image: ") + IMG_GetError());
    return std::make_shared<engine::Texture>(png ? "solid.png" : "solid.jpg", std::move(buffer), type, width, height);
}

::testing::AssertionResult PixelIs(const engine::PixelImage& image, int x, int y, int r, int g, int b, int tolerance) {
    const engine::PixelImage::Rgba p = image.At(x, y);
    // Alpha is not compared.
    if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << static_cast<int>(p.r) << ", " << static_cast<int>(p.g) << ", "
                                         << static_cast<int>(p.b) << "), not (" << r << ", " << g << ", " << b << ")";
}

}  // namespace render_test
