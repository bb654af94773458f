#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "game/story/StoryRules.h"

class SceneNode;

// The story's coverage facts (see engine::Coverage). Each names the story it was reached in by
// a hash of the story file's bytes, so that runs of another story (a test overlay's, an older
// version of this one) never count for it:
//   "story TAG node INDEX LINE"                   a node was opened
//   "story TAG choice INDEX LINE K WAY"           choice K (from 1) of that node was taken,
//                                                 WAY normal, random or history; the start
//                                                 node's characters are its choices 1 and 2
class StoryCoverage {
public:
    // "story " and the hash of the bytes (SceneNodeMgr::Tag).
    static std::string Tag(std::string_view storyBytes);
    static std::string NodeFact(const std::string& tag, int index, int line);
    static std::string ChoiceFact(const std::string& tag, int index, int line, std::size_t choice, ChoiceWay way);
    static const char* WayName(ChoiceWay way);

    // Marks, for the story the game has loaded, that a node was opened or a choice taken.
    // Follow has the story panel tell these of its play.
    static void Follow();
    static void Opened(const SceneNode& node);
    static void Took(int index, int line, std::size_t choice, ChoiceWay way);
};
