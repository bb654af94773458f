/*
 * Finds the nodes a player can reach by searching over pairs of an item and the condition nodes
 * played so far. The constructor collects the keys that history conditions name, RankComponents
 * works out where each condition can still be asked, and Search follows pending pairs until none
 * is left or the state limit is passed. Step turns a pair into moves, Open looks up each move's
 * key, and Visit trims the history and queues the pair if it is new. The order in the constructor
 * matters: ranking needs the sorted conditions, and Visit needs the ranks.
 */
#include "game/storytools/StoryReach.h"

#include <algorithm>
#include <limits>

#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"

namespace {

bool HasTwoCharacters(const SceneStartNode& node) { return node.ShortCharacterArrays().empty(); }

// A node with no lines at all passes, as all_of is true of an empty list, so its choices are still
// followed.
bool EveryLineHasText(const SceneCharacterNode& node) {
    return std::all_of(node.CharacterNodes.begin(), node.CharacterNodes.end(),
                       [](const CharacterNode& line) { return line.CharacterDialog.has_value(); });
}

constexpr std::uint32_t kUnranked = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// The state limit is the larger of the two bounds: 1,000 nodes keep it at 1,000,000 pairs, 300,000
// nodes raise it to 1,200,000.
StoryReach::StoryReach(const StoryRoutes& routes, std::size_t choiceButtons)
    : m_routes(routes),
      m_choiceButtons(choiceButtons),
      m_maxStates(std::max(kMaxStates, kStatesPerNode * routes.document().size())) {
    const StoryDocument& document = routes.document();
    m_reached.assign(document.size(), false);
    m_seen.resize(document.size());

    // Only the nodes that some condition asks about tell one history from another.
    std::set<StoryKey> conditions;
    for (std::size_t item = 0; item < document.size(); ++item) {
        const auto* node = dynamic_cast<const SceneCharacterNode*>(document.node(item));
        // Find gives the first item with a key, so a later twin is never opened and its conditions
        // are never asked.
        if (!node || routes.EarlierTwin(item)) continue;
        for (const ButtonNode& choice : node->ButtonNodes)
            if (choice.ExistPreIndex) conditions.insert({choice.PreIndex, node->MainCharacterNumber});
    }
    // The set hands the keys over sorted, which the binary search in ConditionOf relies on; a
    // key's position here is its number in every Played set.
    m_conditions.assign(conditions.begin(), conditions.end());
    RankComponents();
    Search();
}

// Tarjan's strongly connected components, without recursion (a story may be a million nodes
// deep): a component is ranked when it is complete, so everything it leads to ranks lower.
void StoryReach::RankComponents() {
    const std::size_t items = m_routes.document().size();
    // The moves of item i lie in moves from firstMove[i] up to firstMove[i + 1]: items with 2, 0
    // and 1 moves give 0, 2, 2, 3.
    std::vector<std::size_t> firstMove(items + 1, 0);
    std::vector<std::uint32_t> moves;
    for (std::size_t item = 0; item < items; ++item) {
        for (const StoryRoute& route : m_routes.From(item))
            if (route.target) moves.push_back(static_cast<std::uint32_t>(*route.target));
        firstMove[item + 1] = moves.size();
    }

    m_rank.assign(items, kUnranked);
    std::vector<std::uint32_t> order(items, kUnranked), low(items, 0), stack;
    std::vector<bool> onStack(items, false);
    std::vector<std::pair<std::uint32_t, std::size_t>> path;  // item, next move to follow
    std::uint32_t visited = 0, ranked = 0;
    for (std::size_t root = 0; root < items; ++root) {
        if (order[root] != kUnranked) continue;
        const auto enter = [&](std::uint32_t item) {
            order[item] = low[item] = visited++;
            stack.push_back(item);
            onStack[item] = true;
            path.emplace_back(item, firstMove[item]);
        };
        enter(static_cast<std::uint32_t>(root));
        while (!path.empty()) {
            // enter may regrow path and leave these references dangling, so next is advanced
            // before the call and neither is used after it.
            auto& [item, next] = path.back();
            if (next < firstMove[item + 1]) {
                const std::uint32_t to = moves[next++];
                if (order[to] == kUnranked) enter(to);
                else if (onStack[to]) low[item] = std::min(low[item], order[to]);
                continue;
            }
            const std::uint32_t done = item;
            path.pop_back();
            if (!path.empty()) low[path.back().first] = std::min(low[path.back().first], low[done]);
            // Only the first-entered member of a component keeps low equal to order. With moves 0
            // to 1, 1 to 2 and 2 to 1, item 2 gets low 1 and waits; item 1 then pops both as rank
            // 0, and item 0 gets rank 1.
            if (low[done] != order[done]) continue;
            std::uint32_t member = 0;
            do {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                m_rank[member] = ranked;
            } while (member != done);
            ++ranked;
        }
    }

    // Later twins are counted too when their condition has a number. That can only lower the
    // bound, which keeps a condition longer but never drops it early.
    m_lowestAsker.assign(m_conditions.size(), kUnranked);
    for (std::size_t item = 0; item < items; ++item) {
        const auto* node = dynamic_cast<const SceneCharacterNode*>(m_routes.document().node(item));
        if (!node) continue;
        for (const ButtonNode& choice : node->ButtonNodes) {
            const int condition = choice.ExistPreIndex ? ConditionOf({choice.PreIndex, node->MainCharacterNumber}) : -1;
            if (condition >= 0) m_lowestAsker[condition] = std::min(m_lowestAsker[condition], m_rank[item]);
        }
    }
}

void StoryReach::Search() {
    const std::optional<std::size_t> opening = m_routes.Find(StoryRoutes::kOpening);
    if (!opening) return;
    Visit(*opening, With({}, StoryRoutes::kOpening));
    // Back to the start from the opening node itself clears the history but leaves the node on
    // screen, so the start button opens nothing and the choice is made with an empty history.
    Visit(*opening, {});
    while (!m_pending.empty() && m_complete) {
        // The pair is moved out before Step runs, because Step appends to m_pending.
        auto [item, played] = std::move(m_pending.back());
        m_pending.pop_back();
        Step(item, played);
    }
}

void StoryReach::Step(std::size_t item, const Played& played) {
    const SceneNode* node = m_routes.document().node(item);
    const StoryKey here = StoryKey::Of(*node);
    const int line = node->MainCharacterNumber;

    if (const auto* start = dynamic_cast<const SceneStartNode*>(node)) {
        if (!HasTwoCharacters(*start)) return;
        for (std::size_t k = 0; k < 2; ++k)
            Open(here, {start->SelectToIndexs[k], start->SelectToMainCharacterNumbers[k]}, played);
        return;
    }
    if (const auto* time = dynamic_cast<const SceneTimeNode*>(node)) {
        Open(here, {time->ToNextIndex, line}, played);
        return;
    }
    const auto* character = dynamic_cast<const SceneCharacterNode*>(node);
    if (!character || !EveryLineHasText(*character)) return;
    for (std::size_t k = 0; k < character->ButtonNodes.size() && k < m_choiceButtons; ++k) {
        const ButtonNode& choice = character->ButtonNodes[k];
        // If the second of three choices has a condition that holds, the first choice's targets
        // and this ToIndex3 are opened, and the third choice is not.
        if (choice.ExistPreIndex && Holds(played, {choice.PreIndex, line})) {
            Open(here, {choice.ToIndex3, line}, played);
            return;
        }
        Open(here, {choice.ToIndex1, line}, played);
        if (choice.ExistIndex2Random && choice.ToIndex2Random != -1) Open(here, {choice.ToIndex2Random, line}, played);
    }
}

void StoryReach::Visit(std::size_t item, Played played) {
    // With the lowest asker ranked 5, an item ranked 4 can no longer lead to it, so the condition
    // goes. This must precede the lookup in m_seen, or histories that play the same would count as
    // separate states.
    std::erase_if(played, [&](std::uint32_t condition) { return m_rank[item] < m_lowestAsker[condition]; });
    if (!m_seen[item].insert(played).second) return;
    // The pair that passes the limit is neither marked nor queued, and clearing m_complete ends
    // the loop in Search.
    if (++m_states > m_maxStates) {
        m_complete = false;
        return;
    }
    m_reached[item] = true;
    m_pending.emplace_back(item, std::move(played));
}

void StoryReach::Open(StoryKey from, StoryKey to, const Played& played) {
    if (to == from) return;
    const std::optional<std::size_t> target = m_routes.Find(to);
    if (!target) return;
    Visit(*target, With(played, to));
}

// Takes the set by value, so the caller's history stays intact for its other choices. Inserting in
// order and without duplicates makes equal histories compare equal in m_seen.
StoryReach::Played StoryReach::With(Played played, StoryKey key) const {
    const int condition = ConditionOf(key);
    if (condition < 0) return played;
    const auto at = std::lower_bound(played.begin(), played.end(), static_cast<std::uint32_t>(condition));
    if (at == played.end() || *at != static_cast<std::uint32_t>(condition))
        played.insert(at, static_cast<std::uint32_t>(condition));
    return played;
}

bool StoryReach::Holds(const Played& played, StoryKey key) const {
    const int condition = ConditionOf(key);
    return condition >= 0 && std::binary_search(played.begin(), played.end(), static_cast<std::uint32_t>(condition));
}

int StoryReach::ConditionOf(StoryKey key) const {
    const auto found = std::lower_bound(m_conditions.begin(), m_conditions.end(), key);
    if (found == m_conditions.end() || *found != key) return -1;
    return static_cast<int>(found - m_conditions.begin());
}
