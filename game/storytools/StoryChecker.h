#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneStartNode.h"
#include "game/storytools/StoryAssets.h"
#include "game/storytools/StoryDocument.h"
#include "game/storytools/StoryProblem.h"
#include "game/storytools/StoryRoutes.h"

// Everything in a story file that would make the game fail or leave part of the story unplayed:
// a story without nodes or without the opening node (0, -1); items of no node or of no playable
// kind; keys taken twice; start nodes with fewer than two entries in an array; dialogue lines
// without text; more choices than the story panel has buttons; targets that name no node in
// their story line; sprite and clip paths that give nothing (an image needs a sprite, a clip path
// may be absent or empty for silence); and nodes, endings among them, that no play reaches.
// Choices and dialogue lines are counted from 1 in messages, as a player sees them; the start
// node's array entries from 0, as they are indexed.
class StoryChecker {
public:
    // `choiceButtons` is the number of choice buttons of the story panel.
    StoryChecker(const StoryDocument& document, const StoryAssets& assets, std::size_t choiceButtons);

    // In the order of their lines.
    const std::vector<StoryProblem>& problems() const { return m_problems; }

private:
    void CheckItems();
    void CheckStart(std::size_t item, const SceneStartNode& node);
    void CheckCharacter(std::size_t item, const SceneCharacterNode& node);
    void CheckEnd(std::size_t item, const SceneEndNode& node);
    void CheckTargets(std::size_t item);
    void CheckTypingSound();
    void CheckReach();
    void ReportUnreached(const std::vector<std::size_t>& unreached);

    void Sprite(int line, std::size_t item, const std::string& what, const std::optional<std::string>& path);
    void Clip(int line, std::size_t item, const std::string& what, const std::optional<std::string>& path);
    void Add(int line, std::size_t item, std::string message);
    void AddToFile(int line, std::string message);
    std::string ChoiceName(const SceneCharacterNode& node, std::size_t k) const;

    const StoryDocument& m_document;
    const StoryAssets& m_assets;
    std::size_t m_choiceButtons;
    StoryRoutes m_routes;
    std::vector<StoryProblem> m_problems;
};
