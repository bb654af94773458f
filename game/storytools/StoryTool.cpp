/*
 * Runs the story commands: it parses the arguments, reads the story file and hands it to the
 * checker, the graph writer, the player or the coverage report. RunStoryTool checks the command
 * name first, then Parse fills one Options value, and the function for the command turns the
 * result into an exit status. Results go to the output stream and messages about a run that cannot
 * go on to the error stream. Each command reads the story before it builds anything on it, and
 * keeps the document alive for as long as routes or reports refer to it.
 */
#include "game/storytools/StoryTool.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/assets/ResourcePath.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/player/AssetsLocation.h"
#include "game/storytools/StoreAssets.h"
#include "engine/player/CoverageFile.h"
#include "game/story/StoryCoverage.h"
#include "game/storytools/StoryChecker.h"
#include "game/storytools/StoryCoverageReport.h"
#include "game/storytools/StoryDocument.h"
#include "game/storytools/GraphRenderer.h"
#include "game/storytools/StoryGraph.h"
#include "game/storytools/StoryPanelTemplate.h"
#include "game/storytools/StoryPlayer.h"
#include "game/storytools/StoryRoutes.h"

namespace {

namespace fs = std::filesystem;

// The exit statuses of the commands. Play returns StoryPlayer's own status unchanged, so these
// must keep the same numbers as kDone, kBroken and kCannotGoOn there.
constexpr int kClean = 0;
constexpr int kProblems = 1;
constexpr int kCannotRun = 2;

// Goes to the output when asked for, and to the error stream after a command line that cannot be
// used.
constexpr const char* kUsage =
    "usage: vesk story check [--assets DIR] FILE\n"
    "       vesk story graph [--format dot|svg|png] [--coverage COVERAGE]... [-o OUT] FILE\n"
    "       vesk story play [--seed N] [--character 0|1] [--choices 1,3,2,...] FILE\n"
    "       vesk story coverage [--require-endings] FILE COVERAGE...\n"
    "       vesk story COMMAND --help\n";

// This and the three texts below state the options and exit statuses by hand; a change in Parse or
// in a command's return values has to be carried over here.
constexpr const char* kCheckHelp =
    "usage: vesk story check [--assets DIR] FILE\n"
    "\n"
    "Reads the story file FILE as the game reads it and reports every problem on a line of its\n"
    "own, as FILE:LINE: node (Index, MainCharacterNumber): what is wrong. The problems:\n"
    "  - the file does not read as a story file, or holds no nodes;\n"
    "  - a key (Index, MainCharacterNumber) taken twice: the later node can never be reached;\n"
    "  - a node of no kind, an item without a node;\n"
    "  - a target that names no node in its story line (ToNextIndex, ToIndex1, ToIndex1Random\n"
    "    when the draw is on, ToIndex3 when the choice has a history condition, the start\n"
    "    node's SelectToIndexs with SelectToMainCharacterNumbers);\n"
    "  - no opening node (0, -1), and nodes and endings that no play reaches from it, following\n"
    "    the choices, their history conditions and their draws as the story panel does;\n"
    "  - a start node with fewer than two entries in one of its arrays;\n"
    "  - a dialogue line without text, and more choices than the story panel has buttons;\n"
    "  - sprite and clip paths that give nothing from the resources store (an image needs a\n"
    "    sprite; a clip path may be absent or empty for silence).\n"
    "Choices and dialogue lines are counted from 1, the start node's array entries from 0.\n"
    "\n"
    "  --assets DIR   the assets folder whose Resources hold the sprites, the clips and the\n"
    "                 story panel template (default: $VESK_ASSETS, else the program's own)\n"
    "  --help         this text\n"
    "\n"
    "Exit status: 0 when there is no problem, 1 when there are problems, 2 when FILE cannot be\n"
    "read or parsed, or the command line or the assets folder cannot be used.\n";

constexpr const char* kGraphHelp =
    "usage: vesk story graph [--format dot|svg|png] [--coverage COVERAGE]... [-o OUT] FILE\n"
    "\n"
    "Writes the story file FILE as a Graphviz graph, one cluster per story line: as dot text,\n"
    "or drawn as SVG or PNG through Graphviz's library (where this vesk was built with it).\n"
    "Nodes by kind: the start node a gold house, narration cards blue notes, character nodes\n"
    "green boxes, endings pink octagons; a later node with a key taken twice grey and dashed,\n"
    "a target that no node has a red dashed box. Moves are labelled with the character's name\n"
    "or the choice's text: solid when the choice always leads there, dashed under a history\n"
    "condition, dotted for the alternative of a draw (49%; the normal target keeps 51%).\n"
    "\n"
    "With coverage files (vesk --script ... --coverage FILE), what the runs reached keeps its\n"
    "colours and the moves they took are bold; the rest is grey.\n"
    "\n"
    "  --format F       dot (default), svg or png\n"
    "  --coverage FILE  colour by the coverage in FILE (repeatable; the files are merged)\n"
    "  -o OUT           write the graph to the file OUT instead of standard output\n"
    "  --help           this text\n"
    "\n"
    "Exit status: 0 when the graph is written, 2 when FILE or a coverage file cannot be read,\n"
    "the graph cannot be drawn, OUT cannot be written, or the command line cannot be used.\n";

constexpr const char* kPlayHelp =
    "usage: vesk story play [--seed N] [--character 0|1] [--choices 1,3,2,...] FILE\n"
    "\n"
    "Plays the story file FILE in the terminal by the game's rules: each node's lines with the\n"
    "speaker's name, numbered choices to type (q quits), the history conditions and the draw\n"
    "of the story panel, and an ending's caption with the offer to restart or step back.\n"
    "Reward videos count as watched. At the end it prints the route, where =N=> is the choice\n"
    "taken, a * marks the alternative of a draw, and the line to play it again.\n"
    "\n"
    "  --seed N          the seed of the draws (default 0)\n"
    "  --character 0|1   the character taken at every start node, with no number asked\n"
    "  --choices LIST    the numbers to take, one per decision, instead of reading them\n"
    "  --help            this text\n"
    "\n"
    "Exit status: 0 when an ending was reached with no choice left or the player quit, 1 when\n"
    "the story broke in play (a move to a key that no node has, a node the story panel cannot\n"
    "play), 2 when FILE cannot be read or parsed, the command line cannot be used, or the\n"
    "choices or the input ran out before an ending or named no choice.\n";

constexpr const char* kCoverageHelp =
    "usage: vesk story coverage [--require-endings] FILE COVERAGE...\n"
    "\n"
    "Reports what the runs that wrote the coverage files (vesk --script ... --coverage FILE)\n"
    "reached of the story file FILE: per story line and in total the share of its nodes, its\n"
    "choices (each way a choice can go: its normal target, the alternative of its draw, its\n"
    "target under a history condition; the start node's two characters) and its endings, then\n"
    "each one that no run reached, as FILE:LINE: node (Index, MainCharacterNumber): what.\n"
    "Only runs of the story as it is now count: an edit makes older runs count for nothing.\n"
    "\n"
    "  --require-endings   exit 1 when an ending was not reached\n"
    "  --help              this text\n"
    "\n"
    "Exit status: 0 when reported, 1 when --require-endings finds an ending not reached, 2 when\n"
    "FILE or a coverage file cannot be read, or the command line cannot be used.\n";

// A type of its own, so that RunStoryTool can answer a wrong command line with the usage text
// without catching other runtime errors.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One set of options serves all the commands. Parse accepts an option only for the command it
// belongs to, so the fields of the other commands keep their defaults.
struct Options {
    bool help = false;
    std::string file;
    std::optional<std::string> assets;
    std::optional<std::string> output;
    StoryPlayer::Options play;
    std::vector<std::string> coverage;
    bool requireEndings = false;
    std::string format = "dot";
};

// Reads a number of zero or more that fills the whole word. "12x" stops before the end, an empty
// word and a number too large for int give an error code, and "-1" parses but is refused by the
// last test.
int WholeNumber(const std::string& option, const std::string& word) {
    int n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size() || n < 0)
        throw UsageError(option + " wants a whole number, not \"" + word + "\"");
    return n;
}

