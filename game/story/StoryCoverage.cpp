/*
 * Composes the text of coverage facts and hands them to engine::Coverage while it is recording.
 * Opened and Took ask SceneNodeMgr for the tag of the story in play, whereas TagOfStoryFile hashes
 * what the resources store holds at the time of the call. The fact builders take the tag as a
 * parameter, so they depend on neither.
 */
#include "game/story/StoryCoverage.h"

#include <cstdint>
#include <cstdio>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Coverage.h"
#include "game/story/SceneNode.h"
#include "game/story/PATH.h"
#include "game/story/SceneNodeMgr.h"

std::string StoryCoverage::Tag(std::string_view storyBytes) {
    // FNV-1a: stable across builds and machines, which is all a name for the bytes needs.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : storyBytes) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed,
        // giving another tag there.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    // Sixteen zero-padded hex digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("story ") + hex;
}

std::string StoryCoverage::TagOfStoryFile() {
    const std::string_view file = PATH::PATH_FILE_SCENENODE;
    // The store is asked for the name without its extension, cut at the first dot; with no dot,
    // the whole name is kept.
    const auto text = engine::ResourcesStore::Instance().Load<engine::TextAsset>(file.substr(0, file.find('.')));
    if (!text) return "";
    return Tag({reinterpret_cast<const char*>(text->bytes().data()), text->bytes().size()});
}

std::string StoryCoverage::NodeFact(const std::string& tag, int index, int line) {
    return tag + " node " + std::to_string(index) + " " + std::to_string(line);
}

std::string StoryCoverage::ChoiceFact(const std::string& tag, int index, int line, std::size_t choice, ChoiceWay way) {
    return tag + " choice " + std::to_string(index) + " " + std::to_string(line) + " " + std::to_string(choice) + " " +
           WayName(way);
}

const char* StoryCoverage::WayName(ChoiceWay way) {
    switch (way) {
        case ChoiceWay::Normal: return "normal";
        case ChoiceWay::Random: return "random";
        case ChoiceWay::History: return "history";
    }
    return "normal";
}

void StoryCoverage::Opened(const SceneNode& node) {
    // Checked first, so that no text is built when nothing records.
    if (!engine::Coverage::Recording()) return;
    engine::Coverage::Mark(NodeFact(SceneNodeMgr::Instance()->StoryTag(), node.Index, node.MainCharacterNumber));
}

void StoryCoverage::Took(int index, int line, std::size_t choice, ChoiceWay way) {
    if (!engine::Coverage::Recording()) return;
    engine::Coverage::Mark(ChoiceFact(SceneNodeMgr::Instance()->StoryTag(), index, line, choice, way));
}
