#include "framework/core/GameManager.h"

#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/AppBackground.h"
#include "framework/core/ManagerRegistration.h"
#include "framework/ui/UISystemStatic.h"

namespace Vesk::Basic {

std::recursive_mutex GameManager::m_lock;
engine::Ref<GameManager> GameManager::m_instance;

GameManager* GameManager::Instance() {
    if (GameManager* existing = m_instance.get()) return existing;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Strays: objects placed in scenes, or left over from an instance whose object is gone.
    std::vector<GameManager*> strays = engine::GameObject::FindObjectsOfType<GameManager>();
    for (auto it = strays.rbegin(); it != strays.rend(); ++it) engine::Object::Destroy(&(*it)->gameObject());
    engine::GameObject* go = engine::GameObject::Create("GameManager");
    GameManager* gm = go->AddComponent<GameManager>();
    m_instance = gm;
    gm->m_isAlive = true;
    engine::Object::DontDestroyOnLoad(go);
    return gm;
}

bool GameManager::IsAlive() {
    const GameManager* gm = m_instance.get();
    return gm && gm->m_isAlive;
}

void GameManager::Start() {
    const GameManager* instance = m_instance.get();
    if (instance && instance != this) {
        engine::Object::Destroy(&gameObject());
        return;
    }
    m_backgroundListener = engine::AppBackground::Listen([this](bool away) { OnBackground(away); });
    if (engine::AppBackground::inBackground()) OnBackground(true);
    DoSomething();
}

GameManager::~GameManager() {
    if (m_backgroundListener) engine::AppBackground::Unlisten(m_backgroundListener);
}

void GameManager::OnBackground(bool inBackground) {
    if (inBackground) {
        m_pausedByBackground = !m_pause;
        m_pause = true;
        return;
    }
    if (m_pausedByBackground) m_pause = false;
    m_pausedByBackground = false;
}

void GameManager::DoSomething() {
    engine::Log::SetEnabled(false);
    FindAllManager();
    OnInit.Run();
}

void GameManager::FindAllManager() {
    auto registry = std::make_unique<std::unordered_map<std::type_index, ManagerBase*>>();
    registry->reserve(16);
    // The registry is in place before the managers are built, so a manager's constructor
    // that fails leaves the ones made before it registered.
    m_managersDic = std::move(registry);
    for (const ManagerRegistration::Entry& entry : ManagerRegistration::Entries()) {
        if (m_managersDic->count(entry.type)) continue;
        ManagerBase* manager = ManagerRegistration::Create(entry);
        m_managersDic->emplace(entry.type, manager);
    }
    engine::Log::Info("通过反射获取程序集中全体继承ManagerBase类对象创建实例缓存个数:" +
                      std::to_string(m_managersDic->size()));
}

ManagerBase* GameManager::FindManager(std::type_index type) const {
    // Before start-up there is no registry; asking then is the same mistake as asking for a
    // class that was never registered, and gets the same error rather than a crash.
    if (!m_managersDic) throw std::runtime_error("GetManager() is error!");
    auto it = m_managersDic->find(type);
    if (it == m_managersDic->end()) throw std::runtime_error("GetManager() is error!");
    return it->second;
}

void GameManager::Clear() {
    m_pause = true;
    OnClear.Run();
}

void GameManager::SHOW_FIRST_UI(const std::string& uiPanelPath) { UISystemStatic::PushUIPanel(uiPanelPath); }

void GameManager::Update() {
    if (m_pause) return;
    OnUpdate.Run();
}

namespace detail {
void ResetGameManager() { GameManager::m_instance = nullptr; }
}  // namespace detail

}  // namespace Vesk::Basic
