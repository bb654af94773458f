#include "game/storytools/StoryReach.h"

#include <algorithm>

#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"

namespace {

bool HasTwoCharacters(const SceneStartNode& node) { return node.ShortCharacterArrays().empty(); }

bool EveryLineHasText(const SceneCharacterNode& node) {
    return std::all_of(node.CharacterNodes.begin(), node.CharacterNodes.end(),
                       [](const CharacterNode& line) { return line.CharacterDialog.has_value(); });
}

}  // namespace

StoryReach::StoryReach(const StoryRoutes& routes, std::size_t choiceButtons)
    : m_routes(routes), m_choiceButtons(choiceButtons) {
    const StoryDocument& document = routes.document();
    m_reached.assign(document.size(), false);
    m_seen.resize(document.size());

    // Only the nodes that some condition asks about tell one history from another.
    std::set<StoryKey> conditions;
    for (std::size_t item = 0; item < document.size(); ++item) {
        const auto* node = dynamic_cast<const SceneCharacterNode*>(document.node(item));
        if (!node || routes.EarlierTwin(item)) continue;
        for (const ButtonNode& choice : node->ButtonNodes)
            if (choice.ExistPreIndex) conditions.insert({choice.PreIndex, node->MainCharacterNumber});
    }
    m_conditions.assign(conditions.begin(), conditions.end());
    Search();
}

void StoryReach::Search() {
    const std::optional<std::size_t> opening = m_routes.Find(StoryRoutes::kOpening);
    if (!opening) return;
    const Played none((m_conditions.size() + 63) / 64, 0);
    Visit(*opening, With(none, StoryRoutes::kOpening));
    // Back to the start from the opening node itself clears the history but leaves the node on
    // screen, so the start button opens nothing and the choice is made with an empty history.
    Visit(*opening, none);
    while (!m_pending.empty() && m_complete) {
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
        if (choice.ExistPreIndex && Holds(played, {choice.PreIndex, line})) {
            Open(here, {choice.ToIndex3, line}, played);
            return;
        }
        Open(here, {choice.ToIndex1, line}, played);
        if (choice.ExistIndex2Random && choice.ToIndex2Random != -1) Open(here, {choice.ToIndex2Random, line}, played);
    }
}

void StoryReach::Visit(std::size_t item, const Played& played) {
    if (!m_seen[item].insert(played).second) return;
    if (++m_states > kMaxStates) {
        m_complete = false;
        return;
    }
    m_reached[item] = true;
    m_pending.emplace_back(item, played);
}

void StoryReach::Open(StoryKey from, StoryKey to, const Played& played) {
    if (to == from) return;
    const std::optional<std::size_t> target = m_routes.Find(to);
    if (!target) return;
    Visit(*target, With(played, to));
}

StoryReach::Played StoryReach::With(Played played, StoryKey key) const {
    const int bit = BitOf(key);
    if (bit >= 0) played[static_cast<std::size_t>(bit) / 64] |= 1ULL << (bit % 64);
    return played;
}

bool StoryReach::Holds(const Played& played, StoryKey key) const {
    const int bit = BitOf(key);
    return bit >= 0 && ((played[static_cast<std::size_t>(bit) / 64] >> (bit % 64)) & 1ULL);
}

int StoryReach::BitOf(StoryKey key) const {
    const auto found = std::lower_bound(m_conditions.begin(), m_conditions.end(), key);
    if (found == m_conditions.end() || *found != key) return -1;
    return static_cast<int>(found - m_conditions.begin());
}
