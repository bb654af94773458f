#pragma once
#include <ostream>
#include <set>
#include <string>

#include "game/storytools/StoryDocument.h"

// The story as a Graphviz graph, one cluster per story line. Nodes by kind: the start node a
// gold house, narration cards blue notes, character nodes green rounded boxes, endings pink
// double octagons, nodes of no kind grey, a key taken twice the later node grey and dashed with
// no moves (it never plays), a target no node has a red dashed box. Moves are labelled by the
// character's name or the choice's text: a solid line for a move that always happens when
// chosen, a dashed one for a move under a history condition, dotted for the alternative of a
// draw (with the normal target's line marked by the share it keeps).
//
// With coverage facts (see StoryCoverage), what the runs reached keeps its colours and the
// moves they took are drawn bold; nodes and moves that no run reached are grey.
class StoryGraph {
public:
    struct Coverage {
        std::string tag;  // the story's, StoryCoverage::Tag
        std::set<std::string> facts;
    };
    static void Write(const StoryDocument& document, std::ostream& out, const Coverage* coverage = nullptr);
};
