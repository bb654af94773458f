/*
 * Keeps a volume of pixels in one flat array whose length is set at construction, so new contents
 * must replace all of it at once.
 */
#include "engine/mesh/Texture3D.h"

#include <stdexcept>
#include <string>

namespace engine {

Texture3D::Texture3D(int width, int height, int depth) : BaseTexture(width, height), m_depth(depth) {
    // Tested before the product below, where a negative depth would convert to a huge unsigned
    // count.
    if (depth <= 0) throw std::invalid_argument("a 3-D texture needs a positive depth, not " + std::to_string(depth));
    m_pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(depth));
}

void Texture3D::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != m_pixels.size())
        throw std::invalid_argument("Texture3D.SetPixels32: " + std::to_string(pixels.size()) + " pixels for a texture of " +
                                    std::to_string(m_pixels.size()));
    m_pixels.assign(pixels.begin(), pixels.end());
    Changed();
}

}  // namespace engine
