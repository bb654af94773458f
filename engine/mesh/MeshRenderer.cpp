#include "engine/mesh/MeshRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/mesh/MeshFilter.h"

namespace engine {
namespace {

// Renderers leave the list by leaving a hole, closed up the next time the list is read, so that
// switching off the many objects a merged mesh replaces costs no search per object and the
// others keep their order.
struct LiveRenderers {
    std::vector<MeshRenderer*> list;
    std::size_t holes = 0;
};

LiveRenderers& LiveList() {
    static LiveRenderers live;
    return live;
}

}  // namespace

MeshRenderer::~MeshRenderer() {
    // Normally OnDisable has left the list; an engine torn down without its lifecycle has not.
    OnDisable();
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const { return m_materials.empty() ? nullptr : m_materials[0]; }

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    m_materials.assign(1, std::move(material));
    m_ownFirst = false;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_materials = std::move(materials);
    m_ownFirst = false;
}

const std::shared_ptr<Material>& MeshRenderer::material() {
    // Adds an empty slot so that index 0 exists below.
    if (m_materials.empty()) m_materials.emplace_back();
    if (!m_ownFirst) {
        m_materials[0] = m_materials[0] ? std::make_shared<Material>(*m_materials[0]) : std::make_shared<Material>();
        m_ownFirst = true;
    }
    return m_materials[0];
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    m_materials.assign(1, std::move(material));
    m_ownFirst = true;
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    // Without a mesh the box is a point at the object's position.
    if (!filter || !filter->sharedMesh()) return {transform().position(), glm::vec3(0.0f)};
    return filter->sharedMesh()->bounds().Transformed(transform().localToWorldMatrix());
}

const std::vector<MeshRenderer*>& MeshRenderer::Live() {
    LiveRenderers& live = LiveList();
    if (live.holes > 0) {
        std::erase(live.list, nullptr);
        for (std::size_t i = 0; i < live.list.size(); ++i) live.list[i]->m_liveIndex = i;
        live.holes = 0;
    }
    return live.list;
}

void MeshRenderer::OnEnable() {
    if (m_liveIndex != kNotLive) return;
    LiveRenderers& live = LiveList();
    m_liveIndex = live.list.size();
    live.list.push_back(this);
}

void MeshRenderer::OnDisable() {
    if (m_liveIndex == kNotLive) return;
    LiveRenderers& live = LiveList();
    live.list[m_liveIndex] = nullptr;
    m_liveIndex = kNotLive;
    ++live.holes;
}

}  // namespace engine
