#pragma once
#include <cstddef>
#include <cstdint>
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
// A pair keeps only the condition nodes that some condition still to come may ask about: once
// no node testing a condition can follow, two histories that differ in it play the same. So a
// story whose conditions look back a few nodes costs a few states per node, however long it is.
//
// A node the panel refuses stops there: a plain node, a start node with fewer than two entries
// in an array, a character node with a line without text (its choices are never shown), and a
// character node's choices beyond the panel's buttons.
class StoryReach {
public:
    // More pairs than this (and than kStatesPerNode per node) would take too long to follow;
    // the search then gives up.
    static constexpr std::size_t kMaxStates = 1'000'000;
    static constexpr std::size_t kStatesPerNode = 4;

    StoryReach(const StoryRoutes& routes, std::size_t choiceButtons);

    bool reached(std::size_t item) const { return m_reached[item]; }
    // False when the search gave up (see maxStates); `reached` is then a part of the answer.
    bool complete() const { return m_complete; }
    std::size_t maxStates() const { return m_maxStates; }

private:
    using Played = std::vector<std::uint32_t>;  // sorted: the condition nodes played, by number

    void RankComponents();
    void Search();
    void Step(std::size_t item, const Played& played);
    void Visit(std::size_t item, Played played);
    void Open(StoryKey from, StoryKey to, const Played& played);
    // The set with `key` added when it is a condition node.
    Played With(Played played, StoryKey key) const;
    bool Holds(const Played& played, StoryKey key) const;
    // The number of a condition node; -1 for any other key.
    int ConditionOf(StoryKey key) const;

    const StoryRoutes& m_routes;
    std::size_t m_choiceButtons;
    std::size_t m_maxStates;
    std::vector<StoryKey> m_conditions;  // sorted: the keys that some history condition names
    // Per item, the rank of its strongly connected component among every move the data names:
    // a node reached from another never ranks above it.
    std::vector<std::uint32_t> m_rank;
    // Per condition, the lowest rank of a node that tests it: a node ranked below reaches none.
    std::vector<std::uint32_t> m_lowestAsker;
    std::vector<bool> m_reached;
    bool m_complete = true;
    std::vector<std::pair<std::size_t, Played>> m_pending;
    std::vector<std::set<Played>> m_seen;  // per item, the sets it was met with
    std::size_t m_states = 0;
};
