#include "game/story/SceneCharacterNode.h"

#include <utility>

using Vesk::Basic::DocumentMap;

SceneCharacterNode::SceneCharacterNode(int index, int mainCharacterNumber, std::optional<std::string> backgroundImage,
                                       std::vector<CharacterNode> characterNodes, std::vector<ButtonNode> skips)
    : SceneNode(index, mainCharacterNumber),
      BackgroundImagePath(std::move(backgroundImage)),
      CharacterNodes(std::move(characterNodes)),
      ButtonNodes(std::move(skips)) {}

void SceneCharacterNode::Describe(DocumentMap<SceneCharacterNode>& m) {
    m.Name("SceneCharacterNode");
    m.Base<SceneNode>();
    m.Attribute("BackgroundImagePath", &SceneCharacterNode::BackgroundImagePath);
    // A node without lines or choices reads with empty arrays, never absent ones: the panel
    // can then play it (straight to the choices, or to no buttons) instead of failing on it.
    m.ElementList("CharacterNodes", &SceneCharacterNode::CharacterNodes);
    m.ElementList("ButtonNodes", &SceneCharacterNode::ButtonNodes);
}
