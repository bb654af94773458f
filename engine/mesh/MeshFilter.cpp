/*
 * Tracks in m_own whether the held mesh is already private, so mesh() copies at most once until
 * SetSharedMesh clears the flag.
 */
#include "engine/mesh/MeshFilter.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_mesh = std::move(mesh);
    m_own = false;
}

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
    if (!m_own) {
        m_mesh = m_mesh ? std::make_shared<Mesh>(*m_mesh) : std::make_shared<Mesh>();
        m_own = true;
    }
    return m_mesh;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    m_mesh = std::move(mesh);
    m_own = true;
}

}  // namespace engine
