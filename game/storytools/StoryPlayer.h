#pragma once
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "game/story/StoryRules.h"
#include "game/storytools/StoryKey.h"
#include "game/storytools/StoryRoutes.h"

class SceneCharacterNode;
class SceneEndNode;
class SceneStartNode;
class SceneTimeNode;

// Plays a story file in the terminal by the game's own rules (StoryRules: the history
// conditions, the draw, the go-back of an ending), reading numbered choices from the input or
// from a given list. Reward videos count as watched. Every decision takes one number: the
// character (unless `character` is given), each choice of a character node, and the menu of an
// ending (restart, step back, quit). At the end it prints the route taken, which `--choices`
// with the same seed plays again.
class StoryPlayer {
public:
    struct Options {
        std::uint32_t seed = 0;
        std::optional<int> character;            // 0 or 1: taken at every start node
        std::optional<std::vector<int>> choices;  // none: read from the input
    };

    // Exit statuses: an ending was reached with no choice left to take, or the player quit;
    // the story broke in play (a move to a key no node has, a node the panel cannot play);
    // the choices given, or the input, ran out before an ending or held a number that is no
    // choice there.
    static constexpr int kDone = 0;
    static constexpr int kBroken = 1;
    static constexpr int kCannotGoOn = 2;

    StoryPlayer(const StoryRoutes& routes, std::string file, Options options, std::istream& in, std::ostream& out,
                std::ostream& err);
    int Play();

private:
    struct Fault;
    struct Stop;

    // Opens the node keyed `key` by the game's rule; `move` names the move in errors.
    void Open(StoryKey key, const std::string& move);
    void PlayStart(const SceneStartNode& node);
    void PlayCard(const SceneTimeNode& node);
    void PlayDialogue(const SceneCharacterNode& node);
    // false: the player leaves the story
    bool PlayEnding(const std::string& caption, bool isEnding);
    // The number of the option taken, 1..options.size().
    std::size_t Ask(const std::vector<std::string>& options, bool endingMenu);
    std::optional<std::string> ReadAnswer();
    [[noreturn]] void Broken(const std::string& message) const;
    void PrintRoute() const;

    const StoryRoutes& m_routes;
    std::string m_file;
    Options m_options;
    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;

    std::optional<std::size_t> m_item;  // the item on screen
    StoryRules::History m_history;
    std::string m_speaker;              // the name plate, as the panel keeps it
    std::size_t m_nextChoice = 0;       // into m_options.choices
    std::string m_route;
    std::string m_move;                 // how the next move came about, for the route
    std::vector<std::size_t> m_taken;   // every number taken, for the replay line
};
