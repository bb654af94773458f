#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/AssetKind.h"
#include "engine/core/Color.h"
#include "engine/mesh/BaseTexture.h"

namespace engine {

// How a surface looks: its main colour and main texture, which the 3-D view multiplies with
// the light the surface gets. Renderers share a material unless they ask for their own copy.
//
// Material assets ("Material": .mat) are small XML files:
//   <Material color="#C08040" mainTexture="Textures/Wall"/>
// with both attributes optional (white, no texture); mainTexture names a Texture2D asset.
class Material : public Asset {
public:
    Material() = default;
    // The same colour and texture (the texture shared, not copied), belonging to nobody.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    static const AssetKind& Kind();
    // Reads a material file's text; throws DocumentError naming `shownAs` and the line.
    static std::shared_ptr<Material> FromText(std::string_view xml, std::string shownAs);

    const Color& color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    // A Texture2D, some other kind of texture, or none.
    const std::shared_ptr<BaseTexture>& mainTexture() const { return m_mainTexture; }
    void SetMainTexture(std::shared_ptr<BaseTexture> texture) { m_mainTexture = std::move(texture); }

private:
    Color m_color = Color::White();
    std::shared_ptr<BaseTexture> m_mainTexture;
};

}  // namespace engine
