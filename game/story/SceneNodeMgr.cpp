#include "game/story/SceneNodeMgr.h"

#include <stdexcept>
#include <string>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/TextAsset.h"
#include "framework/assets/TextSystem.h"
#include "game/story/StoryCoverage.h"
#include "game/story/PATH.h"

std::mutex SceneNodeMgr::m_lock;
std::atomic<SceneNodeMgr*> SceneNodeMgr::m_instance{nullptr};

SceneNodeMgr* SceneNodeMgr::Instance() {
    if (SceneNodeMgr* existing = m_instance.load(std::memory_order_acquire)) return existing;
    std::lock_guard<std::mutex> hold(m_lock);
    SceneNodeMgr* existing = m_instance.load(std::memory_order_relaxed);
    if (existing) return existing;
    // Never destroyed: the story outlives every scene (only a test reset drops it).
    existing = new SceneNodeMgr();
    m_instance.store(existing, std::memory_order_release);
    return existing;
}

void SceneNodeMgr::InitData() {
    if (!m_sceneNodeFile) {
        m_sceneNodeFile = Vesk::Basic::TextSystem::ReadFromResourcesPath<SceneNodeFile>(PATH::PATH_FILE_SCENENODE);
        if (!m_sceneNodeFile) throw std::runtime_error("InitData() is error!");
        // The text asset the read has just cached.
        const std::string_view file = PATH::PATH_FILE_SCENENODE;
        const auto text = engine::ResourcesStore::Instance().Load<engine::TextAsset>(file.substr(0, file.find('.')));
        if (text) m_storyTag = StoryCoverage::Tag({reinterpret_cast<const char*>(text->bytes().data()), text->bytes().size()});
    }
    if (m_sceneNodeFile->SceneNodeList.empty()) throw std::runtime_error("InitData() is error!");
}

const SceneNode* SceneNodeMgr::GetSceneNode(int index, int mainCharacterNumber) const {
    // A plain scan on every move: a story has a few hundred nodes at most.
    if (m_sceneNodeFile) {
        for (const std::unique_ptr<SceneNode>& node : m_sceneNodeFile->SceneNodeList)
            if (node && node->Index == index && node->MainCharacterNumber == mainCharacterNumber) return node.get();
    }
    throw std::runtime_error("GetSceneNode() is error! index=" + std::to_string(index) +
                             "||mainCharacterNumber=" + std::to_string(mainCharacterNumber));
}

namespace story_detail {
void ResetSceneNodeMgr() {
    std::lock_guard<std::mutex> hold(SceneNodeMgr::m_lock);
    delete SceneNodeMgr::m_instance.exchange(nullptr);
}
}  // namespace story_detail
