#pragma once
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "game/storytools/StoryRoutes.h"

// Which nodes a player can reach from the opening node (0, -1), playing by the story panel's
// rules: the character choice opens entry 0 or 1; a card opens its next node; a character node
// offers its choices in order, where a choice whose history condition holds leads to ToIndex3
// and hides every later choice, and otherwise leads to ToIndex1 or, when the draw is on, to
// ToIndex2Random; a move to the key on screen does nothing. Whether a condition holds depends on
// the nodes played since the story began, so the search runs over (node, the condition nodes
// among those played). Restarting, going back to the start and the go-back on an ending lead
// only to such pairs met already.
//
// A node the panel refuses stops there: a plain node, a start node with fewer than two entries
// in an array, a character node with a line without text (its choices are never shown), and a
// character node's choices beyond the panel's buttons.
class StoryReach {
public:
    // More pairs than this would take too long to follow; the search then gives up.
    static constexpr std::size_t kMaxStates = 1'000'000;

    StoryReach(const StoryRoutes& routes, std::size_t choiceButtons);

    bool reached(std::size_t item) const { return m_reached[item]; }
    // False when the search gave up (see kMaxStates); `reached` is then a part of the answer.
    bool complete() const { return m_complete; }

private:
    using Played = std::vector<unsigned long long>;  // one bit per condition node

    void Search();
    void Step(std::size_t item, const Played& played);
    void Visit(std::size_t item, const Played& played);
    void Open(StoryKey from, StoryKey to, const Played& played);
    // The set with `key` added when it is a condition node.
    Played With(Played played, StoryKey key) const;
    bool Holds(const Played& played, StoryKey key) const;
    // The bit of a condition node; -1 for any other key.
    int BitOf(StoryKey key) const;

    const StoryRoutes& m_routes;
    std::size_t m_choiceButtons;
    std::vector<StoryKey> m_conditions;  // sorted: the keys that some history condition names
    std::vector<bool> m_reached;
    bool m_complete = true;
    std::vector<std::pair<std::size_t, Played>> m_pending;
    std::vector<std::set<Played>> m_seen;  // per item, the sets it was met with
    std::size_t m_states = 0;
};
