/*
 * Manages a renderer's materials and the list of enabled renderers. Only the first material can
 * become the renderer's own: material() copies it once, and the shared setters clear the flag so
 * that the next call copies again. OnEnable and OnDisable keep the list that Live returns.
 */
#include "engine/mesh/MeshRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/mesh/MeshFilter.h"

namespace engine {
namespace {

// Created on first use, so it does not depend on the order in which files' statics are
// initialised.
std::vector<MeshRenderer*>& LiveList() {
    static std::vector<MeshRenderer*> live;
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

// This is the list itself, so enabling or disabling a renderer while looping over it invalidates
// the iterators.
const std::vector<MeshRenderer*>& MeshRenderer::Live() { return LiveList(); }

void MeshRenderer::OnEnable() { LiveList().push_back(this); }

void MeshRenderer::OnDisable() {
    auto& live = LiveList();
    // Does nothing when the renderer is not listed, so the destructor can call it after a normal
    // disable.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

}  // namespace engine
