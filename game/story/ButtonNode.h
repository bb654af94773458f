#pragma once
#include <optional>
#include <string>

#include "framework/assets/DocumentMap.h"

// One choice of a character dialogue. Its targets are Index values in the story line of the
// node that shows it: ToIndex3 when the history condition (ExistPreIndex, PreIndex) holds,
// otherwise ToIndex2Random by a 49-in-100 draw when ExistIndex2Random is set and it is not -1,
// else ToIndex1.
class ButtonNode {
public:
    // Read from a document, every field starts at 0, false or absent; only this constructor
    // gives the random target its default of -1 (no alternative).
    ButtonNode() = default;
    ButtonNode(std::optional<std::string> text, std::optional<std::string> music, bool existPreIndex, int preIndex,
               int toIndex1, int toIndex3, bool existRandom = false, int toIndex2Random = -1);

    std::optional<std::string> BtnText;
    // Absent or empty: the button is silent.
    std::optional<std::string> BtnMusicPath;
    bool ExistPreIndex = false;
    int PreIndex = 0;
    int ToIndex1 = 0;
    bool ExistIndex2Random = false;
    int ToIndex2Random = 0;
    int ToIndex3 = 0;

    static void Describe(Vesk::Basic::DocumentMap<ButtonNode>& m);
};
