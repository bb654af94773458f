/*
 * Starts and ends the single engine that may run at a time, and keeps its list of frame systems.
 * The constructor publishes the engine through a file-wide pointer, which the static accessors
 * read. The destructor empties tasks, delayed calls and both scenes before clearing it. Systems
 * are held as raw pointers, not owned, in the order they were added.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/core/AsyncOperation.h"
#include "engine/core/EngineParts.h"
#include "engine/core/HostInbox.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

}  // namespace

Engine::Engine()
    : m_activeScene(std::make_unique<Scene>("", -1)),
      m_persistentScene(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      m_update(std::make_unique<CallList>(&Component::m_updateIndex)),
      m_fixed(std::make_unique<CallList>(&Component::m_fixedIndex)),
      m_late(std::make_unique<CallList>(&Component::m_lateIndex)) {
    // A throw here skips the destructor, so g_current keeps pointing at the engine already
    // running.
    if (g_current) throw std::logic_error("an engine is already running");
    g_current = this;
    AsyncOperation::DropAll();
    if (HostInbox* inbox = HostInbox::Current()) inbox->TakeAll();
}

Engine::~Engine() {
    // Objects go with their lifecycle calls, as on quitting; tasks and delayed calls first,
    // so nothing resumes into a half-destroyed world.
    m_tearingDown = true;
    while (!m_tasks.empty()) EndTask(m_tasks.begin()->first);
    m_invokes.clear();
    DestroySceneContents(*m_activeScene);
    DestroySceneContents(*m_persistentScene);
    m_activeScene.reset();
    m_persistentScene.reset();
    AsyncOperation::DropAll();
    // Cleared last, so lifecycle calls made during the teardown still reach this engine through
    // Current().
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::Exists() { return g_current != nullptr; }

void Engine::AddSystem(FrameSystem* system) {
    // A system already listed keeps its place and is not added twice.
    if (std::find(m_systems.begin(), m_systems.end(), system) == m_systems.end()) m_systems.push_back(system);
}

void Engine::RemoveSystem(FrameSystem* system) {
    m_systems.erase(std::remove(m_systems.begin(), m_systems.end(), system), m_systems.end());
}

}  // namespace engine
