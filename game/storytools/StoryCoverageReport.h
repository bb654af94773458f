#pragma once
#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/storytools/StoryRoutes.h"

// What coverage facts (see StoryCoverage) say of one story: per story line and in total, the
// share of its nodes, its choices (each way a choice can be taken: its normal target, the
// alternative of its draw, its history target; the start node's two characters) and its
// endings that some run reached, and each one that none reached, with its line. Only facts
// tagged with this story's bytes count; a later node with a key taken twice is left out, as
// the game never finds it.
class StoryCoverageReport {
public:
    StoryCoverageReport(const StoryRoutes& routes, const std::string& tag, const std::set<std::string>& facts);

    void Write(std::ostream& out, const std::string& file) const;
    std::size_t unreachedEndings() const;

private:
    enum class Kind { Node, Choice, Ending };
    struct Item {
        Kind kind;
        int storyLine;
        int line;
        std::string node;
        std::string what;
        bool reached;
        bool ending;  // of an ending's node
    };
    struct Share {
        std::size_t reached = 0, all = 0;
    };

    void AddNode(std::size_t item);
    void Add(Kind kind, std::size_t item, int line, std::string what, const std::string& fact);
    void WriteShares(std::ostream& out, const std::string& label, int storyLine, bool all) const;

    const StoryRoutes& m_routes;
    const std::string& m_tag;
    const std::set<std::string>& m_facts;
    std::vector<Item> m_items;
    bool m_anyFact = false;
};
