/*
 * Plays a story as text, with answers taken from the options or typed in. Play looks at the kind
 * of the node at m_item and hands it to the matching method, which prints it and moves on through
 * Open, the one place where m_item changes. Ask leaves the answer in m_move, and Open writes it
 * into m_route when the move succeeds, so Ask must come before Open. Deep inside a turn, Stop and
 * Fault are thrown to end the play, and Play turns them into its status after printing the route.
 */
#include "game/storytools/StoryPlayer.h"

#include <charconv>
#include <istream>
#include <ostream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/story/SceneCharacterNode.h"
#include "game/story/SceneEndNode.h"
#include "game/story/SceneStartNode.h"
#include "game/story/SceneTimeNode.h"
#include "game/storytools/StoryProblem.h"

// The story broke where the game would have raised: at `item`, or the file as a whole.
struct StoryPlayer::Fault {
    std::optional<std::size_t> item;
    std::string message;
};

// The play ends with this status.
struct StoryPlayer::Stop {
    int status;
};

namespace {

// The log carries the draw's lines, which the game writes for itself; the terminal shows
// the play instead.
class LogOff {
public:
    // The former setting is kept and put back by the destructor, so it also returns when an
    // exception leaves Play.
    LogOff() : m_was(engine::Log::Enabled()) { engine::Log::SetEnabled(false); }
    ~LogOff() { engine::Log::SetEnabled(m_was); }
    LogOff(const LogOff&) = delete;
    LogOff& operator=(const LogOff&) = delete;

private:
    bool m_was;
};

// The whole word must be a number: "2x", "-1", an empty word and a value too large for size_t all
// give none. Zero passes, so the caller checks the range.
std::optional<std::size_t> Number(const std::string& word) {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return n;
}

}  // namespace

// The streams are held by reference and must outlive the player.
StoryPlayer::StoryPlayer(const StoryRoutes& routes, std::string file, Options options, std::istream& in,
                         std::ostream& out, std::ostream& err)
    : m_routes(routes), m_file(std::move(file)), m_options(std::move(options)), m_in(in), m_out(out), m_err(err) {}

int StoryPlayer::Play() {
    const LogOff quiet;
    // Seeding before the first move lets the same seed and answers give the same draws; PrintRoute
    // prints the seed for that reason. A restart within the play does not seed again.
    engine::Random::InitState(m_options.seed);
    try {
        Open(StoryRoutes::kOpening, "the story");
        while (true) {
            const SceneNode* node = m_routes.document().node(*m_item);
            if (const auto* start = dynamic_cast<const SceneStartNode*>(node)) {
                PlayStart(*start);
            } else if (const auto* card = dynamic_cast<const SceneTimeNode*>(node)) {
                PlayCard(*card);
            } else if (const auto* dialogue = dynamic_cast<const SceneCharacterNode*>(node)) {
                PlayDialogue(*dialogue);
            } else if (const auto* ending = dynamic_cast<const SceneEndNode*>(node)) {
                if (!PlayEnding("ending: " + ending->EndDialog.value_or(""), true)) break;
            } else {
                Broken("a node of no kind, which the story panel refuses to play (\"SetSceneNodeData() is error!\")");
            }
        }
    } catch (const Stop& stop) {
        PrintRoute();
        return stop.status;
    } catch (const Fault& fault) {
        const int line = fault.item ? m_routes.document().line(*fault.item) : 0;
        const std::string key = fault.item ? StoryKey::Of(*m_routes.document().node(*fault.item)).ToString() : "";
        m_err << StoryProblem{line, key, fault.message}.Format(m_file) << "\n";
        PrintRoute();
        return kBroken;
    }
    PrintRoute();
    return kDone;
}

void StoryPlayer::Open(StoryKey key, const std::string& move) {
    const std::optional<std::size_t> item = m_routes.Find(key);
    if (!item) {
        // m_item is unset just until the opening node is on screen. After that the fault is laid
        // to the node the move starts from, since m_item has not changed yet.
        if (!m_item) throw Fault{std::nullopt, "no opening node " + key.ToString()};
        Broken(move + " leads to " + key.ToString() + ", which no node has");
    }
    const SceneNode* current = m_item ? m_routes.document().node(*m_item) : nullptr;
    const SceneNode* next = m_routes.document().node(*item);
    // A refused move leaves m_item, the history and the route as they were, so the caller can tell
    // by m_item that nothing happened.
    if (!StoryRules::Opens(current, next)) {
        m_out << "  (" << move << " leads to the node on screen: nothing happens)\n";
        return;
    }
    m_item = item;
    m_history.push_back(next);
    // Joins the answer to the arrow: with m_move "=2", going from (1, 0) to (5, 0) gives "(1, 0)
    // =2=> (5, 0)". An empty m_move gives a plain "=>". Clearing it afterwards keeps an answer
    // from showing up again on a later move that asks nothing.
    m_route += (m_route.empty() ? "" : " " + m_move + "=> ") + key.ToString();
    m_move.clear();
}

