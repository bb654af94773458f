#pragma once
#include <cstddef>
#include <list>
#include <vector>

class ButtonNode;
class SceneCharacterNode;
class SceneNode;

// How a choice was taken: to its normal target, to the alternative of its draw, or to its
// history target. Coverage counts each way a choice can go.
enum class ChoiceWay { Normal, Random, History };

// The story's rules of play, apart from any view: which node a move opens, which choices a
// character node offers, the draw of a choice, and the go-back an ending's reward buys. The
// story panel plays by them and so does the terminal player, so a story plays the same in both.
class StoryRules {
public:
    // The nodes opened since the story was last begun, oldest first, repeats included.
    using History = std::list<const SceneNode*>;

    // Whether opening `next` over `current` does anything: not for none, nor for the current
    // node itself or another node of its key.
    static bool Opens(const SceneNode* current, const SceneNode* next);

    static bool HistoryHas(const History& history, int index, int mainCharacterNumber);

    struct Offer {
        std::size_t choice;  // its place among the node's ButtonNodes, and so its button
        bool byHistory;      // its history condition holds: it leads to ToIndex3
    };
    // The choices a character node offers once its lines are typed, by the history as it is
    // then: in order, up to and including the first whose history condition holds (a node
    // keyed (PreIndex, the node's story line) has been played), which hides the rest.
    static std::vector<Offer> Offers(const SceneCharacterNode& node, const History& history);

    struct Target {
        int index;  // in the story line of the node that offers the choice
        ChoiceWay way;
    };
    // Where pressing an offered choice leads. Without its history condition that is the draw:
    // 0..99, where 51 and above pick ToIndex2Random when the draw is on (ExistIndex2Random and
    // ToIndex2Random not -1), so the alternative wins 49 times in 100; logged as the game does.
    static Target Take(const ButtonNode& choice, bool byHistory);

    // The go-back an ending's reward buys: with more than two nodes in the history, drops the
    // last two (the ending and the move that led to it) and gives the node now last, which is
    // to be opened again; otherwise none, and the history is left as it was.
    static const SceneNode* GoBack(History& history);
};
