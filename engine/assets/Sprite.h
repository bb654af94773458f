#pragma once
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/Texture.h"

namespace engine {

// The part of a texture a sprite shows, in texture pixels.
struct SpriteRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A sprite over a whole image file ("Sprite": the Texture endings). It shares the Texture the
// store holds for the same resource path, so a file is kept (and later decoded) only once.
class Sprite : public Asset {
public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    // A sprite over the whole of `texture`, which must not be null.
    explicit Sprite(std::shared_ptr<Texture> texture);

    static const AssetKind& Kind();

    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    const SpriteRect& rect() const { return m_rect; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }

private:
    std::shared_ptr<Texture> m_texture;
    SpriteRect m_rect;
    float m_pixelsPerUnit = kDefaultPixelsPerUnit;
};

}  // namespace engine
