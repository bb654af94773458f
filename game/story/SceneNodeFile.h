#pragma once
#include <memory>
#include <vector>

#include "framework/assets/DocumentMap.h"
#include "game/story/SceneNode.h"

// The story file: every node of the story, in document order, each an element
// <SceneNodeList xsi:type="..."> directly under the root, with no wrapper around them.
class SceneNodeFile {
public:
    std::vector<std::unique_ptr<SceneNode>> SceneNodeList;

    static void Describe(Vesk::Basic::DocumentMap<SceneNodeFile>& m);
};
