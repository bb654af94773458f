/*
 * Plays a parsed script against the engine line by line and turns the outcome into an exit status.
 * Run hands each line to RunLine, which finds its handler in the Commands table, starts the game
 * before the first line that is not set-up, and calls the handler. Handlers that drive the game
 * post input or requests and let frames pass through Frame; checks read engine state and end in
 * Pass or Fail. A failure stops the script, while a line that cannot be carried out leaves as a
 * ScriptError. Marks into the error, log, host call and audio records let a check look only at
 * what is new since the mark last moved.
 */
#include "engine/player/ScriptRunner.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "engine/assets/ResourcePath.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/core/Engine.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/RecordingHost.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Sprite.h"
#include "engine/player/LayoutCheck.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIInput.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A script line that cannot be carried out (a bad argument, an object that is not there).
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes exactly these two lower-case words; a typing mistake stops the script as a bad line and is
// not read as "no".
bool YesNo(const std::string& word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    throw LineError("wants yes or no, not \"" + word + "\"");
}

// Used for tolerances, screen coordinates and the time scale as well as for times: it accepts
// whatever is finite and not negative. The whole word must be used up, so "1.5s" is refused
// because p stops at the "s". from_chars also reads "inf" and "nan", which is why isfinite is
// tested; an infinite wait would never end.
double Seconds(const std::string& word) {
    double v = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size() || !std::isfinite(v) || v < 0)
        throw LineError("wants a number of 0 or more, not \"" + word + "\"");
    return v;
}

// Refuses a fraction, since "2.5" leaves ".5" unread, and a number too large for long long, which
// from_chars reports through ec. A leading plus sign or blank is refused as well.
long long Count(const std::string& word) {
    long long v = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size() || v < 0)
        throw LineError("wants a whole number of 0 or more, not \"" + word + "\"");
    return v;
}

// As a script writes a word: in quotes, with quotes, backslashes and line breaks escaped.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The same parse as Seconds without the lower bound, for positions, which may be negative.
double Number(const std::string& word) {
    double v = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size() || !std::isfinite(v))
        throw LineError("wants a number, not \"" + word + "\"");
    return v;
}

// Gives at least one name, so FindByPathEnd always has something to compare. "Menu/Play" gives
// Menu and Play, "Play" gives just Play, and a leading slash gives an empty first name, which then
// has to match like the others.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return names;
}

// Null when the current host is of another kind; the host call checks turn that into an error of
// the script line and not into a failed check.
RecordingHost* Recording() { return dynamic_cast<RecordingHost*>(&Host::Current()); }

}  // namespace

// m_host.setUp and m_host.frame are called without a test and so must be set. beforeFirstFrame may
// be left empty, and a missing drawWithoutText or screenshot only makes the commands that need it
// stop with an error.
ScriptRunner::ScriptRunner(Script script, ScriptHost host) : m_script(std::move(script)), m_host(std::move(host)) {}

// Each entry holds the handler, the fewest and the most arguments, and whether the command is
// set-up. Handlers index l.args without looking at its size, so the counts here must agree with
// what the handler reads: click-text reads args[0] and needs a minimum of 1. The map is built on
// the first call and shared by all runners.
const std::map<std::string, ScriptRunner::Command>& ScriptRunner::Commands() {
    static const std::map<std::string, Command> commands = {
        {"screen", {&ScriptRunner::SetUp, 1, 2, true}},
        {"orientation", {&ScriptRunner::SetUp, 1, 1, true}},
        {"safe-area", {&ScriptRunner::SetUpSafeArea, 4, 4, true}},
        {"platform", {&ScriptRunner::SetUp, 1, 1, true}},
        {"host", {&ScriptRunner::SetUp, 1, 1, true}},
        {"seed", {&ScriptRunner::SetUp, 1, 1, true}},
        {"start", {&ScriptRunner::SetUp, 1, 1, true}},
        {"frames", {&ScriptRunner::Frames, 1, 1, false}},
        {"wait", {&ScriptRunner::Wait, 1, 1, false}},
        {"wait-until", {&ScriptRunner::WaitUntil, 1, 100, false}},
        {"click", {&ScriptRunner::Click, 1, 1, false}},
        {"click-text", {&ScriptRunner::ClickText, 1, 1, false}},
        {"tap", {&ScriptRunner::Tap, 1, 2, false}},
        {"send", {&ScriptRunner::Send, 2, 3, false}},
        {"load", {&ScriptRunner::Load, 1, 1, false}},
        {"key", {&ScriptRunner::Key, 1, 2, false}},
        {"back", {&ScriptRunner::Back, 0, 0, false}},
        {"write-asset", {&ScriptRunner::WriteAsset, 2, 2, false}},
        {"repeat", {&ScriptRunner::Repeat, 2, SIZE_MAX, false}},
        {"expect-position", {&ScriptRunner::ExpectPosition, 5, 5, false}},
        {"expect-animator", {&ScriptRunner::ExpectAnimator, 3, 3, false}},
        {"expect-log-contains", {&ScriptRunner::ExpectLogContains, 1, 1, false}},
        {"expect-text", {&ScriptRunner::ExpectText, 2, 2, false}},
        {"expect-text-contains", {&ScriptRunner::ExpectTextContains, 2, 2, false}},
        {"expect-shown-text", {&ScriptRunner::ExpectShownText, 2, 2, false}},
        {"expect-shown-text-contains", {&ScriptRunner::ExpectShownTextContains, 2, 2, false}},
        {"expect-active", {&ScriptRunner::ExpectActive, 2, 2, false}},
        {"expect-visible", {&ScriptRunner::ExpectVisible, 2, 2, false}},
        {"expect-interactable", {&ScriptRunner::ExpectInteractable, 2, 2, false}},
        {"expect-sprite", {&ScriptRunner::ExpectSprite, 2, 2, false}},
        {"expect-playing", {&ScriptRunner::ExpectPlaying, 1, 1, false}},
        {"expect-not-playing", {&ScriptRunner::ExpectNotPlaying, 1, 1, false}},
        {"expect-played", {&ScriptRunner::ExpectPlayed, 1, 1, false}},
        {"expect-host-call", {&ScriptRunner::ExpectHostCall, 1, 2, false}},
        {"expect-no-host-call", {&ScriptRunner::ExpectNoHostCall, 0, 0, false}},
        {"expect-error", {&ScriptRunner::ExpectError, 1, 1, false}},
        {"expect-no-error", {&ScriptRunner::ExpectNoError, 0, 0, false}},
        {"expect-time-scale", {&ScriptRunner::ExpectTimeScale, 1, 1, false}},
        {"expect-pref", {&ScriptRunner::ExpectPref, 2, 2, false}},
        {"expect-on-screen", {&ScriptRunner::ExpectOnScreen, 1, 1, false}},
        {"expect-no-overlap", {&ScriptRunner::ExpectNoOverlap, 2, 2, false}},
        {"expect-layout", {&ScriptRunner::ExpectLayout, 0, 0, false}},
        {"expect-quit", {&ScriptRunner::ExpectQuit, 1, 1, false}},
        {"screenshot", {&ScriptRunner::Screenshot, 1, 1, false}},
        {"dump", {&ScriptRunner::Dump, 0, 1, false}},
        {"print", {&ScriptRunner::Print, 1, 1, false}},
    };
    return commands;
}

