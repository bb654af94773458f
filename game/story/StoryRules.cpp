/*
 * Decides how the story moves, working only on nodes and the history passed in. Offers flags a
 * choice whose history condition holds, and that flag is what Take expects back as byHistory to
 * pick the target. GoBack alone changes the history.
 */
#include "game/story/StoryRules.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/story/ButtonNode.h"
#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneNode.h"

bool StoryRules::Opens(const SceneNode* current, const SceneNode* next) {
    if (!next) return false;
    if (!current) return true;
    // The keys are compared as well, because two different objects can carry the same key.
    return current != next &&
           (current->Index != next->Index || current->MainCharacterNumber != next->MainCharacterNumber);
}

bool StoryRules::HistoryHas(const History& history, int index, int mainCharacterNumber) {
    for (const SceneNode* played : history)
        if (played->Index == index && played->MainCharacterNumber == mainCharacterNumber) return true;
    return false;
}

std::vector<StoryRules::Offer> StoryRules::Offers(const SceneCharacterNode& node, const History& history) {
    std::vector<Offer> offers;
    for (std::size_t k = 0; k < node.ButtonNodes.size(); ++k) {
        const ButtonNode& choice = node.ButtonNodes[k];
        // PreIndex is looked up in the offering node's own story line, so a node with that index
        // in another line does not count.
        const bool byHistory = choice.ExistPreIndex && HistoryHas(history, choice.PreIndex, node.MainCharacterNumber);
        offers.push_back({k, byHistory});
        if (byHistory) break;
    }
    return offers;
}

StoryRules::Target StoryRules::Take(const ButtonNode& choice, bool byHistory) {
    if (byHistory) return {choice.ToIndex3, ChoiceWay::History};
    // The draw stands last in the condition, so a choice without an alternative uses up no random
    // number.
    if (choice.ExistIndex2Random && choice.ToIndex2Random != -1 && engine::Random::Range(0, 99) > 50) {
        engine::Log::Info("概率大于50选择");
        return {choice.ToIndex2Random, ChoiceWay::Random};
    }
    engine::Log::Info("概率小于50选择");
    return {choice.ToIndex1, ChoiceWay::Normal};
}

const SceneNode* StoryRules::GoBack(History& history) {
    // With nodes A, B, C the last two go and A is returned, still in the history. With only two,
    // back() would be called on an empty list.
    if (history.size() <= 2) return nullptr;
    history.pop_back();
    history.pop_back();
    return history.back();
}
