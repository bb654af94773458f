/*
 * Writes a story document as DOT text in two steps. Write first walks the items once, collecting
 * node statements by story line, edge statements, and the keys that moves lead to without finding
 * a node; then it prints a cluster for each line and the edges after them. The edges wait because
 * naming a node inside a cluster would draw it into that cluster. LookOf and Label make up a box,
 * EdgeAttributes describes a move, and TakenFact ties a move to the coverage facts.
 */
#include "game/storytools/StoryGraph.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"
#include "game/story/StoryCoverage.h"
#include "game/storytools/StoryRoutes.h"

namespace {

// Shown of a node's text in its box, in characters.
constexpr std::size_t kSnippet = 14;

// A minus sign cannot stand in an unquoted DOT name, so a negative number is spelled with "m": (2,
// -1) becomes n2_m1. The number is widened before it is negated because the lowest int has no
// positive counterpart.
std::string Id(StoryKey key) {
    const auto number = [](int n) { return n < 0 ? "m" + std::to_string(-static_cast<long long>(n)) : std::to_string(n); };
    return "n" + number(key.index) + "_" + number(key.line);
}

// A DOT string's content: quotes and backslashes escaped, line ends made blanks.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

// The first characters of a text, cut at a character boundary.
std::string Snippet(const std::string& text) {
    std::size_t at = 0, count = 0;
    while (at < text.size() && count < kSnippet) {
        // Steps over one lead byte and the UTF-8 continuation bytes (10xxxxxx) behind it, so count
        // grows by characters, not bytes. A text of 14 characters comes back whole; one of 15 is
        // cut to 14 and gets the ellipsis.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++count;
    }
    return at < text.size() ? text.substr(0, at) + "…" : text;
}

// What LookOf settles for a box. The attributes are ready DOT, while the text is still raw: Label
// cuts and escapes it.
struct Look {
    std::string kind;
    std::string attributes;
    std::string text;
};

// The two characters the start node offers (entries past the second are never shown).
std::string CharacterNames(const SceneStartNode& start) {
    std::string names;
    for (std::size_t k = 0; k < std::min<std::size_t>(start.SelectCharacterNames.size(), 2); ++k)
        names += (k ? " / " : "") + start.SelectCharacterNames[k];
    return names;
}

Look LookOf(const SceneNode& node) {
    if (const auto* start = dynamic_cast<const SceneStartNode*>(&node))
        return {"start", "shape=house, style=filled, fillcolor=\"#f6d58e\"", CharacterNames(*start)};
    if (const auto* time = dynamic_cast<const SceneTimeNode*>(&node))
        return {"card", "shape=note, style=filled, fillcolor=\"#cfe3f7\"", time->DialogText.value_or("")};
    if (const auto* character = dynamic_cast<const SceneCharacterNode*>(&node)) {
        // Absent and empty dialogs are passed over. If no line has text, this stays empty and
        // Label leaves out the second row.
        std::string first;
        for (const CharacterNode& line : character->CharacterNodes)
            if (line.CharacterDialog && !line.CharacterDialog->empty()) {
                first = *line.CharacterDialog;
                break;
            }
        return {"dialogue", "shape=box, style=\"rounded,filled\", fillcolor=\"#d3efc9\"", first};
    }
    if (const auto* end = dynamic_cast<const SceneEndNode*>(&node))
        return {"ending", "shape=doubleoctagon, style=filled, fillcolor=\"#f7c6d0\"", end->EndDialog.value_or("")};
    return {"no kind", "shape=box, style=filled, fillcolor=\"#dddddd\"", ""};
}

std::string Label(StoryKey key, const Look& look) {
    std::string label = key.ToString() + " " + look.kind;
    // The text is cut before it is escaped, so the cut cannot part a backslash from the quote it
    // guards. The line break is joined on afterwards, because Escaped would double its backslash
    // and Graphviz would print it as text.
    if (!look.text.empty()) label += "\\n" + Escaped(Snippet(look.text));
    return label;
}

// The cast is unchecked: the node must be a character node and k an index into its ButtonNodes, so
// pass the entry of a choice route that came from this same node.
std::string ChoiceText(const SceneNode& node, std::size_t k) {
    return static_cast<const SceneCharacterNode&>(node).ButtonNodes[k].BtnText.value_or("");
}

std::string EdgeAttributes(const SceneNode& node, const StoryRoute& route, bool drawn) {
    switch (route.kind) {
        case RouteKind::PaidCharacter:
        case RouteKind::FreeCharacter: {
            const auto& start = static_cast<const SceneStartNode&>(node);
            // The names may run out before the route's entry does; the label then goes without a
            // name instead of reading past the end.
            std::string name = route.entry < start.SelectCharacterNames.size() ? start.SelectCharacterNames[route.entry] : "";
            if (route.kind == RouteKind::PaidCharacter) name += " (ad)";
            return "label=\"" + Escaped(name) + "\"";
        }
        case RouteKind::Next: return "label=\"next\"";
        case RouteKind::Choice: {
            const std::string text = Escaped(ChoiceText(node, route.entry));
            // `drawn` says that the same choice also has a random alternative, so the solid line
            // shows 51% against the 49% on the dotted one.
            return "label=\"" + text + (drawn ? " 51%" : "") + "\"";
        }
        case RouteKind::RandomChoice:
            return "label=\"" + Escaped(ChoiceText(node, route.entry)) + " 49%\", style=dotted";
        case RouteKind::HistoryChoice: {
            const auto& choice = static_cast<const SceneCharacterNode&>(node).ButtonNodes[route.entry];
            const StoryKey played{choice.PreIndex, node.MainCharacterNumber};
            return "label=\"" + Escaped(choice.BtnText.value_or("")) + " (after " + played.ToString() +
                   ")\", style=dashed";
        }
    }
    return "";
}

// The coverage fact that says a run took the move.
std::string TakenFact(const StoryGraph::Coverage& c, StoryKey from, const StoryRoute& route) {
    // Route entries count from 0 and the facts from 1, so entry 0 is looked up as choice 1.
    switch (route.kind) {
        case RouteKind::PaidCharacter:
        case RouteKind::FreeCharacter:
        case RouteKind::Choice: return StoryCoverage::ChoiceFact(c.tag, from.index, from.line, route.entry + 1, ChoiceWay::Normal);
        case RouteKind::RandomChoice: return StoryCoverage::ChoiceFact(c.tag, from.index, from.line, route.entry + 1, ChoiceWay::Random);
        case RouteKind::HistoryChoice:
            return StoryCoverage::ChoiceFact(c.tag, from.index, from.line, route.entry + 1, ChoiceWay::History);
        case RouteKind::Next: break;
    }
    // A card has one way on: it was taken when the node after it was reached from it, which
    // the facts tell only as both reached.
    return StoryCoverage::NodeFact(c.tag, route.to.index, route.to.line);
}

bool Reached(const StoryGraph::Coverage& c, const std::string& fact) { return c.facts.count(fact) > 0; }

// Appended behind a node's own attributes, where the later value of a repeated attribute wins: the
// grey fill replaces the kind's colour, while shape and style stay.
constexpr const char* kUnreachedNode = ", fillcolor=\"#eeeeee\", color=\"#aaaaaa\", fontcolor=\"#999999\"";
constexpr const char* kUnreachedMove = ", color=\"#bbbbbb\", fontcolor=\"#aaaaaa\"";
constexpr const char* kTakenMove = ", penwidth=2.5";

}  // namespace

