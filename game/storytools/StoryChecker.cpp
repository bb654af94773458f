/*
 * Finds what is wrong with a parsed story, doing the whole job in the constructor so that
 * problems() only hands out the result. Each item is first checked alone for its kind, its asset
 * paths and its targets, then the typing sound is looked up, and last the routes are followed from
 * the opening node to find what no play reaches. The checks share m_problems, which they append to
 * through Add or AddToFile, and m_routes, which resolves keys to items; a final sort puts the
 * messages in line order.
 */
#include "game/storytools/StoryChecker.h"

#include <algorithm>

#include "game/story/PATH.h"
#include "game/story/SceneTimeNode.h"
#include "game/storytools/StoryReach.h"

namespace {

// A text of the story as the message shows it: in quotes, with quotes and backslashes inside it
// escaped, so where it ends is never in doubt.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string Entries(std::size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

}  // namespace

StoryChecker::StoryChecker(const StoryDocument& document, const StoryAssets& assets, std::size_t choiceButtons)
    : m_document(document), m_assets(assets), m_choiceButtons(choiceButtons), m_routes(document) {
    if (document.size() == 0) {
        AddToFile(document.rootLine(), "the story holds no nodes, and the game refuses a story without nodes");
        return;
    }
    CheckItems();
    CheckTypingSound();
    CheckReach();
    // The checks append pass by pass, not by line. Stability keeps messages that share a line in
    // the order of the passes, so a node's own faults come before the message that it is never
    // reached.
    std::stable_sort(m_problems.begin(), m_problems.end(),
                     [](const StoryProblem& a, const StoryProblem& b) { return a.line < b.line; });
}

void StoryChecker::CheckItems() {
    for (std::size_t item = 0; item < m_document.size(); ++item) {
        const SceneNode* node = m_document.node(item);
        const int line = m_document.line(item);
        // Add and CheckTargets dereference the node, so an item without one is reported through
        // AddToFile, which needs no key, and goes no further.
        if (!node) {
            AddToFile(line, "this item is marked xsi:nil and holds no node");
            continue;
        }
        if (const std::optional<std::size_t> first = m_routes.EarlierTwin(item))
            Add(line, item,
                "the node at line " + std::to_string(m_document.line(*first)) +
                    " has the same key and is the one the game finds, so this one can never be reached");

        if (const auto* start = dynamic_cast<const SceneStartNode*>(node)) {
            CheckStart(item, *start);
        } else if (const auto* time = dynamic_cast<const SceneTimeNode*>(node)) {
            Clip(line, item, "BackgroundMusicPath", time->BackgroundMusicPath);
        } else if (const auto* character = dynamic_cast<const SceneCharacterNode*>(node)) {
            CheckCharacter(item, *character);
        } else if (const auto* end = dynamic_cast<const SceneEndNode*>(node)) {
            CheckEnd(item, *end);
        } else {
            Add(line, item, "the node names no kind (xsi:type), and the story panel cannot play a plain node");
        }
        CheckTargets(item);
    }
}

void StoryChecker::CheckStart(std::size_t item, const SceneStartNode& node) {
    const int line = m_document.line(item);
    for (const auto& [name, size] : node.ShortCharacterArrays())
        Add(line, item, std::string(name) + " has " + Entries(size) + ", and the character choice needs 2");

    Clip(line, item, "MusicPath", node.MusicPath);
    // Entries after the first two are never shown.
    for (std::size_t k = 0; k < std::min<std::size_t>(node.SelectCharacterImagePaths.size(), 2); ++k)
        Sprite(m_document.childLine(item, "SelectCharacterImagePaths", k), item,
               "SelectCharacterImagePaths entry " + std::to_string(k), node.SelectCharacterImagePaths[k]);
}

void StoryChecker::CheckCharacter(std::size_t item, const SceneCharacterNode& node) {
    Sprite(m_document.line(item), item, "BackgroundImagePath", node.BackgroundImagePath);
    for (std::size_t k = 0; k < node.CharacterNodes.size(); ++k) {
        const CharacterNode& line = node.CharacterNodes[k];
        const int at = m_document.childLine(item, "CharacterNodes", k);
        const std::string name = "dialogue line " + std::to_string(k + 1);
        if (!line.CharacterDialog)
            Add(at, item, name + " has no CharacterDialog, so the dialogue stops there and no choice is shown");
        Sprite(at, item, "CharacterBQPath of " + name, line.CharacterBQPath);
    }

    const std::size_t choices = node.ButtonNodes.size();
    // With 3 buttons and 5 choices the message stands on the line of ButtonNodes entry 3, the
    // first without a button, and calls it choice 4, since messages count from 1.
    if (choices > m_choiceButtons)
        Add(m_document.childLine(item, "ButtonNodes", m_choiceButtons), item,
            std::to_string(choices) + " choices, but the story panel has " + std::to_string(m_choiceButtons) +
                " choice buttons, so choice " + std::to_string(m_choiceButtons + 1) + " and later cannot be shown");
    for (std::size_t k = 0; k < choices; ++k)
        Clip(m_document.childLine(item, "ButtonNodes", k), item, ChoiceName(node, k) + ": BtnMusicPath",
             node.ButtonNodes[k].BtnMusicPath);
}