// Checks the name and the number of words before a handler sees the line. The message fits the
// range: 1 and 1 reads "wants 1", 1 and 2 reads "wants 1 to 2", and a maximum of SIZE_MAX reads "2
// or more", as for repeat.
const ScriptRunner::Command& ScriptRunner::CommandOf(const ScriptLine& line) const {
    const std::string where = m_script.file + ":" + std::to_string(line.number) + ": ";
    const auto& commands = Commands();
    auto it = commands.find(line.command);
    if (it == commands.end()) throw ScriptError(where + "unknown command \"" + line.command + "\"");
    const Command& c = it->second;
    if (line.args.size() < c.minArgs || line.args.size() > c.maxArgs)
        throw ScriptError(where + line.command + " wants " +
                          (c.minArgs == c.maxArgs   ? std::to_string(c.minArgs)
                           : c.maxArgs == SIZE_MAX ? std::to_string(c.minArgs) + " or more"
                                                   : std::to_string(c.minArgs) + " to " + std::to_string(c.maxArgs)) +
                          " argument(s), not " + std::to_string(line.args.size()));
    return c;
}

// A ScriptError is not caught here, so a line that cannot be run skips the summary and reaches the
// caller. The status returned speaks only of failures recorded by Fail.
int ScriptRunner::Run() {
    for (const ScriptLine& line : m_script.lines) {
        if (m_stopped) break;
        RunLine(line);
    }
    // A script that is empty or holds only set-up lines has not started the game by now; this
    // still builds the first scene, so faults in doing so come out.
    EnsureStarted();
    std::printf("script: %d checks passed, %d failed\n", m_passed, m_failed);
    std::fflush(stdout);
    return m_failed == 0 ? 0 : 1;
}

// Also called by Repeat, so a repeated line gets the same checks and the same error prefix as one
// written out.
void ScriptRunner::RunLine(const ScriptLine& line) {
    const std::string where = m_script.file + ":" + std::to_string(line.number) + ": ";
    const Command& c = CommandOf(line);
    // Set-up is refused once m_started is true, and any command that is not set-up makes it true,
    // even print. So set-up lines have to come before all others.
    if (c.setUp && m_started) throw ScriptError(where + line.command + " is allowed only before the first frame");
    if (!c.setUp) EnsureStarted();
    try {
        (this->*c.handler)(line);
    } catch (const LineError& e) {
        // Handlers throw without saying where they are; file, line and command are added here.
        throw ScriptError(where + line.command + ": " + e.what());
    } catch (const ScriptError&) {
        // This clause has to stand before the one for std::exception, from which ScriptError
        // derives. Otherwise an error coming up through repeat, which already names its place,
        // would be given a second prefix.
        throw;
    } catch (const std::exception& e) {
        throw ScriptError(where + line.command + ": " + e.what());
    }
}

// Builds the inner line once and runs it again and again: "repeat 3 click Menu/Next" becomes the
// command click with the argument Menu/Next, run three times. A failure in one round ends the loop
// through m_stopped. The inner command is looked up only when it runs, so with a count of 0 it is
// not checked at all. Set-up commands cannot be repeated, since repeat itself has started the
// game.
void ScriptRunner::Repeat(const ScriptLine& l) {
    const long long times = Count(l.args[0]);
    ScriptLine once{l.number, l.args[1], std::vector<std::string>(l.args.begin() + 2, l.args.end())};
    for (long long i = 0; i < times && !m_stopped; ++i) RunLine(once);
}

// Runs its body once. m_started is set before the callback, and the marks are taken before it too,
// so errors and log lines from building the first scene are still open to the first check that
// asks for them.
void ScriptRunner::EnsureStarted() {
    if (m_started) return;
    m_started = true;
    // What building the first scene reports belongs to the script's run as much as what follows.
    m_errorMark = CaughtErrors::Count();
    m_logMark = Log::WrittenCount();
    if (m_host.beforeFirstFrame) m_host.beforeFirstFrame();
}