// Splits at commas and refuses empty pieces through WholeNumber: "1,3,2" gives three numbers,
// while "1,,2", "1," and an empty word throw.
std::vector<int> NumberList(const std::string& word) {
    std::vector<int> numbers;
    std::size_t start = 0;
    // Equality is let through so that the piece after a trailing comma is still read, and refused.
    // After the last piece, comma is word.size() and start becomes one more, which ends the loop.
    while (start <= word.size()) {
        const std::size_t comma = std::min(word.find(',', start), word.size());
        numbers.push_back(WholeNumber("--choices", word.substr(start, comma - start)));
        start = comma + 1;
    }
    return numbers;
}

// Needs args[0] to be one of the four known commands, which RunStoryTool has checked. Options and
// file names may come in any order; whatever does not fit throws UsageError.
Options Parse(const std::vector<std::string>& args) {
    const std::string& command = args[0];
    const bool check = command == "check", graph = command == "graph", play = command == "play",
               coverage = command == "coverage";
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option or a file. The word is taken as it stands, even when it begins with a dash.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " wants a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (check && a == "--assets") {
            o.assets = value();
        } else if (graph && (a == "-o" || a == "--output")) {
            o.output = value();
        } else if (graph && a == "--format") {
            o.format = value();
            if (o.format != "dot" && o.format != "svg" && o.format != "png")
                throw UsageError("--format wants dot, svg or png, not " + o.format);
        } else if (graph && a == "--coverage") {
            o.coverage.push_back(value());
        } else if (play && a == "--seed") {
            // The number passes through int, so negative seeds and those above int's maximum are
            // refused before the cast.
            o.play.seed = static_cast<std::uint32_t>(WholeNumber(a, value()));
        } else if (play && a == "--character") {
            const int c = WholeNumber(a, value());
            if (c > 1) throw UsageError("--character wants 0 or 1, not " + std::to_string(c));
            o.play.character = c;
        } else if (play && a == "--choices") {
            o.play.choices = NumberList(value());
        } else if (coverage && a == "--require-endings") {
            o.requireEndings = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // An option of another command ends up here too, such as --seed after check. A lone
            // "-" is too short for this test and counts as a file name.
            throw UsageError("unknown option " + a);
        } else if (coverage && !o.file.empty()) {
            // The first plain word falls through to the last branch and becomes the story file;
            // for the coverage command, each later one is a coverage file.
            o.coverage.push_back(a);
        } else if (!o.file.empty()) {
            throw UsageError("one story file at a time, and " + a + " would be a second");
        } else {
            o.file = a;
        }
    }
    // Help needs no file, so these checks are skipped for it; a wrong option beside --help still
    // throws inside the loop.
    if (!o.help && o.file.empty()) throw UsageError("no story file named");
    if (!o.help && coverage && o.coverage.empty()) throw UsageError("no coverage file named");
    return o;
}

