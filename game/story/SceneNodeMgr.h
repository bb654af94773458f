#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "game/story/SceneNode.h"
#include "game/story/SceneNodeFile.h"

class SceneNodeMgr;

namespace story_detail {
// Forgets the instance and its story (a fresh start for tests).
void ResetSceneNodeMgr();
}  // namespace story_detail

// The loaded story, for the whole run: one process-wide manager, made on first use, that reads
// the story file once and finds nodes by key. The nodes it hands out are its own; callers only
// read them.
class SceneNodeMgr {
public:
    static SceneNodeMgr* Instance();

    // Reads "Texts/SceneNodeFile.xml" if it is not read yet and checks that it holds nodes.
    // Throws "InitData() is error!" when the read gives no document or a story without nodes
    // (such a story stays stored, so every later call throws the same without reading again);
    // a file that is missing or does not read passes its own error on.
    void InitData();

    // The first node in document order keyed (index, mainCharacterNumber); -1 is an ordinary
    // value, not a wildcard. Throws "GetSceneNode() is error! index=<index>||mainCharacterNumber=<n>"
    // when there is none (and when InitData has not read a story).
    const SceneNode* GetSceneNode(int index, int mainCharacterNumber) const;

    // Names the story as read (see Tag); "" before it is read.
    const std::string& StoryTag() const { return m_storyTag; }
    // "story " and a hash of the story file's bytes, so that facts about a story never count
    // for another one (a test overlay's, an older version of it).
    static std::string Tag(std::string_view storyBytes);
    // The tag of the story file as the resources store holds it now.
    static std::string TagOfStoryFile();
    // Called at the start of every InitData; the live reload starts watching the story file
    // there. Nothing is called until it sets itself.
    static inline void (*onInitData)() = nullptr;

    // The first node of `story` keyed (index, mainCharacterNumber), or none.
    static const SceneNode* Find(const SceneNodeFile& story, int index, int mainCharacterNumber);
    // Puts a story read again in the place of the loaded one, which is given back: its nodes
    // live on for as long as whoever still points at them needs to move over.
    std::unique_ptr<SceneNodeFile> Replace(std::unique_ptr<SceneNodeFile> story, std::string tag);

private:
    friend void story_detail::ResetSceneNodeMgr();

    SceneNodeMgr() = default;

    static std::mutex m_lock;
    static std::atomic<SceneNodeMgr*> m_instance;

    std::unique_ptr<SceneNodeFile> m_sceneNodeFile;
    std::string m_storyTag;
};