// Once the game has asked to quit there are no more frames, as in the window.
void ScriptRunner::Frame() {
    if (!Platform::quitRequested()) m_host.frame();
}

// Ends a check that holds. While WaitUntil is trying a check, m_probe is set and the result goes
// there without being counted, so a wait of a hundred tries adds one passed check and not a
// hundred.
void ScriptRunner::Pass() {
    if (m_probe) {
        m_probe->passed = true;
        return;
    }
    ++m_passed;
}

// Ends a check that does not hold, with what was seen in its place. Under a probe only that text
// is kept. Otherwise the check is printed with its arguments quoted and m_stopped is set, which
// makes Run and Repeat stop before their next line. Fail returns normally, so a handler must
// return after calling it.
void ScriptRunner::Fail(const ScriptLine& line, const std::string& seen) {
    if (m_probe) {
        m_probe->seen = seen;
        return;
    }
    ++m_failed;
    std::string check = line.command;
    for (const std::string& a : line.args) check += " " + Quote(a);
    std::fprintf(stderr, "%s:%d: %s: %s\n", m_script.file.c_str(), line.number, check.c_str(), seen.c_str());
    m_stopped = true;
}

// Finds the first active object whose own name and parents' names end in the given path, or null.
// "Menu/Play" matches Canvas/Menu/Play, as only the written names are compared. Where several
// objects fit, the first one visited wins, so a script needs a longer path to tell them apart.
GameObject* ScriptRunner::FindByPathEnd(const std::string& path) {
    const std::vector<std::string> names = SplitPath(path);
    GameObject* found = nullptr;
    GameObject::ForEachActive([&](GameObject& go) {
        // Compare names from the object upwards.
        const Transform* t = &go.transform();
        // Counts down with an unsigned index: the test uses i before the decrement, so the body
        // sees size-1 down to 0. For "Menu/Play" the object must be named Play and its parent
        // Menu; running out of parents early means no match, and the search goes on.
        for (std::size_t i = names.size(); i-- > 0;) {
            if (!t || t->gameObject().name() != names[i]) return true;
            t = t->parent();
        }
        found = &go;
        return false;
    });
    return found;
}

// --- set-up ------------------------------------------------------------------------------

void ScriptRunner::SetUp(const ScriptLine& l) { m_host.setUp(l.command, l.args); }

// The numbers are parsed only to refuse a bad inset with the script's own message; the host still
// gets the words.
void ScriptRunner::SetUpSafeArea(const ScriptLine& l) {
    for (const std::string& inset : l.args) Count(inset);
    m_host.setUp(l.command, l.args);
}

// --- running -----------------------------------------------------------------------------

void ScriptRunner::Frames(const ScriptLine& l) {
    // The quit test matters here because Frame does nothing after a quit, and a large count would
    // spin through its remaining rounds.
    for (long long n = Count(l.args[0]); n > 0 && !Platform::quitRequested(); --n) Frame();
}

// Unscaled time keeps a wait from hanging when the game sets its time scale to 0. "wait 0" runs no
// frame.
void ScriptRunner::Wait(const ScriptLine& l) {
    // Frames until the unscaled time has moved on by the given seconds (with the slack the
    // engine's own clock comparisons allow).
    const double until = Time::unscaledTime() + Seconds(l.args[0]);
    while (Time::unscaledTime() + 1e-6 < until && !Platform::quitRequested()) Frame();
}

// Tries the check before each frame, frames running in between, until it holds; at the timeout
// it fails with what the check saw last. The timeout is the word after the check's own words.
void ScriptRunner::WaitUntil(const ScriptLine& l) {
    constexpr double kDefaultTimeout = 10.0;
    ScriptLine check{l.number, l.args[0], {l.args.begin() + 1, l.args.end()}};
    // Only a command that reports through Pass or Fail can be tried again and again. A click would
    // be made anew before every frame and would never report that it had passed.
    if (!check.command.starts_with("expect-") || check.command == "expect-quit")
        throw LineError("wants a check (an expect- command) to wait for, not \"" + check.command + "\"");
    const auto found = Commands().find(check.command);
    double timeout = kDefaultTimeout;
    // The last word counts as the timeout only when there are more words than the check can take.
    // expect-visible takes 2, so "expect-visible Menu yes 3" waits up to 3 seconds.
    // expect-host-call takes 1 or 2, so in "expect-host-call Save 3" the 3 is the call's argument
    // and the default timeout holds; both arguments must be written before a timeout can follow.
    if (found != Commands().end() && check.args.size() > found->second.maxArgs) {
        timeout = Seconds(check.args.back());
        check.args.pop_back();
    }
    // Looked up after the timeout is taken off, so the argument count is tested on the check's own
    // words. An unknown expect- name is reported here too.
    const Command& c = CommandOf(check);
    const double until = Time::unscaledTime() + timeout;
    Probe probe;
    while (true) {
        // A fresh probe for each try, so the failure text comes from the last one. Checks that
        // move a mark, such as expect-error, see in each try only what was added since the try
        // before.
        probe = {};
        m_probe = &probe;
        try {
            (this->*c.handler)(check);
        } catch (...) {
            // The probe lives on this stack frame, so m_probe must not outlive it when a check
            // throws.
            m_probe = nullptr;
            throw;
        }
        m_probe = nullptr;
        if (probe.passed) {
            // m_probe is null again by now, so this counts as one real pass.
            Pass();
            return;
        }
        // Tested after the check and before the frame: a timeout of 0 still tries once, and a quit
        // during the last frame still leaves one more try on the state it left.
        if (Time::unscaledTime() + 1e-6 >= until || Platform::quitRequested()) break;
        Frame();
    }
    std::ostringstream waited;
    waited << timeout;
    // Reports the whole wait-until line and not the inner check, so the printed command is the one
    // in the script.
    Fail(l, "not within " + waited.str() + " s: " + probe.seen);
}

