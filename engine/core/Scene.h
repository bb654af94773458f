#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

class GameObject;

// A loaded scene: its name, its build index and its root objects, which it owns.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    int buildIndex() const { return m_buildIndex; }
    std::size_t rootCount() const { return m_roots.size(); }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;

    void AddRoot(std::unique_ptr<GameObject> root, std::size_t index);
    std::unique_ptr<GameObject> TakeRoot(GameObject& root);
    std::size_t IndexOf(const GameObject& root) const;

    std::string m_name;
    int m_buildIndex;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

// One entry of the build list. The builder fills a fresh scene with its objects; it runs
// inside a lifecycle batch, so every object is complete before the first Awake.
struct SceneEntry {
    std::string name;
    std::function<void(Scene&)> build;
    // Frames an asynchronous load spends reading before it reports 0.9 (at least 1).
    int readFrames = 1;
};

// The asynchronous load of a scene. Its progress rises to 0.9 while the scene is read;
// while allowSceneActivation is false it holds there, and once allowed the scene replaces
// the loaded ones at the end of that frame, and the operation is done (progress 1).
class SceneLoadOperation : public AsyncOperation {
public:
    explicit SceneLoadOperation(std::size_t entryIndex) : m_entry(entryIndex) {}
    bool allowSceneActivation = true;

protected:
    void Poll() override;

private:
    friend class Engine;
    friend class SceneManager;
    void ReadStep();
    std::size_t m_entry;
    int m_framesRead = 0;
    bool m_requested = false;
};

// Scene management over the current engine.
class SceneManager {
public:
    using LoadedHandler = std::function<void(Scene&)>;

    static void SetBuildList(std::vector<SceneEntry> entries);
    static const std::vector<SceneEntry>& BuildList();
    static int BuildIndexOf(std::string_view name);  // -1 when not in the list

    // Replaces every loaded scene with the named one at the end of this frame. Objects marked
    // to persist survive. An unknown name is an error naming it.
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);

    static Scene& GetActiveScene();
    // The scenes whose objects are live: the active one, then the persistent objects' scene.
    static std::vector<Scene*> LoadedScenes();

    // Runs after a scene load has built the new scene and woken its objects.
    static std::uint64_t AddSceneLoaded(LoadedHandler handler);
    static void RemoveSceneLoaded(std::uint64_t id);
};

}  // namespace engine
