/*
 * Holds the story document for the process and answers node lookups by scanning it. Lookups
 * succeed only after InitData has read a story or Replace has supplied one; both set the document
 * and its tag together. The mutex and atomic guard only the instance pointer, while the story
 * itself is read and swapped without a lock.
 */
#include "game/story/SceneNodeMgr.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/TextAsset.h"
#include "framework/assets/TextSystem.h"
#include "game/story/PATH.h"

std::mutex SceneNodeMgr::m_lock;
std::atomic<SceneNodeMgr*> SceneNodeMgr::m_instance{nullptr};

SceneNodeMgr* SceneNodeMgr::Instance() {
    if (SceneNodeMgr* existing = m_instance.load(std::memory_order_acquire)) return existing;
    std::lock_guard<std::mutex> hold(m_lock);
    // Checked again because another thread may have created the manager while this one waited; the
    // mutex already gives the ordering, so relaxed is enough.
    SceneNodeMgr* existing = m_instance.load(std::memory_order_relaxed);
    if (existing) return existing;
    // Never destroyed: the story outlives every scene (only a test reset drops it).
    existing = new SceneNodeMgr();
    // Pairs with the acquire load above, so a thread that skips the lock sees a fully built
    // manager.
    m_instance.store(existing, std::memory_order_release);
    return existing;
}

void SceneNodeMgr::InitData() {
    if (onInitData) onInitData();
    if (!m_sceneNodeFile) {
        m_sceneNodeFile = Vesk::Basic::TextSystem::ReadFromResourcesPath<SceneNodeFile>(PATH::PATH_FILE_SCENENODE);
        if (!m_sceneNodeFile) throw std::runtime_error("InitData() is error!");
        m_storyTag = TagOfStoryFile();
    }
    if (m_sceneNodeFile->SceneNodeList.empty()) throw std::runtime_error("InitData() is error!");
}

std::string SceneNodeMgr::Tag(std::string_view storyBytes) {
    // FNV-1a: stable across builds and machines, which is all a name for the bytes needs.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : storyBytes) {
        // Without the cast, a byte above 0x7F in a signed char would sign-extend and flip the
        // upper 56 bits too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    // Sixteen zero-padded digits plus the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("story ") + hex;
}

std::string SceneNodeMgr::TagOfStoryFile() {
    const std::string_view file = PATH::PATH_FILE_SCENENODE;
    // Cut at the first dot, giving "Texts/SceneNodeFile"; a dot in a folder name would cut it too
    // early.
    const auto text = engine::ResourcesStore::Instance().Load<engine::TextAsset>(file.substr(0, file.find('.')));
    if (!text) return "";
    return Tag({reinterpret_cast<const char*>(text->bytes().data()), text->bytes().size()});
}

const SceneNode* SceneNodeMgr::GetSceneNode(int index, int mainCharacterNumber) const {
    if (m_sceneNodeFile)
        if (const SceneNode* node = Find(*m_sceneNodeFile, index, mainCharacterNumber)) return node;
    throw std::runtime_error("GetSceneNode() is error! index=" + std::to_string(index) +
                             "||mainCharacterNumber=" + std::to_string(mainCharacterNumber));
}

const SceneNode* SceneNodeMgr::Find(const SceneNodeFile& story, int index, int mainCharacterNumber) {
    // A plain scan on every move: a story has a few hundred nodes at most.
    for (const std::unique_ptr<SceneNode>& node : story.SceneNodeList)
        if (node && node->Index == index && node->MainCharacterNumber == mainCharacterNumber) return node.get();
    return nullptr;
}

std::unique_ptr<SceneNodeFile> SceneNodeMgr::Replace(std::unique_ptr<SceneNodeFile> story, std::string tag) {
    m_storyTag = std::move(tag);
    // Discarding the result destroys the old nodes at once. A null story makes the next InitData
    // read the file again.
    return std::exchange(m_sceneNodeFile, std::move(story));
}

namespace story_detail {
void ResetSceneNodeMgr() {
    std::lock_guard<std::mutex> hold(SceneNodeMgr::m_lock);
    // Frees the nodes too, so pointers from GetSceneNode dangle afterwards; onInitData stays set.
    delete SceneNodeMgr::m_instance.exchange(nullptr);
}
}  // namespace story_detail
