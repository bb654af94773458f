/*
 * Turns a set of recorded facts into a report on how much of a story the runs reached. The
 * constructor lists each thing that can be reached as an item and looks its fact up once; Write
 * and unreachedEndings then count those items without going back to the facts. Write gives the
 * shares for each story line, then the total, then the items still unreached.
 */
#include "game/storytools/StoryCoverageReport.h"

#include <map>

#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneStartNode.h"
#include "game/story/StoryCoverage.h"
#include "game/storytools/StoryProblem.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Percent(std::size_t reached, std::size_t all) {
    // With nothing to count there is no share, and the dash also avoids dividing by zero; 199 of
    // 200 gives 99%.
    if (all == 0) return "-";
    // Rounded down: a share that is not whole never reads as 100%.
    return std::to_string(reached * 100 / all) + "%";
}

}  // namespace

StoryCoverageReport::StoryCoverageReport(const StoryRoutes& routes, const std::string& tag,
                                         const std::set<std::string>& facts)
    : m_routes(routes), m_tag(tag), m_facts(facts) {
    // The space ends the tag, so facts of a longer tag that begins with the same characters do not
    // count.
    for (const std::string& fact : facts)
        if (fact.starts_with(tag + " ")) m_anyFact = true;
    for (std::size_t item = 0; item < routes.document().size(); ++item) AddNode(item);
}

void StoryCoverageReport::AddNode(std::size_t item) {
    const StoryDocument& doc = m_routes.document();
    const SceneNode* node = doc.node(item);
    // Find gives the first node with a key, so a later twin gets another item number back and adds
    // nothing; its facts would be those of the first, counted twice.
    if (!node || m_routes.Find(StoryKey::Of(*node)) != item) return;
    const int index = node->Index, storyLine = node->MainCharacterNumber;
    const std::string nodeFact = StoryCoverage::NodeFact(m_tag, index, storyLine);
    Add(Kind::Node, item, doc.line(item), "not reached", nodeFact);
    // An ending adds two items on the same fact, one to the nodes and one to the endings, so both
    // are reached or neither is.
    if (dynamic_cast<const SceneEndNode*>(node)) Add(Kind::Ending, item, doc.line(item), "ending not reached", nodeFact);

    const auto choice = [&](std::size_t k, ChoiceWay way, int line, const std::string& what) {
        Add(Kind::Choice, item, line, what + ": never taken", StoryCoverage::ChoiceFact(m_tag, index, storyLine, k, way));
    };
    if (const auto* start = dynamic_cast<const SceneStartNode*>(node)) {
        for (std::size_t k = 1; k <= 2 && k <= start->SelectCharacterNames.size(); ++k)
            choice(k, ChoiceWay::Normal, doc.childLine(item, "SelectCharacterNames", k - 1),
                   "character " + std::to_string(k) + " " + Quoted(start->SelectCharacterNames[k - 1]));
    }
    if (const auto* dialogue = dynamic_cast<const SceneCharacterNode*>(node)) {
        for (std::size_t k = 1; k <= dialogue->ButtonNodes.size(); ++k) {
            const ButtonNode& b = dialogue->ButtonNodes[k - 1];
            const int line = doc.childLine(item, "ButtonNodes", k - 1);
            const std::string name = "choice " + std::to_string(k) + " " + Quoted(b.BtnText.value_or(""));
            choice(k, ChoiceWay::Normal, line, name);
            // A choice with a draw and a history condition adds three items, each looked up by its
            // own way; an alternative of -1 adds none.
            if (b.ExistIndex2Random && b.ToIndex2Random != -1)
                choice(k, ChoiceWay::Random, line, name + " to the alternative of its draw");
            if (b.ExistPreIndex) choice(k, ChoiceWay::History, line, name + " under its history condition");
        }
    }
}

void StoryCoverageReport::Add(Kind kind, std::size_t item, int line, std::string what, const std::string& fact) {
    const SceneNode& node = *m_routes.document().node(item);
    m_items.push_back({kind, node.MainCharacterNumber, line, StoryKey::Of(node).ToString(), std::move(what),
                       m_facts.count(fact) > 0, dynamic_cast<const SceneEndNode*>(&node) != nullptr});
}

std::size_t StoryCoverageReport::unreachedEndings() const {
    std::size_t n = 0;
    for (const Item& i : m_items)
        if (i.kind == Kind::Ending && !i.reached) ++n;
    return n;
}

void StoryCoverageReport::WriteShares(std::ostream& out, const std::string& label, int storyLine, bool all) const {
    std::map<Kind, Share> shares;
    for (const Item& i : m_items) {
        if (!all && i.storyLine != storyLine) continue;
        Share& s = shares[i.kind];
        ++s.all;
        if (i.reached) ++s.reached;
    }
    const auto part = [&](Kind kind, const char* name) {
        // A kind without items is created here with zero counts, so a story line without endings
        // still prints endings 0/0 (-).
        const Share& s = shares[kind];
        return std::string(name) + " " + std::to_string(s.reached) + "/" + std::to_string(s.all) + " (" +
               Percent(s.reached, s.all) + ")";
    };
    out << label << ": " << part(Kind::Node, "nodes") << ", " << part(Kind::Choice, "choices") << ", "
        << part(Kind::Ending, "endings") << "\n";
}

void StoryCoverageReport::Write(std::ostream& out, const std::string& file) const {
    if (!m_anyFact) out << file << ": no run reached anything of this story as it is now\n";
    // The set makes each story line appear once, in ascending order.
    std::set<int> storyLines;
    for (const Item& i : m_items) storyLines.insert(i.storyLine);
    for (int storyLine : storyLines) WriteShares(out, "story line " + std::to_string(storyLine), storyLine, false);
    WriteShares(out, "total", 0, true);
    bool header = false;
    for (const Item& i : m_items) {
        // An ending's own line says it already.
        if (i.reached || (i.kind == Kind::Node && i.ending)) continue;
        // Printed with the first item that passes the filter, so a story reached in full gets no
        // empty heading.
        if (!header) out << "not reached:\n";
        header = true;
        out << StoryProblem{i.line, i.node, i.what}.Format(file) << "\n";
    }
}
