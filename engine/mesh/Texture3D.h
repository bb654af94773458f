#pragma once
#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/mesh/BaseTexture.h"

namespace engine {

// A volume of RGBA8 pixels, width x height x depth, readable and writable. The 3-D view does
// not sample volumes: a material whose main texture is one draws in its colour alone.
class Texture3D final : public BaseTexture {
public:
    // Transparent black. Throws std::invalid_argument unless every side is positive.
    Texture3D(int width, int height, int depth);

    Dimension dimension() const override { return Dimension::Tex3D; }
    int depth() const { return m_depth; }

    // x fastest, then y, then z.
    std::span<const Color32> GetPixels32() const { return m_pixels; }
    // Throws std::invalid_argument unless there are width x height x depth of them.
    void SetPixels32(std::span<const Color32> pixels);

private:
    int m_depth;
    std::vector<Color32> m_pixels;
};

}  // namespace engine
