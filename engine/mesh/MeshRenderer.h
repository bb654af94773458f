#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/mesh/Material.h"

namespace engine {

// Draws its object's MeshFilter mesh in the 3-D view: sub-mesh i with material i (sub-meshes
// without a material are not drawn; a null material draws plain white).
class MeshRenderer : public Component {
public:
    ~MeshRenderer() override;

    // The first material, shared with whoever else holds it; none when there are no materials.
    std::shared_ptr<Material> sharedMaterial() const;
    // Makes it the only material.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own first material: on first use a copy of the shared one is made and
    // put in its place (a new white material when there is none), so changing it touches no
    // other renderer.
    const std::shared_ptr<Material>& material();
    // Makes `material` this renderer's own, and the only one.
    void SetMaterial(std::shared_ptr<Material> material);

    // The mesh's box carried into the world by the object's placement; a box of no size at the
    // object's position when there is no mesh.
    Bounds bounds() const;

    // The renderers that are active and enabled, in the order they became so.
    static const std::vector<MeshRenderer*>& Live();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    bool m_ownFirst = false;
    // Where it stands in the live list while enabled, so that leaving it costs no search.
    std::size_t m_liveIndex = kNotLive;
    static constexpr std::size_t kNotLive = static_cast<std::size_t>(-1);
};

}  // namespace engine
