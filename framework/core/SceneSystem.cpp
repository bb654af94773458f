/*
 * Switches scenes and tracks their names in two static optionals. The direct path requests the
 * load and moves the next name to the current one in the same call. The loading-scene path pushes
 * the panel, enters the loading scene, then hands the target to a coroutine run by the game
 * manager. Both paths finish by running the callback and then clearing unused resources.
 */
#include "framework/core/SceneSystem.h"

#include <memory>

#include "engine/core/Scene.h"
#include "framework/assets/ResourceSystem.h"
#include "framework/core/EventSystem.h"
#include "framework/core/GameManager.h"
#include "framework/core/PATHCONST.h"
#include "framework/ui/UISystemStatic.h"

namespace Vesk::Basic {

std::optional<std::string> SceneSystem::m_curSceneName;
std::optional<std::string> SceneSystem::m_nextSceneName;

engine::Scene& SceneSystem::GetCurScene() { return engine::SceneManager::GetActiveScene(); }

void SceneSystem::LoadScene(const std::string& name, const MyAction<>& finished) {
    m_nextSceneName = name;
    engine::SceneManager::LoadScene(name);
    m_curSceneName = std::move(m_nextSceneName);
    // A moved-from optional still holds a value, so without this reset NextSceneName would go on
    // reporting a load.
    m_nextSceneName.reset();
    if (finished) finished.Invoke();
    ResourceSystem::ClearAllUnsedData();
}

void SceneSystem::LoadSceneAsyncOnLoad(const std::string& name, const MyAction<>& finished) {
    UISystemStatic::PushUIPanel(PATHCONST::PATH_PANEL_LOAD);
    m_nextSceneName = PATHCONST::PATH_SCENE_LOAD;
    engine::SceneManager::LoadScene(PATHCONST::PATH_SCENE_LOAD);
    m_curSceneName = std::move(m_nextSceneName);
    // Set before the task is started, so NextSceneName names the target however soon the task
    // first runs.
    m_nextSceneName = name;
    LoadSceneAsync(name, finished);
}

void SceneSystem::LoadSceneAsync(const std::string& name, const MyAction<>& finished) {
    GameManager::Instance()->StartTask(LoadingTask(name, finished));
}

// Both parameters are taken by value: the coroutine outlives the call that starts it, and
// references to the caller's arguments could dangle after the first co_await.
engine::Task SceneSystem::LoadingTask(std::string name, MyAction<> finished) {
    m_nextSceneName = name;
    const std::shared_ptr<engine::SceneLoadOperation> load = engine::SceneManager::LoadSceneAsync(name);
    load->allowSceneActivation = false;
    int progress = 0;
    // Held back, the engine's load stops at 0.9 once the scene is read.
    while (load->progress() < 0.9f) {
        // Truncated to whole percent. If the last reading is 0.5, progress stays 50 and the next
        // loop publishes 51 to 100 over 50 frames; a load already at 0.9 on the first check starts
        // from 0.
        progress = static_cast<int>(load->progress() * 100.0f);
        EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, progress);
        co_await engine::NextFrame{};
    }
    // Runs on to 100 a percent a frame, so the bar always fills visibly.
    while (progress < 100) {
        ++progress;
        EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, progress);
        co_await engine::NextFrame{};
    }
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 100);
    co_await engine::NextFrame{};

    // No co_await follows, so the names change and the callback runs in the same step that
    // releases the scene.
    load->allowSceneActivation = true;
    m_curSceneName = std::move(m_nextSceneName);
    m_nextSceneName.reset();
    if (finished) finished.Invoke();
    ResourceSystem::ClearAllUnsedData();
}

namespace detail {
void ResetSceneSystem() {
    SceneSystem::m_curSceneName.reset();
    SceneSystem::m_nextSceneName.reset();
}
}  // namespace detail

}  // namespace Vesk::Basic
