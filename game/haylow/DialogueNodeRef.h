#pragma once
#include <memory>
#include <string>

namespace Haylow {

class DialogueNode;

// How one dialogue node names another (a node's NextDialogue, a choice's NextDialogue): by its
// resource path, resolved through the resources store when it is followed, or directly, for a
// node made in memory. Following by path lets the authored chain loop back on itself, which
// loading every node it names up front could not.
class DialogueNodeRef {
public:
    DialogueNodeRef() = default;
    DialogueNodeRef(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): none reads as nullptr
    DialogueNodeRef(std::shared_ptr<DialogueNode> node);  // NOLINT(google-explicit-constructor)
    // `referredFrom` names the node that holds the reference, for the message when the path
    // names nothing.
    static DialogueNodeRef ToPath(std::string path, std::string referredFrom);

    // Whether it names a node at all; none marks the end of a chain.
    explicit operator bool() const { return m_node || !m_path.empty(); }
    // The node named, none when it names none. A path that names no node raises
    // std::runtime_error naming the path and the node that refers to it.
    std::shared_ptr<DialogueNode> get() const;
    // The resource path it names; empty for none and for a node made in memory.
    const std::string& path() const { return m_path; }

private:
    std::shared_ptr<DialogueNode> m_node;
    std::string m_path;
    std::string m_referredFrom;
};

}  // namespace Haylow
