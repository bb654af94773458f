/*
 * Holds a link to a dialogue node, either as the node itself or as a path looked up in the
 * resources store when get is called.
 */
#include "game/haylow/DialogueNodeRef.h"

#include <stdexcept>

#include "engine/assets/ResourcesStore.h"
#include "game/haylow/DialogueNode.h"

namespace Haylow {

DialogueNodeRef::DialogueNodeRef(std::shared_ptr<DialogueNode> node) : m_node(std::move(node)) {}

DialogueNodeRef DialogueNodeRef::ToPath(std::string path, std::string referredFrom) {
    DialogueNodeRef ref;
    ref.m_path = std::move(path);
    ref.m_referredFrom = std::move(referredFrom);
    return ref;
}

std::shared_ptr<DialogueNode> DialogueNodeRef::get() const {
    // With neither node nor path this returns null. A node loaded below is not stored in the
    // reference, so each call asks the store again.
    if (m_node || m_path.empty()) return m_node;
    auto node = engine::ResourcesStore::Instance().Load<DialogueNode>(m_path);
    if (!node)
        throw std::runtime_error("dialogue node \"" + m_referredFrom + "\" leads to \"" + m_path +
                                 "\", which names no dialogue node");
    return node;
}

}  // namespace Haylow
