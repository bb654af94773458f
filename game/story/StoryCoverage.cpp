/*
 * Writes each opened node and each taken choice as a line of text and marks it in the engine's
 * coverage record, once Follow has put the two handlers into the story panel's hooks.
 */
#include "game/story/StoryCoverage.h"

#include "engine/core/Coverage.h"
#include "game/story/SceneNode.h"
#include "game/story/SceneNodeMgr.h"
#include "game/story/SceneUIPanel.h"

std::string StoryCoverage::Tag(std::string_view storyBytes) { return SceneNodeMgr::Tag(storyBytes); }

std::string StoryCoverage::NodeFact(const std::string& tag, int index, int line) {
    return tag + " node " + std::to_string(index) + " " + std::to_string(line);
}

// With the tag "story ab", choice 2 of node (3, 1) taken by its draw gives "story ab choice 3 1 2
// random".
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

void StoryCoverage::Follow() {
    SceneUIPanel::onNodeOpened = &StoryCoverage::Opened;
    SceneUIPanel::onChoiceTaken = &StoryCoverage::Took;
}

void StoryCoverage::Opened(const SceneNode& node) {
    // Asked first, so a run that records nothing neither fetches the tag nor builds the string.
    if (!engine::Coverage::Recording()) return;
    engine::Coverage::Mark(NodeFact(SceneNodeMgr::Instance()->StoryTag(), node.Index, node.MainCharacterNumber));
}

void StoryCoverage::Took(int index, int line, std::size_t choice, ChoiceWay way) {
    if (!engine::Coverage::Recording()) return;
    engine::Coverage::Mark(ChoiceFact(SceneNodeMgr::Instance()->StoryTag(), index, line, choice, way));
}
