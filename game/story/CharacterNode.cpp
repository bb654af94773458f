/*
 * Fills one spoken line from arguments or from document attributes; the strings in Describe are
 * the stored names, so changing one stops existing documents from supplying that field.
 */
#include "game/story/CharacterNode.h"

#include <utility>

using Vesk::Basic::DocumentMap;

CharacterNode::CharacterNode(std::optional<std::string> characterDialog, std::optional<std::string> characterBQPath)
    : CharacterDialog(std::move(characterDialog)), CharacterBQPath(std::move(characterBQPath)) {}

void CharacterNode::Describe(DocumentMap<CharacterNode>& m) {
    m.Name("CharacterNode");
    m.Attribute("CharacterDialog", &CharacterNode::CharacterDialog);
    m.Attribute("CharacterBQPath", &CharacterNode::CharacterBQPath);
}
