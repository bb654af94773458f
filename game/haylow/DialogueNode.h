#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKind.h"
#include "game/haylow/DialogButton.h"
#include "game/haylow/DialogueNodeRef.h"

namespace engine {
class Sprite;
}

namespace Haylow {

// One authored node of the fairy tale: the text typed out, the picture behind it, and either
// the node that follows or a pair of choices. Nodes are assets of the resources store, one
// "<path>.dialogue" document each (asset kind "DialogueNode"):
//
//   <DialogueNode Dialog="森林入口……" Background="Haylow/Pictures/02-森林入口">
//     <SelelctButtons>
//       <DialogButton ButtonText="抱起小刺猬" NextDialogue="Haylow/Dialogues/03"/>
//       <DialogButton ButtonText="赶路要紧"/>
//     </SelelctButtons>
//   </DialogueNode>
//
// Every attribute is optional: no Dialog is an empty text, no Background shows no picture, no
// NextDialogue (and no choices) ends the chain. Choices come as none or at least two (left,
// right; more are never shown). A faulty document raises engine::DocumentError naming the
// file and the line. A Background that names no sprite, or one that cannot be read, leaves the
// node without a picture and is reported (engine::XmlDocument::Report); a NextDialogue is
// followed only when the game gets there (DialogueNodeRef).
class DialogueNode : public engine::Asset {
public:
    // The kind's name, as authoring tools list it.
    static constexpr std::string_view kMenuName = "DialogueNode";

    std::string Dialog;
    std::shared_ptr<engine::Sprite> Background;
    DialogueNodeRef NextDialogue;
    std::vector<DialogButton> SelelctButtons;

    DialogueNode() = default;

    static const engine::AssetKind& Kind();
    // A node from document text. `resourcePath` is where it lies in the store (empty for text
    // made in memory): messages about the nodes it leads to name it. `shownAs` names the
    // document in messages ("Haylow/Dialogues/01.dialogue").
    static std::shared_ptr<DialogueNode> FromText(std::string_view xml, const std::string& shownAs,
                                                  const std::string& resourcePath = "");
};

}  // namespace Haylow