// The option wins over the environment variable, and the variable over the default folder. A
// variable that is set but empty counts as not set.
fs::path AssetsFolder(const Options& o) {
    if (o.assets) return engine::ResourcePath::ToFileSystem(*o.assets);
    if (const char* env = std::getenv("VESK_ASSETS"); env && *env) return engine::ResourcePath::ToFileSystem(env);
    return engine::DefaultAssetsFolder("vesk");
}

// The resources store on one folder while a check runs, and empty again after it, so that
// nothing the check loaded outlives it.
class StoreOnFolder {
public:
    // The store is one shared instance, so it is reset before it gets this folder as its root.
    explicit StoreOnFolder(const fs::path& resources) {
        engine::ResourcesStore::Instance().Reset();
        engine::ResourcesStore::Instance().SetRoot(resources);
    }
    ~StoreOnFolder() { engine::ResourcesStore::Instance().Reset(); }
    // A copy's destructor would reset the store while the first object's check was still using it.
    StoreOnFolder(const StoreOnFolder&) = delete;
    StoreOnFolder& operator=(const StoreOnFolder&) = delete;
};

// Turns a read error into one line in the same form as the checker's problems, with the line and
// node where reading failed. The callers answer an empty result with kCannotRun; exceptions of
// other types pass through.
std::optional<StoryDocument> ReadStory(const std::string& file, std::ostream& err) {
    try {
        return StoryDocument::FromFile(engine::ResourcePath::ToFileSystem(file));
    } catch (const StoryReadError& e) {
        err << StoryProblem{e.line(), e.node(), e.what()}.Format(file) << "\n";
        return std::nullopt;
    }
}