void StoryChecker::CheckEnd(std::size_t item, const SceneEndNode& node) {
    const int line = m_document.line(item);
    Sprite(line, item, "CharacterImagePath", node.CharacterImagePath);
    Sprite(line, item, "BackgroundImagePath", node.BackgroundImagePath);
    Clip(line, item, "MusicPath", node.MusicPath);
}

void StoryChecker::CheckTargets(std::size_t item) {
    const SceneNode& node = *m_document.node(item);
    for (const StoryRoute& route : m_routes.From(item)) {
        if (route.target) continue;
        const std::string inLine = " names no node in story line " + std::to_string(route.to.line);
        const std::string index = " " + std::to_string(route.to.index);
        switch (route.kind) {
            case RouteKind::PaidCharacter:
            case RouteKind::FreeCharacter:
                Add(m_document.childLine(item, "SelectToIndexs", route.entry), item,
                    "SelectToIndexs entry " + std::to_string(route.entry) + " leads to " + route.to.ToString() +
                        ", which no node has");
                break;
            case RouteKind::Next: Add(m_document.line(item), item, "ToNextIndex" + index + inLine); break;
            case RouteKind::Choice:
            case RouteKind::RandomChoice:
            case RouteKind::HistoryChoice: {
                // The reference cast throws std::bad_cast for another kind of node, so these three
                // route kinds must come from character nodes only, and route.entry must be an
                // index into ButtonNodes.
                const auto& character = dynamic_cast<const SceneCharacterNode&>(node);
                // Named as the file writes them: the alternative is the attribute ToIndex1Random.
                const char* attribute = route.kind == RouteKind::Choice         ? "ToIndex1"
                                        : route.kind == RouteKind::RandomChoice ? "ToIndex1Random"
                                                                                : "ToIndex3";
                Add(m_document.childLine(item, "ButtonNodes", route.entry), item,
                    ChoiceName(character, route.entry) + ": " + attribute + index + inLine);
                break;
            }
        }
    }
}

// The panel types every dialogue line to this sound, which the story itself never names.
void StoryChecker::CheckTypingSound() {
    for (std::size_t item = 0; item < m_document.size(); ++item) {
        const auto* node = dynamic_cast<const SceneCharacterNode*>(m_document.node(item));
        if (!node || node->CharacterNodes.empty()) continue;
        // One lookup serves the whole story, as the path is a constant: the first node with
        // dialogue lines carries the message, and the return ends the search even when the sound
        // is found. A story without dialogue lines never asks for it.
        const std::string fault = m_assets.ClipFault(PATH::PATH_MUSIC_CODE);
        if (!fault.empty())
            Add(m_document.line(item), item,
                "its dialogue lines are typed to the sound " + Quoted(PATH::PATH_MUSIC_CODE) + ", which " + fault);
        return;
    }
}

void StoryChecker::CheckReach() {
    if (!m_routes.Find(StoryRoutes::kOpening)) {
        AddToFile(m_document.rootLine(), "there is no opening node (0, -1), where the story begins");
        return;
    }
    const StoryReach reach(m_routes, m_choiceButtons);
    // A search that was cut short may have missed a play that reaches a node, so no node is called
    // unreached from it.
    if (!reach.complete()) {
        AddToFile(m_document.rootLine(), "the history conditions make more than " +
                                             std::to_string(reach.maxStates()) +
                                             " different plays; which nodes can be reached was not decided");
        return;
    }
    std::vector<std::size_t> unreached;
    for (std::size_t item = 0; item < m_document.size(); ++item) {
        // A key taken twice has its own message.
        if (m_document.node(item) && !reach.reached(item) && !m_routes.EarlierTwin(item)) unreached.push_back(item);
    }
    ReportUnreached(unreached);
}

