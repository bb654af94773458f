/*
 * Keeps the build list, the ownership of root objects in a scene, and the steps that lead to a
 * scene load. No load happens here: each path, immediate or asynchronous, ends in a request to the
 * current engine that carries an index into the build list. An asynchronous load is tracked as an
 * operation, counts its reading frames through polling, and makes its request once reading is
 * finished and activation is allowed.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {
std::vector<SceneEntry>& TheBuildList() {
    static std::vector<SceneEntry> list;
    return list;
}

// Throws on an unknown name, so a bad name fails in the caller before a load is requested or an
// operation is made.
std::size_t EntryIndexOf(std::string_view name) {
    const int index = SceneManager::BuildIndexOf(name);
    if (index < 0) throw std::invalid_argument("LoadScene: no scene named \"" + std::string(name) + "\" in the build list");
    return static_cast<std::size_t>(index);
}
}  // namespace

Scene::Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}

Scene::~Scene() {
    // Roots left here (the engine destroys its scenes' objects first) go without lifecycle.
    m_roots.clear();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_roots.size());
    for (const auto& r : m_roots) out.push_back(r.get());
    return out;
}

// An index past the end appends: with 3 roots, index 10 inserts at 3.
void Scene::AddRoot(std::unique_ptr<GameObject> root, std::size_t index) {
    root->m_scene = this;
    root->m_transform.m_parent = nullptr;
    m_roots.insert(m_roots.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_roots.size())), std::move(root));
}

// Hands ownership to the caller and leaves the object without a scene until AddRoot sets one. The
// result is null when the object is not a root here.
std::unique_ptr<GameObject> Scene::TakeRoot(GameObject& root) {
    const std::size_t i = IndexOf(root);
    if (i == m_roots.size()) return nullptr;
    auto owned = std::move(m_roots[i]);
    m_roots.erase(m_roots.begin() + static_cast<std::ptrdiff_t>(i));
    owned->m_scene = nullptr;
    return owned;
}

// Returns the root count, one past the last valid index, when the object is not found; TakeRoot
// tests for that.
std::size_t Scene::IndexOf(const GameObject& root) const {
    for (std::size_t i = 0; i < m_roots.size(); ++i)
        if (m_roots[i].get() == &root) return i;
    return m_roots.size();
}

// ---------------------------------------------------------------------------------------

void SceneLoadOperation::ReadStep() {
    const SceneEntry& entry = SceneManager::BuildList().at(m_entry);
    const int frames = std::max(1, entry.readFrames);
    // The count stops at the entry's frames, so progress holds at 0.9 however long activation is
    // withheld.
    if (m_framesRead < frames) ++m_framesRead;
    // In double, so the readings are the floats nearest 0.3, 0.6, 0.9: float arithmetic lands
    // just below them, and a loaded scene would never read as the 0.9 that callers wait for.
    SetProgress(static_cast<float>(0.9 * m_framesRead / frames));
}

void SceneLoadOperation::Poll() {
    if (m_requested) return;
    ReadStep();
    const int frames = std::max(1, SceneManager::BuildList().at(m_entry).readFrames);
    // With readFrames 3, LoadSceneAsync itself reads the first share (0.3), the first poll gives
    // 0.6, and the second gives 0.9 and makes the request in that same poll if activation is
    // allowed.
    if (m_framesRead < frames || !allowSceneActivation) return;
    // Set before the request, so later polls return early and the same load is not asked for
    // twice.
    m_requested = true;
    Engine::Current().RequestSceneLoad(m_entry, std::static_pointer_cast<SceneLoadOperation>(shared_from_this()));
}

void SceneManager::SetBuildList(std::vector<SceneEntry> entries) { TheBuildList() = std::move(entries); }
const std::vector<SceneEntry>& SceneManager::BuildList() { return TheBuildList(); }

// When two entries share a name, the earlier one wins.
int SceneManager::BuildIndexOf(std::string_view name) {
    const auto& list = TheBuildList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::LoadScene(std::string_view name) { Engine::Current().RequestSceneLoad(EntryIndexOf(name), nullptr); }

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= TheBuildList().size())
        throw std::invalid_argument("LoadScene: no scene with build index " + std::to_string(buildIndex));
    Engine::Current().RequestSceneLoad(static_cast<std::size_t>(buildIndex), nullptr);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<SceneLoadOperation>(EntryIndexOf(name));
    // Reading starts with the call, as a load in the background does: the first frame's share
    // shows at once. The scene itself is put in place on a later frame, never inside the call.
    op->ReadStep();
    AsyncOperation::Track(op);
    return op;
}

Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }

std::vector<Scene*> SceneManager::LoadedScenes() {
    Engine& e = Engine::Current();
    return {&e.activeScene(), &e.persistentScene()};
}

std::uint64_t SceneManager::AddSceneLoaded(LoadedHandler handler) {
    return Engine::Current().AddSceneLoaded(std::move(handler));
}

void SceneManager::RemoveSceneLoaded(std::uint64_t id) { Engine::Current().RemoveSceneLoaded(id); }

}  // namespace engine
