// Arbitrary bytes, read as a mesh file: a .gltf (JSON) when the first byte is even, a .glb
// (binary) when it is odd. Reading may refuse with std::exception and nothing else; a mesh it
// accepts holds only triangles over vertices it has, at finite positions.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "engine/mesh/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* file = data[0] % 2 == 0 ? "fuzz.gltf" : "fuzz.glb";
    std::shared_ptr<engine::Asset> asset;
    try {
        asset = engine::Mesh::Kind().load(file, std::vector<unsigned char>(data + 1, data + size), "fuzz");
    } catch (const std::exception&) {
        return 0;
    }
    const auto* mesh = dynamic_cast<const engine::Mesh*>(asset.get());
    if (!mesh) std::abort();
    for (const glm::vec3& v : mesh->vertices())
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) std::abort();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const std::vector<int>& triangles = mesh->GetTriangles(s);
        if (triangles.size() % 3 != 0) std::abort();
        for (int i : triangles)
            if (i < 0 || i >= mesh->vertexCount()) std::abort();
    }
    return 0;
}
