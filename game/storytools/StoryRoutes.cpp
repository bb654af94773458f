/*
 * Indexes a story's nodes by key and lists the moves that a node's data names. The constructor
 * fills the index once; Find reads it, and EarlierTwin and From build on Find. The document is
 * held by reference and must outlive this object.
 */
#include "game/storytools/StoryRoutes.h"

#include <algorithm>

#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"

StoryRoutes::StoryRoutes(const StoryDocument& document) : m_document(document) {
    m_first.reserve(document.size());
    // emplace leaves an existing entry alone, so the first item keeps a key taken twice; items
    // without a node are skipped.
    for (std::size_t item = 0; item < document.size(); ++item)
        if (const SceneNode* node = document.node(item)) m_first.emplace(StoryKey::Of(*node), item);
}

std::optional<std::size_t> StoryRoutes::Find(StoryKey key) const {
    const auto found = m_first.find(key);
    if (found == m_first.end()) return std::nullopt;
    return found->second;
}

std::optional<std::size_t> StoryRoutes::EarlierTwin(std::size_t item) const {
    const SceneNode* node = m_document.node(item);
    if (!node) return std::nullopt;
    const std::optional<std::size_t> first = Find(StoryKey::Of(*node));
    // Finding the item itself means it holds the key first and has no earlier twin.
    if (!first || *first == item) return std::nullopt;
    return first;
}

std::vector<StoryRoute> StoryRoutes::From(std::size_t item) const {
    std::vector<StoryRoute> routes;
    const SceneNode* node = m_document.node(item);
    if (!node) return routes;
    // Each move is looked up as it is added, so a key that no node has still yields a route, with
    // an empty target.
    const auto add = [&](RouteKind kind, std::size_t entry, StoryKey to) {
        routes.push_back({kind, entry, to, Find(to)});
    };
    const int line = node->MainCharacterNumber;

    if (const auto* start = dynamic_cast<const SceneStartNode*>(node)) {
        // The shorter array sets the limit: two indexes with one line number give one move, and
        // entries past the second are ignored.
        const std::size_t entries = std::min(start->SelectToIndexs.size(), start->SelectToMainCharacterNumbers.size());
        routes.reserve(2);
        for (std::size_t k = 0; k < std::min<std::size_t>(entries, 2); ++k)
            add(k == 0 ? RouteKind::PaidCharacter : RouteKind::FreeCharacter, k,
                {start->SelectToIndexs[k], start->SelectToMainCharacterNumbers[k]});
    } else if (const auto* time = dynamic_cast<const SceneTimeNode*>(node)) {
        add(RouteKind::Next, 0, {time->ToNextIndex, line});
    } else if (const auto* character = dynamic_cast<const SceneCharacterNode*>(node)) {
        // At most three moves a choice: made room for at once, the list is not regrown per move.
        routes.reserve(3 * character->ButtonNodes.size());
        for (std::size_t k = 0; k < character->ButtonNodes.size(); ++k) {
            const ButtonNode& choice = character->ButtonNodes[k];
            add(RouteKind::Choice, k, {choice.ToIndex1, line});
            if (choice.ExistIndex2Random && choice.ToIndex2Random != -1)
                add(RouteKind::RandomChoice, k, {choice.ToIndex2Random, line});
            if (choice.ExistPreIndex) add(RouteKind::HistoryChoice, k, {choice.ToIndex3, line});
        }
    }
    return routes;
}
