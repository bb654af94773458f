#pragma once
#include <optional>
#include <string>

#include "game/story/SceneNode.h"

// An ending: its music stops 1.5 seconds after it opens.
class SceneEndNode : public SceneNode {
public:
    SceneEndNode() = default;
    // Music and text come before the two images, unlike the members.
    SceneEndNode(int index, int mainCharacterNumber, std::optional<std::string> music, std::optional<std::string> dialog,
                 std::optional<std::string> characterImagePath, std::optional<std::string> backgroundImagePath);

    std::optional<std::string> CharacterImagePath;
    std::optional<std::string> BackgroundImagePath;
    std::optional<std::string> MusicPath;
    std::optional<std::string> EndDialog;

    static void Describe(Vesk::Basic::DocumentMap<SceneEndNode>& m);
};
