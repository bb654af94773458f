/*
 * Turns templates into scene objects by one of two routes. The path overload without a cache asks
 * ResourceSystem for the template on each call, while the cached one keeps the shared pointer in a
 * static map and then goes through the same placing overload. Store errors have become a null
 * template before they get here, so the engine's instantiation is where a bad path shows.
 */
#include "framework/assets/PrefabSystem.h"

#include "engine/core/GameObject.h"
#include "framework/assets/ResourceSystem.h"

namespace Vesk::Basic {

std::unique_ptr<std::unordered_map<std::string, std::shared_ptr<const engine::Template>>>
    PrefabSystem::m_cachePrefabsDic;

// Made on first use, and again after ResetPrefabSystem has dropped the map.
std::unordered_map<std::string, std::shared_ptr<const engine::Template>>& PrefabSystem::Cache() {
    if (!m_cachePrefabsDic) {
        m_cachePrefabsDic = std::make_unique<std::unordered_map<std::string, std::shared_ptr<const engine::Template>>>();
        m_cachePrefabsDic->reserve(4);
    }
    return *m_cachePrefabsDic;
}

engine::GameObject* PrefabSystem::GetInstantiateNoCache(const std::string& prefabPath) {
    const std::shared_ptr<const engine::Template> prefab = ResourceSystem::LoadAsset<engine::Template>(prefabPath);
    return engine::Instantiate(prefab);
}

engine::GameObject* PrefabSystem::GetInstantiateNoCache(const std::shared_ptr<const engine::Template>& prefab,
                                                        engine::Transform* parent, const glm::vec3& worldPos,
                                                        const glm::quat& qua) {
    return engine::Instantiate(prefab, worldPos, qua, parent);
}

engine::GameObject* PrefabSystem::GetInstantiateCache(const std::string& prefabPath, engine::Transform* parent,
                                                      const glm::vec3& worldPos, const glm::quat& qua) {
    auto& cache = Cache();
    auto it = cache.find(prefabPath);
    // The result is stored even when null, so a load that failed once is not tried again for that
    // path.
    if (it == cache.end())
        it = cache.emplace(prefabPath, ResourceSystem::LoadAsset<engine::Template>(prefabPath)).first;
    return GetInstantiateNoCache(it->second, parent, worldPos, qua);
}

namespace detail {
void ResetPrefabSystem() { PrefabSystem::m_cachePrefabsDic.reset(); }
}  // namespace detail

}  // namespace Vesk::Basic
