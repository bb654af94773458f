/*
 * Maps the key shared by all story nodes and lists the concrete kinds, which is why this source
 * includes every derived header.
 */
#include "game/story/SceneNode.h"

#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"

using Vesk::Basic::DocumentMap;

SceneNode::SceneNode(int index, int mainCharacterNumber) : Index(index), MainCharacterNumber(mainCharacterNumber) {}

void SceneNode::Describe(DocumentMap<SceneNode>& m) {
    m.Name("SceneNode");
    m.Attribute("Index", &SceneNode::Index);
    m.Attribute("MainCharacterNumber", &SceneNode::MainCharacterNumber);
    // The closed set of kinds a story file may name in xsi:type.
    m.Derived<SceneStartNode>();
    // A further kind needs its own entry here besides its own Describe.
    m.Derived<SceneTimeNode>();
    m.Derived<SceneCharacterNode>();
    m.Derived<SceneEndNode>();
}
