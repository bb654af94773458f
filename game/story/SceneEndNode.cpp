/*
 * Builds an ending node and maps its two pictures, music and closing text to attributes, on top of
 * the key that the base class maps.
 */
#include "game/story/SceneEndNode.h"

#include <utility>

using Vesk::Basic::DocumentMap;

// All four optional strings have the same type, so arguments given in the wrong order still
// compile; the initialisers follow the members' declaration order instead.
SceneEndNode::SceneEndNode(int index, int mainCharacterNumber, std::optional<std::string> music,
                           std::optional<std::string> dialog, std::optional<std::string> characterImagePath,
                           std::optional<std::string> backgroundImagePath)
    : SceneNode(index, mainCharacterNumber),
      CharacterImagePath(std::move(characterImagePath)),
      BackgroundImagePath(std::move(backgroundImagePath)),
      MusicPath(std::move(music)),
      EndDialog(std::move(dialog)) {}

void SceneEndNode::Describe(DocumentMap<SceneEndNode>& m) {
    m.Name("SceneEndNode");
    m.Base<SceneNode>();
    m.Attribute("CharacterImagePath", &SceneEndNode::CharacterImagePath);
    m.Attribute("BackgroundImagePath", &SceneEndNode::BackgroundImagePath);
    m.Attribute("MusicPath", &SceneEndNode::MusicPath);
    m.Attribute("EndDialog", &SceneEndNode::EndDialog);
}