void StoryGraph::Write(const StoryDocument& document, std::ostream& out, const Coverage* coverage) {
    const StoryRoutes routes(document);
    // The map is ordered, so clusters come out by ascending line, -1 before 0.
    std::map<int, std::vector<std::string>> boxes;  // per story line
    std::vector<std::string> edges;
    // A set, so that several moves to the same absent key share one box.
    std::set<StoryKey> missing;

    for (std::size_t item = 0; item < document.size(); ++item) {
        const SceneNode* node = document.node(item);
        if (!node) continue;
        const StoryKey key = StoryKey::Of(*node);
        const Look look = LookOf(*node);
        if (routes.EarlierTwin(item)) {
            // The later twin is named by its item number, since Id(key) would merge it with the
            // earlier node's box.
            boxes[key.line].push_back("dup" + std::to_string(item) + " [label=\"" + Label(key, look) +
                                      "\\n(key taken twice)\", shape=box, style=dashed, color=\"#888888\", "
                                      "fontcolor=\"#888888\"];");
            continue;
        }
        const bool reached = !coverage || Reached(*coverage, StoryCoverage::NodeFact(coverage->tag, key.index, key.line));
        boxes[key.line].push_back(Id(key) + " [label=\"" + Label(key, look) + "\", " + look.attributes +
                                  (reached ? "" : kUnreachedNode) + "];");

        const std::vector<StoryRoute> from = routes.From(item);
        for (const StoryRoute& route : from) {
            bool drawn = false;
            for (const StoryRoute& other : from)
                drawn = drawn || (other.kind == RouteKind::RandomChoice && other.entry == route.entry);
            if (!route.target) missing.insert(route.to);
            const std::string to = route.target ? Id(route.to) : "missing_" + Id(route.to);
            std::string seen;
            // The source must have been reached too. For a card's next move the fact tells just
            // that the target was reached, which may have happened from another node.
            if (coverage)
                seen = reached && Reached(*coverage, TakenFact(*coverage, key, route)) ? kTakenMove : kUnreachedMove;
            edges.push_back(Id(key) + " -> " + to + " [" + EdgeAttributes(*node, route, drawn) + seen + "];");
        }
    }
    // An absent key may lie on a line that has no nodes; the map then starts a cluster for it
    // here, which is why this runs before the printing.
    for (StoryKey key : missing)
        boxes[key.line].push_back("missing_" + Id(key) + " [label=\"" + key.ToString() +
                                  "\\nno such node\", shape=box, style=dashed, color=red, fontcolor=red];");

    out << "digraph story {\n"
           "  rankdir=LR;\n"
           "  node [fontname=\"sans-serif\"];\n"
           "  edge [fontname=\"sans-serif\", fontsize=10];\n";
    if (coverage)
        out << "  label=\"coloured and bold: reached by the runs; grey: reached by none\";\n"
               "  labelloc=t;\n";
    for (const auto& [line, statements] : boxes) {
        // Negative lines are spelled as in Id. The "cluster" at the start of the name is what
        // makes Graphviz frame the subgraph.
        const std::string name = line < 0 ? "m" + std::to_string(-static_cast<long long>(line)) : std::to_string(line);
        out << "  subgraph cluster_line_" << name << " {\n"
            << "    label=\"" << (line == -1 ? std::string("shared nodes (-1)") : "story line " + std::to_string(line))
            << "\";\n";
        for (const std::string& s : statements) out << "    " << s << "\n";
        out << "  }\n";
    }
    for (const std::string& e : edges) out << "  " << e << "\n";
    out << "}\n";
}
