// MapHelper::MeshCombines: many child meshes merged into one on a root, with a texture atlas.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/mesh/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/Texture2D.h"
#include "framework/world/MapHelper.h"

namespace Vesk::Basic {

namespace {

constexpr int kAtlasSize = 1920;

// Needs a real child; FindOn has turned away null ones before any other step calls this.
[[noreturn]] void Fail(const engine::Transform* child, const std::string& what) {
    throw std::runtime_error("MeshCombines() is error! child=" + child->gameObject().name() + " " + what);
}

// The child's own component, else the first on an active descendant, depth first.
template <class C>
C& FindOn(engine::Transform* child, const char* kind) {
    if (!child) throw std::invalid_argument("MeshCombines() is error! a child is none");
    engine::GameObject& go = child->gameObject();
    C* found = go.GetComponent<C>();
    if (!found) found = go.GetComponentInChildren<C>();
    if (!found) Fail(child, std::string("has no ") + kind + " on itself or an active descendant");
    return *found;
}

// Example: in a rectangle spanning x 0.25 to 0.75, a u of 0.5 becomes 0.5, and a u of 1.5 is
// clamped to 1 and becomes 0.75. Unclamped it would land at 1.0, in a neighbour's picture; the
// price is that a texture meant to repeat no longer does.
glm::vec2 Into(const engine::TextureRect& r, glm::vec2 uv) {
    const glm::vec2 c = glm::clamp(uv, glm::vec2(0.0f), glm::vec2(1.0f));
    return {r.xMin() + (r.xMax() - r.xMin()) * c.x, r.yMin() + (r.yMax() - r.yMin()) * c.y};
}

}  // namespace

// Everything is looked up and checked before the first change to the scene, so a bad child throws
// with the scene as it was. The vectors run in parallel: index i stands for childs[i] throughout.
void MapHelper::MeshCombines(engine::Transform* root, std::span<engine::Transform* const> childs) {
    if (!root) throw std::invalid_argument("MeshCombines() is error! root is none");
    engine::Log::Info("网格合并启动! 父物体=" + root->gameObject().name() + ",子物体数目=" + std::to_string(childs.size()));
    const std::size_t n = childs.size();

    std::vector<engine::MeshRenderer*> renderers;
    std::vector<engine::MeshFilter*> filters;
    renderers.reserve(n);
    filters.reserve(n);
    // All renderers are looked up before the first filter, so a later child's missing renderer is
    // reported ahead of an earlier child's missing filter. Both passes must precede the switching
    // off below, since the search covers active descendants only.
    for (engine::Transform* child : childs) renderers.push_back(&FindOn<engine::MeshRenderer>(child, "MeshRenderer"));
    for (engine::Transform* child : childs) filters.push_back(&FindOn<engine::MeshFilter>(child, "MeshFilter"));

    std::vector<std::shared_ptr<engine::Texture2D>> textures;
    textures.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::shared_ptr<engine::Material> material = renderers[i]->sharedMaterial();
        if (!material) Fail(childs[i], "has a MeshRenderer without a material");
        const std::shared_ptr<engine::BaseTexture>& main = material->mainTexture();
        auto texture = std::dynamic_pointer_cast<engine::Texture2D>(main);
        if (main && !texture) Fail(childs[i], "has a main texture that is not a 2D texture");
        // A child without a main texture leaves a null entry, which keeps the rectangles from
        // PackTextures in step with the children.
        textures.push_back(std::move(texture));
    }

    std::size_t uvTotal = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!filters[i]->sharedMesh()) Fail(childs[i], "has a MeshFilter without a mesh");
        uvTotal += filters[i]->sharedMesh()->uv().size();
    }

    auto atlas = std::make_shared<engine::Texture2D>(kAtlasSize, kAtlasSize);
    const std::vector<engine::TextureRect> rects = atlas->PackTextures(textures, 0, kAtlasSize);

    std::vector<glm::vec2> uv;
    uv.reserve(uvTotal);
    // Child by child, in the same order as the entries of the merge, because this list has to line
    // up with the merged vertices.
    for (std::size_t i = 0; i < n; ++i)
        for (const glm::vec2& v : filters[i]->sharedMesh()->uv()) uv.push_back(Into(rects[i], v));

    // One entry per child; a mesh of several sub-meshes keeps only the last one's.
    std::vector<engine::CombineInstance> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::shared_ptr<engine::Mesh>& mesh = filters[i]->sharedMesh();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            // The matrix belongs to the object holding the filter, which may be a descendant
            // placed differently from the child itself.
            entries[i] = {mesh, s, filters[i]->transform().localToWorldMatrix()};
            // Inside the sub-mesh loop, so an object whose mesh has no sub-meshes stays on and its
            // entry keeps its default value.
            filters[i]->gameObject().SetActive(false);
        }
    }

    engine::GameObject& holder = root->gameObject();
    // Components already on the root are reused, so a further call replaces its mesh and material
    // instead of adding a second pair.
    auto* rootFilter = holder.GetComponent<engine::MeshFilter>();
    if (!rootFilter) rootFilter = holder.AddComponent<engine::MeshFilter>();
    auto* rootRenderer = holder.GetComponent<engine::MeshRenderer>();
    if (!rootRenderer) rootRenderer = holder.AddComponent<engine::MeshRenderer>();

    auto merged = std::make_shared<engine::Mesh>();
    rootFilter->SetMesh(merged);
    merged->CombineMeshes(entries, true, true);

    // Has to come before the use of renderers[0], which does not exist for an empty list.
    if (n == 0) throw std::out_of_range("MeshCombines() is error! childs is empty: there is no first MeshRenderer");
    // A copy, because the first child's material is shared: setting the atlas on the original
    // would change every other object drawn with it.
    auto material = std::make_shared<engine::Material>(*renderers[0]->sharedMaterial());
    material->SetMainTexture(atlas);
    rootRenderer->SetMaterial(material);

    // Set after the merge, so that the atlas coordinates replace those of the children, which
    // refer to their separate textures.
    merged->SetUV(std::move(uv));
}

}  // namespace Vesk::Basic
