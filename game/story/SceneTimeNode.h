#pragma once
#include <optional>
#include <string>

#include "game/story/SceneNode.h"

// A narration card: it stays until the player presses its next button.
class SceneTimeNode : public SceneNode {
public:
    SceneTimeNode() = default;
    SceneTimeNode(int index, int mainCharacterNumbe, std::optional<std::string> backgroundMusic,
                  std::optional<std::string> dialog, int tonextIndex);

    std::optional<std::string> BackgroundMusicPath;
    std::optional<std::string> DialogText;
    // In the card's own story line.
    int ToNextIndex = 0;

    static void Describe(Vesk::Basic::DocumentMap<SceneTimeNode>& m);
};
