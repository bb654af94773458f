/*
 * Builds a narration card and maps its sound, text and successor to attributes, with the key left
 * to the base mapping.
 */
#include "game/story/SceneTimeNode.h"

#include <utility>

using Vesk::Basic::DocumentMap;

SceneTimeNode::SceneTimeNode(int index, int mainCharacterNumbe, std::optional<std::string> backgroundMusic,
                             std::optional<std::string> dialog, int tonextIndex)
    : SceneNode(index, mainCharacterNumbe),
      BackgroundMusicPath(std::move(backgroundMusic)),
      DialogText(std::move(dialog)),
      ToNextIndex(tonextIndex) {}

void SceneTimeNode::Describe(DocumentMap<SceneTimeNode>& m) {
    m.Name("SceneTimeNode");
    m.Base<SceneNode>();
    m.Attribute("BackgroundMusicPath", &SceneTimeNode::BackgroundMusicPath);
    m.Attribute("DialogText", &SceneTimeNode::DialogText);
    // Only the index is stored: a card keyed (3, 1) with ToNextIndex 4 leads to the node (4, 1).
    m.Attribute("ToNextIndex", &SceneTimeNode::ToNextIndex);
}