// Only posts the message and runs no frame, unlike load and key, so several messages can be sent
// before the next frame. A missing third word is sent as an empty string.
void ScriptRunner::Send(const ScriptLine& l) {
    HostMessages::Post({l.args[0], l.args[1], l.args.size() > 2 ? l.args[2] : std::string()});
}

void ScriptRunner::Load(const ScriptLine& l) {
    SceneManager::LoadScene(l.args[0]);
    Frame();
}

void ScriptRunner::Key(const ScriptLine& l) {
    // Scripts name keys as the window does. SDL's scan-code table gives those names without
    // a keyboard layout, which a headless run has none of.
    const SDL_Scancode code = SDL_GetScancodeFromName(l.args[0].c_str());
    if (code == SDL_SCANCODE_UNKNOWN) throw LineError("no key is named " + Quote(l.args[0]));
    // SDL finds names whatever their case, so "space" is accepted; asking for the name back gives
    // SDL's own spelling, "Space", and that is what gets posted.
    const std::string name = SDL_GetScancodeName(code);
    if (l.args.size() == 1) {
        // Press and release are posted before the same frame. To hold a key over several frames a
        // script writes "down", lets frames pass and then writes "up".
        Input::PostKey(name, true);
        Input::PostKey(name, false);
    } else {
        const std::string& how = l.args[1];
        if (how != "down" && how != "up") throw LineError("wants down or up, not " + Quote(how));
        Input::PostKey(name, how == "down");
    }
    Frame();
}

