/*
 * Builds and maps the character choice, whose five lists are read independently and matched up
 * only by position. Nothing here forces them to equal length, so ShortCharacterArrays reports the
 * lists too short for two characters, and the story panel asks it before indexing them.
 */
#include "game/story/SceneStartNode.h"

#include <utility>

using Vesk::Basic::DocumentMap;

SceneStartNode::SceneStartNode(int index, int mainCharacterNumber, std::optional<std::string> music,
                               std::vector<std::string> selectCharacterImagePaths,
                               std::vector<std::string> selectCharacterDialogs,
                               std::vector<std::string> selectCharacterNames, std::vector<int> selectToIndexs,
                               std::vector<int> selectToMainCharacterNumbers)
    : SceneNode(index, mainCharacterNumber),
      MusicPath(std::move(music)),
      SelectCharacterImagePaths(std::move(selectCharacterImagePaths)),
      SelectCharacterDialogs(std::move(selectCharacterDialogs)),
      SelectCharacterNames(std::move(selectCharacterNames)),
      SelectToIndexs(std::move(selectToIndexs)),
      SelectToMainCharacterNumbers(std::move(selectToMainCharacterNumbers)) {}

void SceneStartNode::Describe(DocumentMap<SceneStartNode>& m) {
    m.Name("SceneStartNode");
    m.Base<SceneNode>();
    m.Attribute("MusicPath", &SceneStartNode::MusicPath);
    // Order within each list matters: dropping one element shifts the later entries onto the wrong
    // character.
    m.ElementList("SelectCharacterImagePaths", &SceneStartNode::SelectCharacterImagePaths);
    m.ElementList("SelectCharacterDialogs", &SceneStartNode::SelectCharacterDialogs);
    m.ElementList("SelectCharacterNames", &SceneStartNode::SelectCharacterNames);
    m.ElementList("SelectToIndexs", &SceneStartNode::SelectToIndexs);
    m.ElementList("SelectToMainCharacterNumbers", &SceneStartNode::SelectToMainCharacterNumbers);
}

// Sizes 2, 3, 1, 2, 0 give ("SelectCharacterNames", 1) and ("SelectToMainCharacterNumbers", 0); an
// empty result means that entries 0 and 1 exist everywhere. The names are string literals, so the
// returned pointers outlive the node.
std::vector<std::pair<const char*, std::size_t>> SceneStartNode::ShortCharacterArrays() const {
    const std::pair<const char*, std::size_t> arrays[] = {
        {"SelectCharacterImagePaths", SelectCharacterImagePaths.size()},
        {"SelectCharacterDialogs", SelectCharacterDialogs.size()},
        {"SelectCharacterNames", SelectCharacterNames.size()},
        {"SelectToIndexs", SelectToIndexs.size()},
        {"SelectToMainCharacterNumbers", SelectToMainCharacterNumbers.size()},
    };
    std::vector<std::pair<const char*, std::size_t>> shorts;
    for (const auto& a : arrays)
        if (a.second < 2) shorts.push_back(a);
    return shorts;
}
