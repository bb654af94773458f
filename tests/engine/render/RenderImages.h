#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Texture.h"
#include "engine/render/PixelImage.h"

namespace render_test {

// A vector image of one colour, as the store would hold it.
std::shared_ptr<engine::Texture> SolidSvg(int width, int height, const std::string& fill);
// Left half `left`, right half `right`.
std::shared_ptr<engine::Texture> SplitSvg(int width, int height, const std::string& left, const std::string& right);

// A bitmap of one colour ("#rrggbb" as bytes), encoded by SDL_image as PNG or JPEG.
std::shared_ptr<engine::Texture> SolidBitmap(engine::Texture::FileType type, int width, int height, unsigned char r,
                                             unsigned char g, unsigned char b);

// Whether a pixel is within `tolerance` of a colour, per channel; for the error message, the
// pixel as text.
::testing::AssertionResult PixelIs(const engine::PixelImage& image, int x, int y, int r, int g, int b, int tolerance = 3);

}  // namespace render_test
