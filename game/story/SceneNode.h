#pragma once
#include "framework/assets/DocumentMap.h"

// One screen of the story, addressed by (Index, MainCharacterNumber): the node's number within
// its story line, and the line itself (0 or 1 for the two player characters, -1 for nodes that
// belong to no single one). The derived classes are the four kinds a story file may hold; a
// plain SceneNode (an item naming no kind) can be read and looked up but not played.
class SceneNode {
public:
    SceneNode() = default;
    SceneNode(int index, int mainCharacterNumber);
    virtual ~SceneNode() = default;

    int Index = 0;
    int MainCharacterNumber = 0;

    // Defined with the derived classes in view, which the document mapping lists.
    static void Describe(Vesk::Basic::DocumentMap<SceneNode>& m);
};
