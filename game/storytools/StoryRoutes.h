#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "game/storytools/StoryDocument.h"
#include "game/storytools/StoryKey.h"

// How a move from one node to another comes about.
enum class RouteKind {
    PaidCharacter,  // the start node's entry 0, behind a reward video
    FreeCharacter,  // the start node's entry 1
    Next,           // a narration card's next button
    Choice,         // a choice's normal target, ToIndex1
    RandomChoice,   // a choice's alternative, ToIndex2Random, when the draw is on
    HistoryChoice,  // a choice's target while its history condition holds, ToIndex3
};

struct StoryRoute {
    RouteKind kind = RouteKind::Next;
    // The start node's array entry, or the choice's position among the node's choices.
    std::size_t entry = 0;
    StoryKey to;
    // The item the game opens; none when no node has the key.
    std::optional<std::size_t> target;
};

// The nodes of a story found by key as the game finds them, and the moves each node's own data
// names. The opening node, a restart and the way back to the start all lead to (0, -1).
class StoryRoutes {
public:
    explicit StoryRoutes(const StoryDocument& document);

    static constexpr StoryKey kOpening{0, -1};

    const StoryDocument& document() const { return m_document; }
    // The first item in document order with the key: the only one the game ever finds.
    std::optional<std::size_t> Find(StoryKey key) const;
    // For a later item with a key taken already, the item that has it first.
    std::optional<std::size_t> EarlierTwin(std::size_t item) const;

    // Every move the item's data names, whatever the history: the start node's entries 0 and 1
    // where its arrays hold them, a card's next node, and per choice its normal target, the
    // alternative when the draw is on (ExistIndex2Random and ToIndex2Random not -1) and the
    // history target when it has a condition (ExistPreIndex). Every target is in the story line
    // of the node, but for the start node's, which name their line.
    std::vector<StoryRoute> From(std::size_t item) const;

private:
    const StoryDocument& m_document;
    struct KeyHash {
        std::size_t operator()(StoryKey key) const {
            return std::hash<long long>()((static_cast<long long>(key.index) << 32) ^ static_cast<unsigned>(key.line));
        }
    };
    std::unordered_map<StoryKey, std::size_t, KeyHash> m_first;
};
