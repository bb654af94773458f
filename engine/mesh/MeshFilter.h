#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/mesh/Mesh.h"

namespace engine {

// Holds the mesh its object's MeshRenderer draws (and a MeshCollider may take its shape from).
class MeshFilter : public Component {
public:
    // The mesh as given, possibly shared with other filters; changing it changes them all.
    const std::shared_ptr<Mesh>& sharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own mesh: on first use a copy of the shared one is made and put in its place
    // (an empty mesh when there is none), so changing it touches no other filter.
    const std::shared_ptr<Mesh>& mesh();
    // Makes `mesh` this filter's own.
    void SetMesh(std::shared_ptr<Mesh> mesh);

private:
    std::shared_ptr<Mesh> m_mesh;
    bool m_own = false;
};

}  // namespace engine
