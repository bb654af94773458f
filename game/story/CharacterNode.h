#pragma once
#include <optional>
#include <string>

#include "framework/assets/DocumentMap.h"

// One line of a character dialogue, typed out beside the speaker's expression image.
class CharacterNode {
public:
    CharacterNode() = default;
    CharacterNode(std::optional<std::string> characterDialog, std::optional<std::string> characterBQPath);

    std::optional<std::string> CharacterDialog;
    std::optional<std::string> CharacterBQPath;

    static void Describe(Vesk::Basic::DocumentMap<CharacterNode>& m);
};
