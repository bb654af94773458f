/*
 * Holds a texture's size to positive values: construction and resizing share one check, and each
 * accepted size raises the version, even when it is unchanged.
 */
#include "engine/mesh/BaseTexture.h"

#include <stdexcept>

namespace engine {

BaseTexture::BaseTexture(int width, int height) : m_width(0), m_height(0) { SetSize(width, height); }

void BaseTexture::SetSize(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a texture needs a positive size, not " + std::to_string(width) + "x" +
                                    std::to_string(height));
    m_width = width;
    m_height = height;
    Changed();
}

}  // namespace engine
