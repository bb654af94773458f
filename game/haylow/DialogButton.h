#pragma once
#include <string>

#include "game/haylow/DialogueNodeRef.h"

namespace Haylow {

// One choice of a dialogue node: its caption and the node it leads to. The game follows the
// left choice's node only; the right choice always ends the game.
struct DialogButton {
    std::string ButtonText;
    DialogueNodeRef NextDialogue;
};

}  // namespace Haylow
