#pragma once
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "framework/assets/RecycleObjDataFile.h"

namespace Vesk::Basic {

namespace detail {
// Forgets the configuration, its path and every pool (their objects stay), so the next use sets
// up again.
void ResetRecyclePoolSystem();
}  // namespace detail

// One pool of reusable scene objects per template path. A pool hands out objects made from its
// template, takes them back when their live time has run out or the game returns them, and
// keeps them switched off for reuse instead of destroying them. Which templates may be pooled,
// and for how long their objects live, comes from a configuration document in the resources
// store (RecycleObjDataFile), read once on first use from the path the game names with
// SetConfigurationPath. The game calls UpdateRecyclePools once per frame to age what it holds.
//
// Objects a scene load destroyed are dropped from their pool when the pool next meets them.
// An item of a cleared pool that the game still holds has no configuration any more, and
// returning it gives false.
class RecyclePoolSystem {
public:
    // What the game receives: the object, its configuration entry and its remaining live time.
    class RecycleObj {
    public:
        RecycleObj(const RecycleObjData* data, engine::GameObject* go);

        // None once the object has been destroyed.
        engine::GameObject* Go() const { return m_go.get(); }
        // None once its pool has been cleared.
        const RecycleObjData* Data() const { return m_data; }
        float LiveTimer() const { return m_liveTimer; }

        // Restarts the live time and switches the object on.
        void Init();
        // The same, with the object first put under `parent` (the scene root when none), keeping
        // its world placement, then placed at `worldPos` and `qua`.
        void Init(engine::Transform* parent, const glm::vec3& worldPos, const glm::quat& qua);
        // Ages the live time by one frame of game time; true when it has run out.
        bool UpdateObj(float deltaTime);
        void Recycle();
        // Destroys the object and drops the configuration entry.
        void ClearData();

    private:
        engine::Ref<engine::GameObject> m_go;
        const RecycleObjData* m_data;
        float m_liveTimer;
    };

    class RecyclePool {
    public:
        // Raises std::out_of_range for a negative CacheMaxCount. `prefab` may be none (a
        // configured path without a template); handing out then fails.
        RecyclePool(std::shared_ptr<const engine::Template> prefab, const RecycleObjData* data);

        // The most recently returned object when one waits; otherwise a new one made from the
        // template at `worldPos` and `qua` under `parent`.
        std::shared_ptr<RecyclePoolSystem::RecycleObj> GetObj(engine::Transform* parent, const glm::vec3& worldPos,
                                                              const glm::quat& qua);
        // Takes back an item that is active in this pool (the same item, not an equal one).
        bool RecycleObj(const std::shared_ptr<RecyclePoolSystem::RecycleObj>& obj);
        // Ages every active item by one frame, from the last handed out to the first, and takes
        // back those whose time has run out.
        void UpdateAllObjs();
        void ClearAllObjs();

        const std::vector<std::shared_ptr<RecyclePoolSystem::RecycleObj>>& inactiveStack() const { return m_inactiveStack; }
        const std::vector<std::shared_ptr<RecyclePoolSystem::RecycleObj>>& activeList() const { return m_activeList; }
        const std::shared_ptr<const engine::Template>& Prefab() const { return m_prefab; }
        const RecycleObjData* Data() const { return m_data; }

    private:
        // The top of the stack is the back of the vector.
        std::vector<std::shared_ptr<RecyclePoolSystem::RecycleObj>> m_inactiveStack;
        std::vector<std::shared_ptr<RecyclePoolSystem::RecycleObj>> m_activeList;
        std::shared_ptr<const engine::Template> m_prefab;
        const RecycleObjData* m_data;
    };

    // The resource path of the configuration document; needed before first use, and fixed from
    // then on (std::logic_error after).
    static void SetConfigurationPath(std::string resourcePath);

    // Raises "GetPoolOjb() is error! prefabPath=<path>" for a path without a configuration entry.
    static std::shared_ptr<RecycleObj> GetRecycleOjbFromPool(const std::string& prefabPath, engine::Transform* parent,
                                                             const glm::vec3& worldPos, const glm::quat& qua);
    // True when the object was taken back: false for none, an item of a path without a pool or
    // one not active in its pool.
    static bool RecycleObjToPool(const std::shared_ptr<RecycleObj>& obj);
    static void UpdateRecyclePools();
    static void ClearRecyclePool(const std::string& prefabPath);

    // The pool of that path, or none; for looking at.
    static const RecyclePool* FindPool(const std::string& prefabPath);

private:
    friend void detail::ResetRecyclePoolSystem();

    // Reads the configuration on first use. When that fails the system stays unusable for the
    // run: every later use raises the same error.
    static void SetUp();

    static std::string m_configurationPath;
    static std::unique_ptr<RecycleObjDataFile> m_recycleObjDataFile;
    static std::unordered_map<std::string, std::unique_ptr<RecyclePool>> m_recyclePoolDic;
    static std::exception_ptr m_setUpError;
};

}  // namespace Vesk::Basic
