#pragma once
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "framework/core/MyAction.h"

namespace engine {
class Scene;
}

namespace Vesk::Basic {

namespace detail {
// Forgets the scene names (a fresh start for tests).
void ResetSceneSystem();
}  // namespace detail

// Loads scenes, directly or through the loading scene with the progress in percent published
// as LOADING_PROGRESS on EventSystem<int>, and keeps the names of the current and next scene.
class SceneSystem {
public:
    // The name of the scene loaded last through SceneSystem; none at first.
    static const std::optional<std::string>& CurSceneName() { return m_curSceneName; }
    // The name of the scene being loaded; none when no load is under way.
    static const std::optional<std::string>& NextSceneName() { return m_nextSceneName; }

    static engine::Scene& GetCurScene();

    // Requests the load (it happens at the end of the frame) and runs `finished` right after
    // the request, without waiting for the scene. An unknown scene name is the engine's error.
    static void LoadScene(const std::string& name, const MyAction<>& finished = nullptr);

    // Shows the loading panel, replaces the scene with the loading scene and loads `name` in
    // the background on the game manager; the scene is activated once the published progress
    // has run up to 100, one step a frame. Fails with the push's error, before anything else,
    // when the loading panel is not registered.
    static void LoadSceneAsyncOnLoad(const std::string& name, const MyAction<>& finished = nullptr);

private:
    friend void detail::ResetSceneSystem();

    static void LoadSceneAsync(const std::string& name, const MyAction<>& finished = nullptr);
    static engine::Task LoadingTask(std::string name, MyAction<> finished);

    static std::optional<std::string> m_curSceneName;
    static std::optional<std::string> m_nextSceneName;
};

}  // namespace Vesk::Basic
