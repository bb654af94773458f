/*
 * Turns the XML text of a dialogue document into a DialogueNode. Kind registers the ".dialogue"
 * loader with the resources store; that loader and FromText both go through Parse, which builds
 * the document and hands it to a NodeReader for one pass over the root and its choices. Mistakes
 * in structure stop the read through Fail, while a bad picture is only reported. Links to other
 * nodes are kept as paths, so reading one node loads none of the others.
 */
#include "game/haylow/DialogueNode.h"

#include <algorithm>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/XmlDocument.h"

namespace Haylow {

namespace {

// Registered when the program starts, so scene documents can name nodes before any code asks.
[[maybe_unused]] const engine::AssetKind& g_registered = DialogueNode::Kind();

// Has to be a compile-time constant: g_registered above calls Kind at program start, before an
// ordinary initializer on this line would have had its turn.
constexpr std::string_view kEnding = ".dialogue";

class NodeReader {
public:
    // The document is held by reference, so a reader may not outlive it; Parse keeps both within
    // one call. Text made in memory has no resource path, and its display name then serves as the
    // origin of its links.
    NodeReader(const engine::XmlDocument& xml, std::string resourcePath)
        : m_xml(xml), m_referredFrom(resourcePath.empty() ? xml.source().shownAs : std::move(resourcePath)) {}

    std::shared_ptr<DialogueNode> Read() const {
        auto node = std::make_shared<DialogueNode>();
        const pugi::xml_node root = m_xml.root();
        for (pugi::xml_attribute a : Attributes(root, {"Dialog", "Background", "NextDialogue"})) {
            const std::string_view name = a.name();
            if (name == "Dialog") node->Dialog = a.value();
            if (name == "Background") node->Background = Sprite(a, root);
            if (name == "NextDialogue") node->NextDialogue = Ref(a);
        }
        m_xml.RejectText(root);
        bool haveChoices = false;
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            if (std::string_view(child.name()) != "SelelctButtons")
                m_xml.Fail(child, "unknown element <" + std::string(child.name()) + "> in <DialogueNode>; expected <SelelctButtons>");
            // An empty list counts as given too, which is why a flag and not the size of
            // SelelctButtons detects the second element.
            if (haveChoices) m_xml.Fail(child, "<SelelctButtons> is given twice");
            haveChoices = true;
            node->SelelctButtons = Choices(child);
        }
        return node;
    }

private:
    // The element's attributes, each checked against the names it may have (the document is
    // well-formed, so none comes twice).
    std::vector<pugi::xml_attribute> Attributes(pugi::xml_node element, std::initializer_list<std::string_view> allowed) const {
        std::vector<pugi::xml_attribute> out;
        for (pugi::xml_attribute a : element.attributes()) {
            const std::string_view name = a.name();
            const int line = m_xml.LineOf(a, element);
            if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
                m_xml.Fail(line, "unknown attribute \"" + std::string(name) + "\" of <" + element.name() + ">");
            out.push_back(a);
        }
        return out;
    }

    // Keeps document order, so the first choice is the left one. An empty list is accepted and
    // means no choices; exactly one is refused.
    std::vector<DialogButton> Choices(pugi::xml_node list) const {
        for (pugi::xml_attribute a : list.attributes())
            m_xml.Fail(m_xml.LineOf(a, list), "unknown attribute \"" + std::string(a.name()) + "\" of <SelelctButtons>");
        m_xml.RejectText(list);
        std::vector<DialogButton> choices;
        for (pugi::xml_node n : list.children()) {
            if (n.type() != pugi::node_element) continue;
            if (std::string_view(n.name()) != "DialogButton")
                m_xml.Fail(n, "unknown element <" + std::string(n.name()) + "> in <SelelctButtons>; expected <DialogButton>");
            m_xml.RejectText(n);
            for (pugi::xml_node inner : n.children())
                if (inner.type() == pugi::node_element) m_xml.Fail(inner, "<DialogButton> holds no elements");
            DialogButton choice;
            for (pugi::xml_attribute a : Attributes(n, {"ButtonText", "NextDialogue"})) {
                if (std::string_view(a.name()) == "ButtonText") choice.ButtonText = a.value();
                else choice.NextDialogue = Ref(a);
            }
            choices.push_back(std::move(choice));
        }
        // The game shows a left and a right choice: a single one would leave the right button
        // without a caption or a meaning, so such a node is an authoring mistake.
        if (choices.size() == 1) m_xml.Fail(list, "a node with choices needs at least two: the left and the right one");
        return choices;
    }

    // A picture that is missing or cannot be read costs the node its picture only: the story
    // still reads and plays on, and the problem is reported where the document names it.
    std::shared_ptr<engine::Sprite> Sprite(pugi::xml_attribute a, pugi::xml_node owner) const {
        const std::string path = a.value();
        if (path.empty()) return nullptr;
        // Taken before loading, so that both a path without a sprite and a failed read can be
        // reported at the attribute's line.
        const int line = m_xml.LineOf(a, owner);
        try {
            auto sprite = engine::ResourcesStore::Instance().Load<engine::Sprite>(path);
            if (!sprite) m_xml.Report(line, "Background \"" + path + "\" names no sprite");
            return sprite;
        } catch (const engine::ResourceError& e) {
            m_xml.Report(line, "Background: " + std::string(e.what()));
            return nullptr;
        }
    }

    // Records only the path and loads nothing, so nodes may lead back to one another without
    // reading each other in an endless round.
    DialogueNodeRef Ref(pugi::xml_attribute a) const {
        const std::string path = a.value();
        if (path.empty()) return nullptr;
        return DialogueNodeRef::ToPath(path, m_referredFrom);
    }

    const engine::XmlDocument& m_xml;
    std::string m_referredFrom;
};

std::shared_ptr<DialogueNode> Parse(std::string_view xml, engine::XmlDocument::Source source, std::string resourcePath) {
    // The document lasts only for this call; the node keeps its own copies of the strings it
    // needs.
    const engine::XmlDocument document(xml, std::move(source), "DialogueNode");
    return NodeReader(document, std::move(resourcePath)).Read();
}

}  // namespace

const engine::AssetKind& DialogueNode::Kind() {
    // The static makes registration happen once, whether g_registered or another caller gets here
    // first.
    static const engine::AssetKind& kind = engine::ResourcesStore::Instance().RegisterKind(engine::AssetKind{
        std::string(kMenuName),
        {std::string(kEnding)},
        [](const std::filesystem::path& file, std::vector<unsigned char> bytes, const std::string& resourcePath) {
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // The text is only a view of bytes, which stay alive until Parse returns. The path
            // Haylow/Dialogues/01 appears in messages as Haylow/Dialogues/01.dialogue.
            return Parse(text, {file, resourcePath + std::string(kEnding)}, resourcePath);
        },
    });
    return kind;
}

std::shared_ptr<DialogueNode> DialogueNode::FromText(std::string_view xml, const std::string& shownAs,
                                                     const std::string& resourcePath) {
    // The empty first member is the file path, since this text has no file behind it.
    return Parse(xml, {{}, shownAs}, resourcePath);
}

}  // namespace Haylow
