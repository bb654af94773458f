#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/story/SceneNode.h"

// The choice of player character. Entry k of the five arrays describes the same character;
// the story panel offers entries 0 (behind a reward video) and 1 (free).
class SceneStartNode : public SceneNode {
public:
    SceneStartNode() = default;
    SceneStartNode(int index, int mainCharacterNumber, std::optional<std::string> music,
                   std::vector<std::string> selectCharacterImagePaths, std::vector<std::string> selectCharacterDialogs,
                   std::vector<std::string> selectCharacterNames, std::vector<int> selectToIndexs,
                   std::vector<int> selectToMainCharacterNumbers);

    std::optional<std::string> MusicPath;
    std::vector<std::string> SelectCharacterImagePaths;
    std::vector<std::string> SelectCharacterDialogs;
    std::vector<std::string> SelectCharacterNames;
    std::vector<int> SelectToIndexs;
    std::vector<int> SelectToMainCharacterNumbers;

    static void Describe(Vesk::Basic::DocumentMap<SceneStartNode>& m);

    // The choice of character shows entries 0 and 1 of every array: the arrays that have
    // fewer, as (name, number of entries), in declaration order.
    std::vector<std::pair<const char*, std::size_t>> ShortCharacterArrays() const;
};
