#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/core/HookList.h"
#include "framework/core/ManagerBase.h"

namespace Vesk::Basic {

namespace detail {
// Forgets the instance (a fresh engine per test leaves the old one destroyed anyway).
void ResetGameManager();
}  // namespace detail

// The one long-lived scene object of the framework, on a persistent object named
// "GameManager", created on the first request for it. It runs three hook lists (OnInit once
// on start-up, OnUpdate every frame unless paused, OnClear on Clear), holds the manager
// registry, and hosts the framework's resumable tasks (StartTask) across scene loads.
class GameManager final : public engine::Component {
public:
    // The instance, created when there is none. Game manager objects found in the loaded
    // scenes at that moment are strays and are destroyed.
    static GameManager* Instance();
    // Never creates the instance.
    static bool IsAlive();
    ~GameManager() override;

    HookList<GameManager> OnInit;
    HookList<GameManager> OnUpdate;
    HookList<GameManager> OnClear;

    // The registered manager of class T; throws "GetManager() is error!" when there is none.
    template <class T>
    T* GetManager() const {
        return static_cast<T*>(FindManager(typeid(T)));
    }

    void Clear();
    void PauseGame() { m_pause = true; }
    void ResumeGame() { m_pause = false; }
    bool IsPaused() const { return m_pause; }

    // Pushes the panel at that panel path; an error of the push passes on.
    void SHOW_FIRST_UI(const std::string& uiPanelPath);

    // The per-frame step.
    void Update() override;
    // Leaving the app (its page hidden) pauses the game; coming back resumes it unless it was
    // paused already when the player left.
    void OnBackground(bool inBackground);
    // With nothing in OnUpdate (or paused) a frame asks nothing of it.
    bool FollowsChangesOnly() const override { return m_pause || OnUpdate.Empty(); }

protected:
    // The start-up step, on the object's first frame.
    void Start() override;

private:
    friend void detail::ResetGameManager();

    void DoSomething();
    void FindAllManager();
    ManagerBase* FindManager(std::type_index type) const;

    static std::recursive_mutex m_lock;
    static engine::Ref<GameManager> m_instance;

    bool m_isAlive = false;
    // Absent until the start-up step has built it.
    std::unique_ptr<std::unordered_map<std::type_index, ManagerBase*>> m_managersDic;
    bool m_pause = false;
    int m_backgroundListener = 0;  // 0: not listening
    bool m_pausedByBackground = false;
};

}  // namespace Vesk::Basic
