/*
 * Carries out scene loads at a moment the engine chooses. Requests queue up in order, and
 * LoadPendingScene takes them one by one: it empties the active scene, builds the entry's new one,
 * finishes the load's operation if it has one, then calls the scene-loaded handlers.
 */
#include "engine/core/Engine.h"

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/EngineParts.h"

namespace engine {

void Engine::RequestSceneLoad(std::size_t entry, std::shared_ptr<SceneLoadOperation> op) {
    m_pendingLoads.push_back({entry, std::move(op)});
}

std::uint64_t Engine::AddSceneLoaded(std::function<void(Scene&)> handler) {
    const std::uint64_t id = m_nextSceneLoadedId++;
    m_sceneLoaded.emplace_back(id, std::move(handler));
    return id;
}

void Engine::RemoveSceneLoaded(std::uint64_t id) {
    m_sceneLoaded.erase(std::remove_if(m_sceneLoaded.begin(), m_sceneLoaded.end(),
                                       [&](const auto& p) { return p.first == id; }),
                        m_sceneLoaded.end());
}

void Engine::LoadPendingScene() {
    while (!m_pendingLoads.empty()) {
        PendingLoad load = std::move(m_pendingLoads.front());
        // The request leaves the queue before any scene code runs, so a load requested by a build
        // function or a handler is picked up by this same loop.
        m_pendingLoads.erase(m_pendingLoads.begin());
        ++m_scenesLoaded;
        const SceneEntry& entry = SceneManager::BuildList().at(load.entry);

        DestroySceneContents(*m_activeScene);
        // What the old scene's OnDestroy calls queued for destruction goes with it.
        RunDestroyQueue();
        m_activeScene = std::make_unique<Scene>(entry.name, static_cast<int>(load.entry));
        {
            ConstructionBatch batch;
            Guard("scene " + entry.name, [&] {
                if (entry.build) entry.build(*m_activeScene);
            });
        }
        if (load.op) load.op->Finish();
        // Works on a copy, so handlers may add or remove handlers; changes count from the next
        // load.
        auto handlers = m_sceneLoaded;
        for (auto& handler : handlers) Guard("scene loaded", [&] { handler.second(*m_activeScene); });
    }
}

}  // namespace engine