int Check(const Options& o, std::ostream& out, std::ostream& err) {
    const fs::path assets = AssetsFolder(o);
    // With an error code, is_directory does not throw: a folder that is missing or cannot be
    // looked at gives false and ends in the message below.
    std::error_code ec;
    if (!fs::is_directory(assets / "Resources", ec)) {
        err << "vesk story check: the assets folder " << engine::ResourcePath::FromFileSystem(assets)
            << " has no Resources folder\n";
        return kCannotRun;
    }
    const std::optional<StoryDocument> story = ReadStory(o.file, err);
    if (!story) return kCannotRun;

    // Declared before the button count and the checker, so the root is set when they look things
    // up and the store is reset only after they are done, on the early return as well.
    const StoreOnFolder store(assets / "Resources");
    std::size_t buttons = 0;
    // Without the button count the checker cannot tell which choices the panel shows, so a failure
    // here is status 2, a check that could not run, and not a problem of the story.
    try {
        buttons = StoryPanelTemplate::ChoiceButtons();
    } catch (const std::exception& e) {
        err << "vesk story check: cannot count the story panel's choice buttons: " << e.what() << "\n";
        return kCannotRun;
    }
    const StoreAssets lookups;
    const StoryChecker checker(*story, lookups, buttons);
    for (const StoryProblem& p : checker.problems()) out << p.Format(o.file) << "\n";

    const std::size_t count = checker.problems().size();
    // Format escapes the problem lines itself, but the summary lines are put together here, so the
    // file name has to be escaped separately.
    const std::string file = StoryProblem::OneLine(o.file);
    if (count == 0) {
        out << file << ": no problems in " << story->size() << " nodes\n";
        return kClean;
    }
    out << file << ": " << count << (count == 1 ? " problem" : " problems") << "\n";
    return kProblems;
}

// The routes refer to the story and the player to the routes, so both stay as locals until the
// play ends. The player's status is passed on as the exit status.
int Play(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    const std::optional<StoryDocument> story = ReadStory(o.file, err);
    if (!story) return kCannotRun;
    const StoryRoutes routes(*story);
    return StoryPlayer(routes, o.file, o.play, in, out, err).Play();
}