void StoryPlayer::PlayStart(const SceneStartNode& node) {
    // Checked before entries 0 and 1 of the parallel arrays are read below; a shorter array is a
    // fault of the story, and the first one found is named.
    const auto shorts = node.ShortCharacterArrays();
    if (!shorts.empty())
        Broken("the start node has " + std::to_string(shorts.front().second) + " entries in " + shorts.front().first +
               ", and the choice of character needs 2");
    m_out << StoryKey::Of(node).ToString() << " choose a character\n";
    std::size_t entry = 0;
    // The option counts from 0: 0 is printed as character 1 and goes into the route as "c1". It
    // bypasses Ask, so it uses up none of the given choices and is not in m_taken.
    if (m_options.character) {
        entry = static_cast<std::size_t>(*m_options.character);
        m_out << "  character " << entry + 1 << ": " << node.SelectCharacterNames[entry] << "\n";
        m_move = "c" + std::to_string(entry + 1);
    } else {
        entry = Ask({node.SelectCharacterNames[0] + ": " + node.SelectCharacterDialogs[0] + " (a reward video)",
                     node.SelectCharacterNames[1] + ": " + node.SelectCharacterDialogs[1]},
                    false) -
                1;
    }
    // The start node names the target's story line as well as its index, while cards and choices
    // stay on their own line.
    Open({node.SelectToIndexs[entry], node.SelectToMainCharacterNumbers[entry]}, "character " + std::to_string(entry + 1));
}

void StoryPlayer::PlayCard(const SceneTimeNode& node) {
    m_out << StoryKey::Of(node).ToString() << " " << node.DialogText.value_or("") << "\n";
    Open({node.ToNextIndex, node.MainCharacterNumber}, "its next button");
}

void StoryPlayer::PlayDialogue(const SceneCharacterNode& node) {
    // The name plate follows the player character's line; shared nodes keep the last one.
    if (node.MainCharacterNumber == 0 || node.MainCharacterNumber == 1) {
        // The story line serves as the index into the opening node's names. Where there is no
        // opening node or no such name, the speaker is empty and the lines are printed without a
        // prefix.
        const auto* opening = dynamic_cast<const SceneStartNode*>(
            m_routes.Find(StoryRoutes::kOpening) ? m_routes.document().node(*m_routes.Find(StoryRoutes::kOpening)) : nullptr);
        const auto names = opening ? opening->SelectCharacterNames : std::vector<std::string>{};
        m_speaker = static_cast<std::size_t>(node.MainCharacterNumber) < names.size() ? names[node.MainCharacterNumber] : "";
    }
    m_out << StoryKey::Of(node).ToString() << "\n";
    for (std::size_t line = 0; line < node.CharacterNodes.size(); ++line) {
        const auto& dialog = node.CharacterNodes[line].CharacterDialog;
        // An absent dialog breaks the story, but an empty one is printed as an empty line.
        if (!dialog) Broken("line " + std::to_string(line + 1) + " has no CharacterDialog");
        m_out << "  " << (m_speaker.empty() ? "" : m_speaker + ": ") << *dialog << "\n";
    }
    const std::vector<StoryRules::Offer> offers = StoryRules::Offers(node, m_history);
    if (offers.empty()) {
        PlayEnding("no choice leads on from here; the pause menu's way back to start is all there is", false);
        return;
    }
    // Runs parallel to offers, so the answer is a place among the offers and not a button number:
    // if buttons 0 and 2 are offered, answer 2 takes button 2, which messages call choice 3.
    std::vector<std::string> captions;
    for (const StoryRules::Offer& offer : offers) captions.push_back(node.ButtonNodes[offer.choice].BtnText.value_or(""));
    // A choice that leads to the node on screen changes nothing: the same choices stay.
    const std::size_t at = *m_item;
    while (*m_item == at) {
        const StoryRules::Offer& offer = offers[Ask(captions, false) - 1];
        const StoryRules::Target target = StoryRules::Take(node.ButtonNodes[offer.choice], offer.byHistory);
        // Added after Ask has set m_move, so a drawn alternative shows in the route as "=2*=>".
        if (target.way == ChoiceWay::Random) m_move += "*";
        Open({target.index, node.MainCharacterNumber}, "choice " + std::to_string(offer.choice + 1));
    }
}

