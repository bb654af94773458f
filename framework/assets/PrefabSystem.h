#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/Template.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Vesk::Basic {

namespace detail {
// Empties the template cache (a fresh start for tests).
void ResetPrefabSystem();
}  // namespace detail

// Instantiates templates from the resources store. The objects made belong to the scene,
// under the parent they were placed at; the caller decides how long they live. A template
// that is none (a path without one) fails at instantiation with the engine's error.
class PrefabSystem {
public:
    // Loads the template and copies it to the scene root, at the placement the template gives.
    static engine::GameObject* GetInstantiateNoCache(const std::string& prefabPath);
    // Copies `prefab` under `parent` (the scene root when none) at a world position and rotation.
    static engine::GameObject* GetInstantiateNoCache(const std::shared_ptr<const engine::Template>& prefab,
                                                     engine::Transform* parent, const glm::vec3& worldPos,
                                                     const glm::quat& qua);
    // As above, with the template from a cache that asks the store once per path for the whole
    // run; a path that gave no template stays cached as none.
    static engine::GameObject* GetInstantiateCache(const std::string& prefabPath, engine::Transform* parent,
                                                   const glm::vec3& worldPos, const glm::quat& qua);

private:
    friend void detail::ResetPrefabSystem();
    static std::unordered_map<std::string, std::shared_ptr<const engine::Template>>& Cache();

    static std::unique_ptr<std::unordered_map<std::string, std::shared_ptr<const engine::Template>>> m_cachePrefabsDic;
};

}  // namespace Vesk::Basic
