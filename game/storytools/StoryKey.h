#pragma once
#include <compare>
#include <string>

#include "game/story/SceneNode.h"

// A node's key: its Index within the story line MainCharacterNumber.
struct StoryKey {
    int index = 0;
    int line = 0;

    static StoryKey Of(const SceneNode& node) { return {node.Index, node.MainCharacterNumber}; }
    std::string ToString() const { return "(" + std::to_string(index) + ", " + std::to_string(line) + ")"; }

    friend auto operator<=>(const StoryKey&, const StoryKey&) = default;
};
