#pragma once
#include <cstdint>
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

// What a material can take as its main texture: an image of some dimension. Only 2-D textures
// (Texture2D) are drawn and packed; code that needs one asks for the 2-D kind and refuses others.
class BaseTexture : public Asset {
public:
    enum class Dimension { Tex2D, Tex3D };

    virtual Dimension dimension() const = 0;
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Rises with every change of the pixels, so a drawing backend knows its copy is stale.
    std::uint64_t version() const { return m_version; }

protected:
    // Throws std::invalid_argument unless both are positive.
    BaseTexture(int width, int height);
    void SetSize(int width, int height);
    void Changed() { ++m_version; }

private:
    int m_width;
    int m_height;
    std::uint64_t m_version = 0;
};

}  // namespace engine