// The first word is the path to write inside the store, the second the file to copy. The source is
// taken relative to the script's own folder, so a script and its files can be moved together.
void ScriptRunner::WriteAsset(const ScriptLine& l) {
    // Only ever into an overlay: a script never changes the game's own assets.
    const auto& overlays = ResourcesStore::Instance().overlays();
    if (overlays.empty()) throw LineError("writes into the topmost overlay folder, and this run has none (--overlay)");
    const std::string& file = l.args[0];
    if (!ResourcePath::IsValid(file)) throw LineError(Quote(file) + " is no file path inside the resources store");
    const fs::path source = fs::path(m_script.file).parent_path() / ResourcePath::ToFileSystem(l.args[1]);
    std::ifstream in(source, std::ios::binary);
    if (!in) throw LineError("cannot read " + Quote(source.string()));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // As an editor saves: a whole new file put in the old one's place.
    const fs::path target = overlays.back() / ResourcePath::ToFileSystem(file);
    // The temporary file sits beside the target, so the rename stays within one file system and
    // can replace the old file in one step. Writing ui/a.json goes through ui/a.json.write-asset.
    const fs::path temp = target.string() + ".write-asset";
    fs::create_directories(target.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before the rename.
    std::ofstream(temp, std::ios::binary | std::ios::trunc) << bytes.str();
    fs::rename(temp, target);
    Frame();
}

// The same as a script line "key" with "AC Back", SDL's name for the back key: press and release,
// then one frame.
void ScriptRunner::Back(const ScriptLine&) {
    Input::PostKey("AC Back", true);
    Input::PostKey("AC Back", false);
    Frame();
}

// --- checks ------------------------------------------------------------------------------

void ScriptRunner::ExpectActive(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    const bool active = FindByPathEnd(l.args[0]) != nullptr;
    if (active == want)
        Pass();
    else
        Fail(l, active ? "it is active" : "no active object at that path");
}

// The tolerance is a straight-line distance and not a limit per axis: being off by 3 in x and 4 in
// y is 5 away. It is read with Seconds because it may not be negative.
void ScriptRunner::ExpectPosition(const ScriptLine& l) {
    const glm::vec3 want(Number(l.args[1]), Number(l.args[2]), Number(l.args[3]));
    const double tolerance = Seconds(l.args[4]);
    GameObject* go = FindByPathEnd(l.args[0]);
    if (!go) {
        Fail(l, "no active object at that path");
        return;
    }
    const glm::vec3 at = go->transform().position();
    if (glm::length(at - want) <= tolerance) {
        Pass();
        return;
    }
    char seen[128];
    std::snprintf(seen, sizeof seen, "it is at %g %g %g, %g away", at.x, at.y, at.z, glm::length(at - want));
    Fail(l, seen);
}

// Tells a missing object from one without an animator, and either fails even when the wanted value
// is "no".
void ScriptRunner::ExpectAnimator(const ScriptLine& l) {
    const bool want = YesNo(l.args[2]);
    GameObject* go = FindByPathEnd(l.args[0]);
    Animator* animator = go ? go->GetComponent<Animator>() : nullptr;
    if (!animator) {
        Fail(l, go ? "it has no animator" : "no active object at that path");
        return;
    }
    const std::string& name = l.args[1];
    const auto& bools = animator->bools();
    // A bool reads as it stands; a trigger as set until something uses it up. An undeclared
    // name is the animator's own error, which stops the script naming it.
    const bool isBool = std::find(bools.begin(), bools.end(), name) != bools.end();
    const bool value = isBool ? animator->GetBool(name) : animator->GetTrigger(name);
    if (value == want)
        Pass();
    else
        Fail(l, std::string(isBool ? "the bool is " : "the trigger is ") + (value ? (isBool ? "true" : "set") : (isBool ? "false" : "not set")));
}

// The mark moves on whether or not the text is found, so each line logged is looked at by one such
// check. A match also uses up the other lines logged so far, and a later check needs newer ones.
void ScriptRunner::ExpectLogContains(const ScriptLine& l) {
    const auto lines = Log::WrittenSince(m_logMark);
    m_logMark = Log::WrittenCount();
    for (const std::string& line : lines)
        if (line.find(l.args[0]) != std::string::npos) {
            Pass();
            return;
        }
    std::string seen;
    // Shows at most the last five lines: with 8 lines it starts at index 3, with 4 it starts at 0.
    // The size is tested first because the subtraction is unsigned and would wrap.
    for (std::size_t i = lines.size() > 5 ? lines.size() - 5 : 0; i < lines.size(); ++i)
        seen += (seen.empty() ? "" : "; ") + Quote(lines[i]);
    Fail(l, lines.empty() ? "nothing was logged" : "the last lines logged: " + seen);
}

// Looks for a call to the named method since the mark, with the given argument if there is one.
// Without a second word the argument is ignored; with one, a call that carried no argument does
// not match, not even an empty word.
void ScriptRunner::ExpectHostCall(const ScriptLine& l) {
    RecordingHost* host = Recording();
    if (!host) throw LineError("the host records no calls (use host recording or simulated)");
    const auto& calls = host->calls();
    std::string seen;
    for (std::size_t i = m_hostCallMark; i < calls.size(); ++i) {
        const HostCall& c = calls[i];
        const bool match = c.method == l.args[0] && (l.args.size() < 2 || (c.arg && *c.arg == l.args[1]));
        if (match) {
            // Moves past all calls made so far and not just the one that matched, so a following
            // expect-no-host-call sees only later ones.
            m_hostCallMark = calls.size();
            Pass();
            return;
        }
        seen += (seen.empty() ? "" : ", ") + c.method + (c.arg ? "(" + Quote(*c.arg) + ")" : "");
    }
    m_hostCallMark = calls.size();
    Fail(l, seen.empty() ? "no host call" : "host calls: " + seen);
}

// Shares its mark with expect-host-call and moves it too, so calls it has reported are not
// reported again.
void ScriptRunner::ExpectNoHostCall(const ScriptLine& l) {
    RecordingHost* host = Recording();
    if (!host) throw LineError("the host records no calls (use host recording or simulated)");
    const auto& calls = host->calls();
    std::string seen;
    for (std::size_t i = m_hostCallMark; i < calls.size(); ++i)
        seen += (seen.empty() ? "" : ", ") + calls[i].method + (calls[i].arg ? "(" + Quote(*calls[i].arg) + ")" : "");
    m_hostCallMark = calls.size();
    if (seen.empty())
        Pass();
    else
        Fail(l, "host calls: " + seen);
}

// Searches for the text within the messages caught since the mark. The mark is shared with
// expect-no-error and is moved before the search, so errors seen here, matching or not, no longer
// count against a later expect-no-error.
void ScriptRunner::ExpectError(const ScriptLine& l) {
    const auto errors = CaughtErrors::Since(m_errorMark);
    m_errorMark = CaughtErrors::Count();
    std::string seen;
    for (const auto& e : errors) {
        if (e.message.find(l.args[0]) != std::string::npos) {
            Pass();
            return;
        }
        seen += (seen.empty() ? "" : "; ") + Quote(e.message);
    }
    Fail(l, seen.empty() ? "no error" : "errors: " + seen);
}

// Covers everything since the last error check, and for the first one in a script also the
// building of the first scene.
void ScriptRunner::ExpectNoError(const ScriptLine& l) {
    const auto errors = CaughtErrors::Since(m_errorMark);
    m_errorMark = CaughtErrors::Count();
    if (errors.empty()) {
        Pass();
        return;
    }
    std::string seen;
    for (const auto& e : errors) seen += (seen.empty() ? "" : "; ") + Quote(e.message) + " in " + e.where;
    Fail(l, "errors: " + seen);
}

void ScriptRunner::ExpectTimeScale(const ScriptLine& l) {
    const double want = Seconds(l.args[0]);
    const float now = Time::timeScale();
    // The scale is a float and the wanted value a double: 0.1 as a float is about 1.5e-9 away from
    // 0.1, so an exact comparison would fail.
    if (std::fabs(now - want) < 1e-6)
        Pass();
    else
        Fail(l, "the time scale is " + std::to_string(now));
}

void ScriptRunner::ExpectPref(const ScriptLine& l) {
    const std::string& key = l.args[0];
    if (!PlayerPrefs::HasKey(key)) {
        Fail(l, "no preference " + Quote(key));
        return;
    }
    // A reading of the wrong type gives the default back, so two different defaults tell
    // which type the value was stored as.
    std::string seen;
    // A stored 5 reads 5 with both defaults and is taken as an integer. A stored 2.5 gives 0 and 1
    // as an integer, then 2.5 twice as a float. A string differs in both tests and falls through
    // to GetString.
    if (PlayerPrefs::GetInt(key, 0) == PlayerPrefs::GetInt(key, 1)) {
        seen = std::to_string(PlayerPrefs::GetInt(key));
    } else if (PlayerPrefs::GetFloat(key, 0.0f) == PlayerPrefs::GetFloat(key, 1.0f)) {
        std::ostringstream f;
        // Stream formatting drops trailing zeros, so a stored float of 1.0 reads "1", and that is
        // how the script must write it.
        f << PlayerPrefs::GetFloat(key);
        seen = f.str();
    } else {
        seen = PlayerPrefs::GetString(key);
    }
    if (seen == l.args[1])
        Pass();
    else
        Fail(l, "the preference reads " + Quote(seen));
}

// Never waits: it looks at the quit flag as it stands when the line runs.
void ScriptRunner::ExpectQuit(const ScriptLine& l) {
    const bool quit = Platform::quitRequested();
    if (quit == YesNo(l.args[0]))
        Pass();
    else
        Fail(l, quit ? "the game has quit" : "the game has not quit");
}

void ScriptRunner::Print(const ScriptLine& l) {
    std::printf("%s\n", l.args[0].c_str());
    // Flushed at once so the text keeps its place among failures written to stderr when both go to
    // one file.
    std::fflush(stdout);
}

}  // namespace engine

