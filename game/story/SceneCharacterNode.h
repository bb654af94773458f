#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/story/ButtonNode.h"
#include "game/story/CharacterNode.h"
#include "game/story/SceneNode.h"

// A character dialogue: its lines are typed out in order, then the k-th ButtonNodes entry
// drives the k-th choice button.
class SceneCharacterNode : public SceneNode {
public:
    SceneCharacterNode() = default;
    SceneCharacterNode(int index, int mainCharacterNumber, std::optional<std::string> backgroundImage,
                       std::vector<CharacterNode> characterNodes, std::vector<ButtonNode> skips);

    std::optional<std::string> BackgroundImagePath;
    std::vector<CharacterNode> CharacterNodes;
    std::vector<ButtonNode> ButtonNodes;

    static void Describe(Vesk::Basic::DocumentMap<SceneCharacterNode>& m);
};
