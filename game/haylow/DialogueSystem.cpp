/*
 * Serves nodes from a scene-filled table by number and registers the component with its two
 * fields.
 */
#include "game/haylow/DialogueSystem.h"

#include <stdexcept>

#include "engine/assets/AssetField.h"
#include "engine/core/TypeRegistry.h"
#include "game/haylow/DialogueNode.h"
#include "game/haylow/UISystem.h"

namespace Haylow {

std::shared_ptr<DialogueNode> DialogueSystem::GetDialogue(int index) const {
    // The negative test comes first, because a cast of -1 to size_t gives a huge number; with 3
    // nodes, 0 to 2 pass.
    if (index < 0 || static_cast<std::size_t>(index) >= DialogueNodes.size()) throw std::out_of_range("异常索引!");
    return DialogueNodes[static_cast<std::size_t>(index)];
}

void DialogueSystem::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<DialogueSystem>("Haylow.DialogueSystem")
        .Field("UISystem", &DialogueSystem::UISystem)
        .Field("DialogueNodes", &DialogueSystem::DialogueNodes);
}

}  // namespace Haylow