// --- pointer commands and UI checks --------------------------------------------------------

namespace engine {
namespace {

// Searches the engine's systems by type. When there is none it throws, so a script that presses
// cannot pass on by doing nothing.
UIInput* Pointer() {
    for (FrameSystem* s : Engine::Current().systems())
        if (auto* input = dynamic_cast<UIInput*>(s)) return input;
    throw LineError("no pointer input in this run");
}

// The text a label shows, or the first label below the object when it has none itself.
Text* LabelOf(GameObject& go) {
    if (auto* t = go.GetComponent<Text>()) return t;
    return go.GetComponentInChildren<Text>();
}

// Drawn with some alpha: the object's own graphic, or any graphic below it.
bool IsVisible(GameObject& go, const std::vector<UIDrawItem>& drawn) {
    // Group alpha is tested first, as it hides the object whatever has been drawn below it. After
    // that one drawn graphic with some alpha is enough, so a plain container counts as visible
    // through its children.
    if (CanvasGroup::EffectiveAlpha(go) <= 0) return false;
    for (const UIDrawItem& item : drawn) {
        if (item.color.a <= 0) continue;
        if (item.graphic->transform().IsChildOf(go.transform())) return true;
    }
    return false;
}

// The first label drawn with some opacity whose text matches.
const Text* ShownLabel(const std::function<bool(const std::string&)>& matches) {
    for (const UIDrawItem& item : UIDrawList::Build()) {
        const auto* t = dynamic_cast<const Text*>(item.graphic);
        if (t && item.color.a > 0 && matches(t->text())) return t;
    }
    return nullptr;
}

std::string Describe(GameObject* go) { return go ? Quote(go->Path()) : std::string("nothing"); }

}  // namespace

// Makes a press only when it would work for a player: the target belongs to a button, has a point
// to press, nothing covers that point and the button accepts presses. Each obstacle is a failed
// check with its own message. A press that goes through is not counted as a passed check.
void ScriptRunner::ClickAt(const ScriptLine& l, GameObject& target) {
    // The target may be a label or icon inside the button, so a script can name either.
    Button* wanted = target.GetComponentInParent<Button>();
    if (!wanted) {
        Fail(l, Quote(target.Path()) + " is not a button");
        return;
    }
    const LayoutCheck::Press press = LayoutCheck::PressPoint(target);
    if (!press.fault.empty()) {
        Fail(l, press.fault);
        return;
    }
    const glm::vec2 at = press.at;
    Button* reached = UIInput::ButtonAt(at);
    // Compares buttons and not graphics, so a press that lands on the button's own label still
    // counts as reaching it.
    if (reached != wanted) {
        Graphic* top = UIInput::GraphicAt(at);
        Fail(l, "the press lands on " + Describe(top ? &top->gameObject() : nullptr));
        return;
    }
    if (!wanted->IsInteractable()) {
        Fail(l, Quote(wanted->gameObject().Path()) + " is not interactable");
        return;
    }
    // The click is queued on the pointer first and a frame follows, so the next script line runs
    // after the game has had that frame.
    Pointer()->Click(at);
    Frame();
}

void ScriptRunner::Click(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    if (!go) {
        Fail(l, "no active object at that path");
        return;
    }
    ClickAt(l, *go);
}

// Finds the first active button that has a label with exactly this text, then presses it like
// click. It searches from buttons down to their labels, so a heading with the same text is passed
// over.
void ScriptRunner::ClickText(const ScriptLine& l) {
    GameObject* found = nullptr;
    GameObject::ForEachActive([&](GameObject& go) {
        if (!go.GetComponent<Button>()) return true;
        for (Text* t : go.GetComponentsInChildren<Text>())
            if (t->text() == l.args[0]) {
                found = &go;
                return false;
            }
        return true;
    });
    if (!found) {
        Fail(l, "no active button shows that text");
        return;
    }
    ClickAt(l, *found);
}

// Presses a place without asking for a button. Two words are coordinates and are pressed with no
// check of what lies there; one word is an object path, and the press must be able to reach that
// object.
void ScriptRunner::Tap(const ScriptLine& l) {
    if (l.args.size() == 2) {
        PressAt({static_cast<float>(Seconds(l.args[0])), static_cast<float>(Seconds(l.args[1]))});
        return;
    }
    GameObject* target = FindByPathEnd(l.args[0]);
    if (!target) {
        Fail(l, "no active object at that path");
        return;
    }
    const LayoutCheck::Press press = LayoutCheck::PressPoint(*target);
    if (!press.fault.empty()) {
        Fail(l, press.fault);
        return;
    }
    // The press must reach the target, something of its own, or what it is part of (a label
    // that lets presses through to its button): a covering graphic would take it.
    const Graphic* top = UIInput::GraphicAt(press.at);
    const bool reaches =
        top && (top->transform().IsChildOf(target->transform()) || target->transform().IsChildOf(top->transform()));
    if (!reaches) {
        Fail(l, "the press lands on " + Describe(top ? &top->gameObject() : nullptr));
        return;
    }
    PressAt(press.at);
}

void ScriptRunner::PressAt(glm::vec2 at) {
    Pointer()->Click(at);
    Frame();
}

// An empty fault text means the object is on screen; otherwise the text says what is wrong and
// becomes the failure.
void ScriptRunner::ExpectOnScreen(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    if (!go) {
        Fail(l, "no active object at that path");
        return;
    }
    const std::string fault = LayoutCheck::OffScreenFault(*go);
    if (fault.empty())
        Pass();
    else
        Fail(l, fault);
}

void ScriptRunner::ExpectNoOverlap(const ScriptLine& l) {
    GameObject* a = FindByPathEnd(l.args[0]);
    GameObject* b = FindByPathEnd(l.args[1]);
    if (!a || !b) {
        // Names the first path that was not found: index 0 when a is missing, and 1 when a was
        // found and so b must be the missing one.
        Fail(l, "no active object at " + Quote(l.args[a ? 1 : 0]));
        return;
    }
    const auto ra = LayoutCheck::VisibleRect(*a);
    const auto rb = LayoutCheck::VisibleRect(*b);
    // An object without a rectangle stops the script and is not passed as "no overlap", which
    // would hide a wrong path.
    if (!ra || !rb) throw LineError(Quote((ra ? b : a)->Path()) + " has no rectangle");
    if (!ra->Overlaps(*rb)) {
        Pass();
        return;
    }
    const Rect common = ra->Intersect(*rb);
    // Rounded up so that a thin overlap does not read as 0: 12.3 by 0.2 is reported as 13×1.
    Fail(l, "they overlap by " + std::to_string(static_cast<int>(std::ceil(common.width))) + "×" +
                std::to_string(static_cast<int>(std::ceil(common.height))) + " px");
}

// Checks the whole view at once, using a frame drawn without text. The summary is printed whether
// the check passes or fails, so contrast can be followed from run to run.
void ScriptRunner::ExpectLayout(const ScriptLine& l) {
    if (!m_host.drawWithoutText) throw LineError("this run cannot draw frames");
    const LayoutCheck::Report report = LayoutCheck::CheckView(m_host.drawWithoutText());
    std::printf("layout: %d controls", report.controls);
    if (!report.lowestContrastAt.empty())
        std::printf(", lowest contrast %.2f : 1 at %s", report.lowestContrast, Quote(report.lowestContrastAt).c_str());
    std::printf("\n");
    std::fflush(stdout);
    // With no controls there would be nothing to find fault with, and an empty or unloaded screen
    // would pass.
    if (report.controls == 0) {
        Fail(l, "no button or label is shown");
        return;
    }
    if (report.faults.empty()) {
        Pass();
        return;
    }
    std::string seen;
    for (const std::string& f : report.faults) seen += (seen.empty() ? "" : "; ") + f;
    Fail(l, seen);
}

// Compares the label's text in full. It reads the text without asking whether the label is drawn,
// so a faded label still passes; expect-shown-text looks at what is drawn.
void ScriptRunner::ExpectText(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    Text* label = go ? LabelOf(*go) : nullptr;
    if (!label) {
        Fail(l, go ? "it has no text label" : "no active object at that path");
        return;
    }
    if (label->text() == l.args[1])
        Pass();
    else
        Fail(l, "it shows " + Quote(label->text()));
}

// Looks up the label as expect-text does but accepts the words anywhere within it, which suits
// labels with changing numbers.
void ScriptRunner::ExpectTextContains(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    Text* label = go ? LabelOf(*go) : nullptr;
    if (!label) {
        Fail(l, go ? "it has no text label" : "no active object at that path");
        return;
    }
    if (label->text().find(l.args[1]) != std::string::npos)
        Pass();
    else
        Fail(l, "it shows " + Quote(label->text()));
}

// Searches the labels being drawn, with no object path, for exactly this text. "no" asks that none
// shows it, and the failure then names the label that does.
void ScriptRunner::ExpectShownText(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    const Text* shown = ShownLabel([&](const std::string& text) { return text == l.args[0]; });
    if ((shown != nullptr) == want)
        Pass();
    else
        Fail(l, shown ? "shown by " + Quote(shown->gameObject().Path()) : "no visible label shows it");
}

// With "no", one drawn label containing the words is enough to fail; its full text is printed
// because the script gave only a part.
void ScriptRunner::ExpectShownTextContains(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    const Text* shown = ShownLabel([&](const std::string& text) { return text.find(l.args[0]) != std::string::npos; });
    if ((shown != nullptr) == want)
        Pass();
    else
        Fail(l, shown ? "shown by " + Quote(shown->gameObject().Path()) + ": " + Quote(shown->text())
                      : "no visible label shows it");
}

// A missing object counts as not visible, so "no" passes both for a hidden object and for one that
// is inactive or gone. The failure text keeps the cases apart.
void ScriptRunner::ExpectVisible(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    GameObject* go = FindByPathEnd(l.args[0]);
    const bool visible = go && IsVisible(*go, UIDrawList::Build());
    if (visible == want)
        Pass();
    else
        Fail(l, visible ? "it is visible" : go ? "it is not drawn (alpha 0, masked or nothing to draw)"
                                               : "no active object at that path");
}

// Unlike expect-visible, a missing object fails for "no" as well. An object with its own button is
// asked through the button; one without takes the state of the canvas groups over it.
void ScriptRunner::ExpectInteractable(const ScriptLine& l) {
    const bool want = YesNo(l.args[1]);
    GameObject* go = FindByPathEnd(l.args[0]);
    if (!go) {
        Fail(l, "no active object at that path");
        return;
    }
    Button* b = go->GetComponent<Button>();
    const bool interactable = b ? b->IsInteractable() : CanvasGroup::EffectiveInteractable(*go);
    if (interactable == want)
        Pass();
    else
        Fail(l, interactable ? "it is interactable" : "it is not interactable");
}

void ScriptRunner::ExpectSprite(const ScriptLine& l) {
    GameObject* go = FindByPathEnd(l.args[0]);
    Image* image = go ? go->GetComponent<Image>() : nullptr;
    if (!image) {
        Fail(l, go ? "it has no image" : "no active object at that path");
        return;
    }
    // An image without a sprite reads as "none", so a script can ask for that with the same word.
    const std::string shown = image->sprite() ? image->sprite()->path() : "none";
    if (shown == l.args[1])
        Pass();
    else
        Fail(l, "its sprite is " + Quote(shown));
}

// Asks what is playing now, by clip path. A short sound may have ended before this line runs;
// expect-played looks back at the record instead.
void ScriptRunner::ExpectPlaying(const ScriptLine& l) {
    for (AudioSource* s : AudioSource::Live())
        if (s->IsPlayingClip(l.args[0])) {
            Pass();
            return;
        }
    Fail(l, "no audio player plays it");
}

// Passes only after all live sources have been asked, and fails at the first that plays the clip,
// naming its object.
void ScriptRunner::ExpectNotPlaying(const ScriptLine& l) {
    for (AudioSource* s : AudioSource::Live())
        if (s->IsPlayingClip(l.args[0])) {
            Fail(l, "played by " + Quote(s->gameObject().Path()));
            return;
        }
    Pass();
}

// Reads the audio events since this check last ran and then moves the mark past them, so a sound
// played once satisfies one check. The loop goes on after a match because the mark skips the rest
// anyway.
void ScriptRunner::ExpectPlayed(const ScriptLine& l) {
    const auto& events = AudioDevice::Current().events();
    std::string seen;
    bool found = false;
    for (std::size_t i = std::min(m_playedMark, events.size()); i < events.size(); ++i) {
        const AudioEvent& e = events[i];
        // Stop events also name a clip, and counting them would make an ending sound look like one
        // that was played.
        if (e.kind == AudioEvent::Kind::Stop) continue;
        if (e.clipPath == l.args[0]) found = true;
        seen += (seen.empty() ? "" : ", ") + Quote(e.clipPath);
    }
    m_playedMark = events.size();
    if (found)
        Pass();
    else
        Fail(l, seen.empty() ? "nothing was played" : "played: " + seen);
}

void ScriptRunner::Screenshot(const ScriptLine& l) {
    // The callback is set only in runs that can draw; without it the script stops here, as a
    // missing picture would otherwise go unnoticed.
    if (!m_host.screenshot) throw LineError("this run cannot take screenshots");
    m_host.screenshot(l.args[0]);
}

// Prints the tree of active objects, from one object or from the roots of all loaded scenes, with
// what the checks would see: text, sprite, visible, interactable. It changes nothing and counts as
// no check, so it can be put in anywhere to find a path.
void ScriptRunner::Dump(const ScriptLine& l) {
    GameObject* from = nullptr;
    if (!l.args.empty()) {
        from = FindByPathEnd(l.args[0]);
        if (!from) throw LineError("no active object at " + Quote(l.args[0]));
    }
    // Built once for the whole dump, so all lines describe the same picture and the list is not
    // rebuilt for each object.
    const auto drawn = UIDrawList::Build();
    auto line = [&](GameObject& go, int depth) {
        // Two blanks for each level, so an object at depth 2 is indented by four.
        std::string s(static_cast<std::size_t>(depth) * 2, ' ');
        s += go.name();
        if (Text* t = go.GetComponent<Text>()) s += " text=" + Quote(t->text());
        if (Image* i = go.GetComponent<Image>()) s += " sprite=" + (i->sprite() ? i->sprite()->path() : std::string("none"));
        if (go.GetComponent<RectTransform>()) s += IsVisible(go, drawn) ? " visible" : " hidden";
        if (Button* b = go.GetComponent<Button>()) s += b->IsInteractable() ? " interactable" : " not-interactable";
        std::printf("%s\n", s.c_str());
    };
    // Held in a std::function because a lambda cannot call itself by name. Both captures are by
    // reference, which is fine as the walk ends before this method returns.
    std::function<void(GameObject&, int)> walk = [&](GameObject& go, int depth) {
        line(go, depth);
        for (std::size_t i = 0; i < go.transform().childCount(); ++i) {
            GameObject& child = go.transform().GetChild(i).gameObject();
            // An inactive child is left out with everything below it, in keeping with
            // FindByPathEnd, which finds only active objects.
            if (child.activeInHierarchy()) walk(child, depth + 1);
        }
    };
    if (from) {
        walk(*from, 0);
    } else {
        for (Scene* s : SceneManager::LoadedScenes()) {
            std::printf("[%s]\n", s->name().c_str());
            // Roots start at depth 1, so they stand indented under the scene's name in brackets.
            for (GameObject* root : s->GetRootGameObjects())
                if (root->activeInHierarchy()) walk(*root, 1);
        }
    }
    std::fflush(stdout);
}

}  // namespace engine
