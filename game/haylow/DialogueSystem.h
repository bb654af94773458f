#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Haylow {

class DialogueNode;
class UISystem;

// A table of the fairy tale's nodes by index, set in the scene ("Haylow.DialogueSystem").
// The game itself walks the nodes by their references; the table serves lookups by number.
class DialogueSystem : public engine::Component {
public:
    engine::Ref<::Haylow::UISystem> UISystem;
    std::vector<std::shared_ptr<DialogueNode>> DialogueNodes;

    // The node at `index`; outside 0 .. count-1 it raises std::out_of_range("异常索引!").
    std::shared_ptr<DialogueNode> GetDialogue(int index) const;

    static void RegisterKind();
};

}  // namespace Haylow