bool StoryPlayer::PlayEnding(const std::string& caption, bool isEnding) {
    m_out << StoryKey::Of(*m_routes.document().node(*m_item)).ToString() << " " << caption << "\n";
    // Restart is 1 in both menus and quit is last, so quit is 3 at an ending and 2 elsewhere;
    // comparing with the menu's size finds it in either.
    std::vector<std::string> menu = {"restart"};
    if (isEnding) menu.push_back("step back (a reward video)");
    menu.push_back("quit");
    while (true) {
        const std::size_t picked = Ask(menu, isEnding);
        if (picked == menu.size()) {
            m_route += " " + m_move + "=> quit";
            return false;
        }
        if (picked == 1) {
            // Emptied before Open adds the opening node, so choices that depend on history see
            // nothing from before the restart. The route and the taken answers run on.
            m_history.clear();
            Open(StoryRoutes::kOpening, "restart");
            return true;
        }
        if (const SceneNode* back = StoryRules::GoBack(m_history)) {
            Open(StoryKey::Of(*back), "the step back");
            return true;
        }
        m_out << "  (nothing to go back to: the step back needs more than two nodes behind it)\n";
        // Drops the answer from the route, since it led nowhere. It stays in m_taken, because a
        // replay has to give it again.
        m_move.clear();
    }
}

// Returns a number from 1 to options.size(), or throws Stop. endingMenu decides what running out
// of answers means: a finished play at an ending, a play that cannot go on elsewhere.
std::size_t StoryPlayer::Ask(const std::vector<std::string>& options, bool endingMenu) {
    for (std::size_t i = 0; i < options.size(); ++i) m_out << "  " << i + 1 << ") " << options[i] << "\n";
    const std::string where = StoryKey::Of(*m_routes.document().node(*m_item)).ToString();
    // Accepted answers alone come through here, so mistyped lines and "q" never reach the replay
    // numbers.
    const auto take = [&](std::size_t n) {
        m_taken.push_back(n);
        m_move = "=" + std::to_string(n);
        return n;
    };
    if (m_options.choices) {
        const std::vector<int>& given = *m_options.choices;
        if (m_nextChoice >= given.size()) {
            if (endingMenu) throw Stop{kDone};
            m_err << "vesk story play: the choices end at node " << where << ", before an ending\n";
            throw Stop{kCannotGoOn};
        }
        // Moved on before the range check, so the message below can use m_nextChoice as the
        // position counted from 1.
        const int n = given[m_nextChoice++];
        m_out << "> " << n << "\n";
        // The test for n < 1 comes first, which keeps a negative number from turning into a huge
        // size_t. A bad given choice stops the play, where a typed one is asked for again.
        if (n < 1 || static_cast<std::size_t>(n) > options.size()) {
            m_err << "vesk story play: choice " << n << " (number " << m_nextChoice << " of --choices) at node " << where
                  << ", which offers 1 to " << options.size() << "\n";
            throw Stop{kCannotGoOn};
        }
        return take(static_cast<std::size_t>(n));
    }
    while (true) {
        m_out << "> " << std::flush;
        const std::optional<std::string> answer = ReadAnswer();
        if (!answer) {
            m_out << "\n";
            if (endingMenu) throw Stop{kDone};
            m_err << "vesk story play: end of input at node " << where << ", before an ending\n";
            throw Stop{kCannotGoOn};
        }
        if (*answer == "q") throw Stop{kDone};
        const std::optional<std::size_t> n = Number(*answer);
        if (n && *n >= 1 && *n <= options.size()) return take(*n);
        m_out << "  type a number from 1 to " << options.size() << ", or q to quit\n";
    }
}

// None means the end of input, while a blank line gives an empty string, which Ask refuses and
// asks again. The "\r" is trimmed so that input with Windows line ends still reads as a number.
std::optional<std::string> StoryPlayer::ReadAnswer() {
    std::string line;
    if (!std::getline(m_in, line)) return std::nullopt;
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// Does not return, so callers go on below it as if the check had passed.
void StoryPlayer::Broken(const std::string& message) const { throw Fault{m_item, message}; }

// Printed on each way out of Play, failures included. With seed 7 and answers 2 and 1 the second
// line reads "replay: --seed 7 --choices 2,1"; a character chosen by answer is among those
// numbers, one set by option has its own flag.
void StoryPlayer::PrintRoute() const {
    m_out << "route: " << m_route << "\n";
    std::string numbers;
    for (std::size_t n : m_taken) numbers += (numbers.empty() ? "" : ",") + std::to_string(n);
    m_out << "replay: --seed " << m_options.seed
          << (m_options.character ? " --character " + std::to_string(*m_options.character) : std::string())
          << (numbers.empty() ? std::string() : " --choices " + numbers) << "\n";
}