// The story file's tag and every fact of the coverage files named; none, with the error
// written, when a file cannot be read.
std::optional<StoryGraph::Coverage> ReadCoverage(const Options& o, const std::string& command, std::ostream& err) {
    // The tag is made from the file's bytes, so it is opened in binary mode: newline translation
    // on some platforms would change the bytes and with them the tag.
    std::ifstream in(engine::ResourcePath::ToFileSystem(o.file), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    StoryGraph::Coverage coverage{StoryCoverage::Tag(bytes.str()), {}};
    try {
        // The facts of all the files go into one collection, and a single file that cannot be read
        // fails the whole command, so no result rests on part of the runs.
        for (const std::string& file : o.coverage) {
            const auto facts = engine::CoverageFile::Read(engine::ResourcePath::ToFileSystem(file));
            coverage.facts.insert(facts.begin(), facts.end());
        }
    } catch (const engine::CoverageFileError& e) {
        err << "vesk story " << command << ": " << e.what() << "\n";
        return std::nullopt;
    }
    return coverage;
}

// The story is read before the coverage files, so a story that fails to parse is reported first
// and no coverage file is opened.
int Coverage(const Options& o, std::ostream& out, std::ostream& err) {
    const std::optional<StoryDocument> story = ReadStory(o.file, err);
    if (!story) return kCannotRun;
    const std::optional<StoryGraph::Coverage> coverage = ReadCoverage(o, "coverage", err);
    if (!coverage) return kCannotRun;
    const StoryRoutes routes(*story);
    const StoryCoverageReport report(routes, coverage->tag, coverage->facts);
    report.Write(out, o.file);
    // The report is already written in full by now, so status 1 comes with the complete list.
    // Without --require-endings, unreached endings leave the status at 0.
    if (o.requireEndings && report.unreachedEndings() > 0) {
        err << "vesk story coverage: " << report.unreachedEndings() << " of the story's endings not reached\n";
        return kProblems;
    }
    return kClean;
}

int Graph(const Options& o, std::ostream& out, std::ostream& err) {
    const std::optional<StoryDocument> story = ReadStory(o.file, err);
    if (!story) return kCannotRun;
    std::optional<StoryGraph::Coverage> coverage;
    // Without coverage files the optional stays empty and the graph writer gets a null pointer.
    // Otherwise the pointer refers to this local, which outlives the call.
    if (!o.coverage.empty()) {
        coverage = ReadCoverage(o, "graph", err);
        if (!coverage) return kCannotRun;
    }
    // Made whole before the file is opened, so a story that cannot be drawn leaves no half file.
    std::ostringstream graph;
    StoryGraph::Write(*story, graph, coverage ? &*coverage : nullptr);
    std::string picture = graph.str();
    // Dot text is used as it is; svg and png are drawn from that same text. A failure returns
    // before the output file is opened, so an existing file keeps its contents.
    if (o.format != "dot") {
        try {
            picture = GraphRenderer::Render(picture, o.format);
        } catch (const std::runtime_error& e) {
            err << "vesk story graph: " << e.what() << "\n";
            return kCannotRun;
        }
    }
    if (!o.output) {
        out << picture;
        return kClean;
    }
    // Binary mode keeps the bytes of a PNG from being altered by newline translation.
    std::ofstream file(engine::ResourcePath::ToFileSystem(*o.output), std::ios::binary | std::ios::trunc);
    file << picture;
    // Closing flushes what is still buffered, so a full disk may show only now. The test comes
    // after it and also catches a file that could not be opened.
    file.close();
    if (!file) {
        err << "vesk story graph: cannot write " << *o.output << "\n";
        return kCannotRun;
    }
    return kClean;
}

}  // namespace

// Ties the command to the standard streams; the overload below does the work on whatever streams
// it is given.
int RunStoryTool(const std::vector<std::string>& args) { return RunStoryTool(args, std::cin, std::cout, std::cerr); }

int RunStoryTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return kCannotRun;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        out << kUsage;
        return kClean;
    }
    // Must come before Parse and the dispatch at the end, as both take the name for one of the
    // four: the last line would play the story for any other word.
    if (command != "check" && command != "graph" && command != "play" && command != "coverage") {
        err << "vesk story: unknown command " << command << "\n" << kUsage;
        return kCannotRun;
    }
    Options o;
    try {
        o = Parse(args);
    } catch (const UsageError& e) {
        err << "vesk story " << command << ": " << e.what() << "\n" << kUsage;
        return kCannotRun;
    }
    // Help is shown only once the whole command line has parsed. The chain's last branch stands
    // for play, the one command left.
    if (o.help) {
        out << (command == "check"      ? kCheckHelp
                : command == "graph"    ? kGraphHelp
                : command == "coverage" ? kCoverageHelp
                                        : kPlayHelp);
        return kClean;
    }
    if (command == "check") return Check(o, out, err);
    if (command == "graph") return Graph(o, out, err);
    if (command == "coverage") return Coverage(o, out, err);
    return Play(o, in, out, err);
}

// The pointer is to a string literal, so it stays valid for the whole run and the caller does not
// free it.
const char* StoryToolUsage() { return kUsage; }
