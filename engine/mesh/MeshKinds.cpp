/*
 * Exposes the components' fields through the shared accessors; mesh() and material() would make a
 * private copy on a mere read.
 */
#include "engine/mesh/MeshKinds.h"

#include "engine/assets/AssetField.h"
#include "engine/core/TypeRegistry.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"

namespace engine {

void RegisterMeshKinds() {
    TypeRegistry& r = TypeRegistry::Instance();
    r.Register<MeshFilter>("MeshFilter").Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh);
    r.Register<MeshRenderer>("MeshRenderer")
        .Property("sharedMaterial", &MeshRenderer::sharedMaterial, &MeshRenderer::SetSharedMaterial)
        .Property("sharedMaterials", &MeshRenderer::sharedMaterials, &MeshRenderer::SetSharedMaterials);
}

}  // namespace engine