// One fault up the story (a target mistyped, a condition never met) cuts off every node behind
// it. The nodes where an unreached part begins, which no other unreached node leads to, are
// reported each on its own line, with the unreached nodes it leads on to named on that line.
void StoryChecker::ReportUnreached(const std::vector<std::size_t>& unreached) {
    // Every item handed in must hold a node, because the messages read its key; CheckReach keeps
    // nil items out.
    const std::size_t size = m_document.size();
    std::vector<bool> isUnreached(size, false), ledTo(size, false);
    for (const std::size_t item : unreached) isUnreached[item] = true;
    // Marks the unreached nodes that another unreached node leads to. A node's route to itself
    // does not count, so a node whose one way in is its own loop still passes for a beginning.
    for (const std::size_t item : unreached)
        for (const StoryRoute& route : m_routes.From(item))
            if (route.target && *route.target != item && isUnreached[*route.target]) ledTo[*route.target] = true;

    std::vector<bool> taken(size, false);
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> parts;  // where each begins, what follows
    // Follows the routes from `first` through unreached nodes and stores what it finds as one
    // part. `taken` is shared by all calls, so a node behind two beginnings is named once: with A
    // and then B leading to C, A is reported with C behind it and B alone. It also ends the walk
    // on loops.
    auto gather = [&](std::size_t first) {
        std::vector<std::size_t> behind, pending{first};
        taken[first] = true;
        while (!pending.empty()) {
            const std::size_t item = pending.back();
            pending.pop_back();
            for (const StoryRoute& route : m_routes.From(item)) {
                if (!route.target || !isUnreached[*route.target] || taken[*route.target]) continue;
                taken[*route.target] = true;
                behind.push_back(*route.target);
                pending.push_back(*route.target);
            }
        }
        // The walk takes the newest pending node first, so its order is not that of the file; item
        // order is restored for the message.
        std::sort(behind.begin(), behind.end());
        parts.emplace_back(first, std::move(behind));
    };
    // With A leading to B, and D and E leading to each other, this pass gathers A with B. D and E
    // are both led to, so the next pass picks D, the first still untaken, with E behind it.
    for (const std::size_t item : unreached)
        if (!ledTo[item]) gather(item);
    // What is left lies on loops that nothing outside them leads into.
    for (const std::size_t item : unreached)
        if (!taken[item]) gather(item);
    // Parts from the loop pass were appended after the rest; this puts them all in item order.
    // Each `first` occurs once, so the lists behind are never compared.
    std::sort(parts.begin(), parts.end());

    // Keeps a message short however much is cut off: with 10 nodes behind, 8 are named and the
    // text ends in "and 2 more".
    constexpr std::size_t kNamed = 8;
    for (const auto& [first, behind] : parts) {
        std::string message = "no path from the opening node (0, -1) reaches this ";
        message += dynamic_cast<const SceneEndNode*>(m_document.node(first)) ? "ending" : "node";
        if (!behind.empty()) {
            message += ", nor the " + std::to_string(behind.size()) + (behind.size() == 1 ? " node" : " nodes") +
                       " behind it:";
            for (std::size_t k = 0; k < std::min(behind.size(), kNamed); ++k)
                message += (k ? ", " : " ") + StoryKey::Of(*m_document.node(behind[k])).ToString() + " at line " +
                           std::to_string(m_document.line(behind[k]));
            if (behind.size() > kNamed) message += " and " + std::to_string(behind.size() - kNamed) + " more";
        }
        Add(m_document.line(first), first, std::move(message));
    }
}

void StoryChecker::Sprite(int line, std::size_t item, const std::string& what,
                          const std::optional<std::string>& path) {
    // Unlike a clip, an image has to be there, so a missing path is a fault in itself and the
    // store is not asked.
    if (!path || path->empty()) {
        Add(line, item, what + " is " + (path ? "empty" : "absent") + ", so the image would be blank");
        return;
    }
    const std::string fault = m_assets.SpriteFault(*path);
    if (!fault.empty()) Add(line, item, what + " " + Quoted(*path) + " " + fault);
}

// An absent or empty clip path is silence, as the story means it to be.
void StoryChecker::Clip(int line, std::size_t item, const std::string& what, const std::optional<std::string>& path) {
    if (!path || path->empty()) return;
    const std::string fault = m_assets.ClipFault(*path);
    if (!fault.empty()) Add(line, item, what + " " + Quoted(*path) + " " + fault);
}

// Reads the key from the node, so the item must hold one. The line is passed separately because a
// fault in a child element is shown at the child's line under the key of its node.
void StoryChecker::Add(int line, std::size_t item, std::string message) {
    m_problems.push_back({line, StoryKey::Of(*m_document.node(item)).ToString(), std::move(message)});
}

// The empty node name marks a message that belongs to no key: one about the whole file, or about
// an item that holds no node.
void StoryChecker::AddToFile(int line, std::string message) { m_problems.push_back({line, "", std::move(message)}); }

// `k` counts from 0 and must be inside ButtonNodes; entry 0 with the text Go reads choice 1 "Go",
// and one without a text gets empty quotes.
std::string StoryChecker::ChoiceName(const SceneCharacterNode& node, std::size_t k) const {
    return "choice " + std::to_string(k + 1) + " " + Quoted(node.ButtonNodes[k].BtnText.value_or(""));
}
