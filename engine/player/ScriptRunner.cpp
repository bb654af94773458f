/*
 * Drives a play script as a chain of coroutines. Step starts Play, which awaits RunLine for one
 * line after another; RunLine looks the command up in a table, starts the game if need be and
 * calls the handler. A command that awaits Frame leaves its handle in m_waiting, and the next Step
 * runs a frame and resumes it. Handlers report through Pass and Fail, which share the counts and
 * the m_stopped flag that ends the script. Misuse of a command is thrown as a ScriptError instead.
 */
#include "engine/player/ScriptRunner.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/player/ScriptWords.h"

namespace engine {

using namespace script;

ScriptRunner::ScriptRunner(Script script, ScriptHost host) : m_script(std::move(script)), m_host(std::move(host)) {}

// Each entry holds a handler, the least and most words it takes, and whether it is set-up. The
// type of the member function picks the Command constructor, so exactly one of handler and
// overFrames is set. A handler may index its words up to the least count without checking.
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
        {"pointer", {&ScriptRunner::PointerAt, 3, 3, false}},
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
        {"expect-on-screen", {&ScriptRunner::ExpectOnScreen, 1, 2, false}},
        {"expect-no-overlap", {&ScriptRunner::ExpectNoOverlap, 2, 2, false}},
        {"expect-layout", {&ScriptRunner::ExpectLayout, 0, 0, false}},
        {"expect-quit", {&ScriptRunner::ExpectQuit, 1, 1, false}},
        {"screenshot", {&ScriptRunner::Screenshot, 1, 1, false}},
        {"dump", {&ScriptRunner::Dump, 0, 1, false}},
        {"print", {&ScriptRunner::Print, 1, 1, false}},
    };
    return commands;
}

// The error names the range: "key" with three words gives "key wants 1 to 2 argument(s), not 3".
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

int ScriptRunner::Run() {
    while (Step()) {
    }
    return status();
}

// The first call steps no frame: it runs the script up to its first wait. Later calls run one
// frame and carry the script on to its next wait or its end.
bool ScriptRunner::Step() {
    if (!m_play) {
        m_play.emplace(Play());
        m_play->Start();
    } else if (m_waiting) {
        // After a quit request the frame is skipped but the command is still resumed, so the
        // remaining lines run instead of waiting forever.
        if (!Platform::quitRequested()) m_host.frame();
        // The handle is cleared before resuming, because the resumed code may await another frame
        // and store a new handle. Clearing it afterwards would lose that one and the script would
        // stall.
        std::exchange(m_waiting, {}).resume();
        ScriptTask::RunReady();
    }
    if (!m_play->done()) return true;
    m_play->Result();
    return false;
}

ScriptTask ScriptRunner::Play() {
    for (const ScriptLine& line : m_script.lines) {
        if (m_stopped) break;
        co_await RunLine(line);
    }
    // A script with nothing but set-up lines has not started the game yet, so it is started here.
    EnsureStarted();
    std::printf("script: %d checks passed, %d failed\n", m_passed, m_failed);
    std::fflush(stdout);
}

ScriptTask ScriptRunner::RunLine(const ScriptLine& line) {
    const std::string where = m_script.file + ":" + std::to_string(line.number) + ": ";
    // Looked up outside the try block, since CommandOf already puts the file and line in its
    // errors.
    const Command& c = CommandOf(line);
    if (c.setUp && m_started) throw ScriptError(where + line.command + " is allowed only before the first frame");
    // The first command that is not set-up starts the game, and from then on set-up commands are
    // refused.
    if (!c.setUp) EnsureStarted();
    try {
        if (c.overFrames)
            co_await (this->*c.overFrames)(line);
        else
            (this->*c.handler)(line);
    } catch (const LineError& e) {
        throw ScriptError(where + line.command + ": " + e.what());
    } catch (const ScriptError&) {
        // This error already names its line, for instance when it comes from a line run by Repeat.
        // Caught ahead of std::exception, it passes on without a second prefix.
        throw;
    } catch (const std::exception& e) {
        throw ScriptError(where + line.command + ": " + e.what());
    }
}

ScriptTask ScriptRunner::Repeat(const ScriptLine& l) {
    const long long times = Count(l.args[0]);
    // The words after the count become a line of their own: "repeat 3 tap Play" runs "tap" with
    // the one word "Play" three times. It keeps the number of the repeat line for messages, and
    // lives in this coroutine so that RunLine's reference stays valid over frames.
    ScriptLine once{l.number, l.args[1], std::vector<std::string>(l.args.begin() + 2, l.args.end())};
    // A failed check ends the loop early, and a count of zero runs nothing, so the inner command
    // is not even looked up.
    for (long long i = 0; i < times && !m_stopped; ++i) co_await RunLine(once);
}

void ScriptRunner::EnsureStarted() {
    if (m_started) return;
    // Set before the host is called, so the start happens once however many lines ask for it.
    m_started = true;
    // What building the first scene reports belongs to the script's run as much as what follows.
    m_errorMark = CaughtErrors::Count();
    m_logMark = Log::WrittenCount();
    if (m_host.beforeFirstFrame) m_host.beforeFirstFrame();
}

// While a probe is set, the outcome goes there and the counts stay as they are, so an attempt can
// be made again without adding to the totals.
void ScriptRunner::Pass() {
    if (m_probe) {
        m_probe->passed = true;
        return;
    }
    ++m_passed;
}

// This returns to its caller, which must leave the command itself. Without a probe it also stops
// the script: Play and Repeat look at m_stopped before their next line.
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

// "Menu/Play" matches an object Play whose parent is Menu, whatever lies above Menu. If several
// match, the first one visited is taken.
GameObject* ScriptRunner::FindByPathEnd(const std::string& path) {
    const std::vector<std::string> names = SplitPath(path);
    GameObject* found = nullptr;
    GameObject::ForEachActive([&](GameObject& go) {
        // Compare names from the object upwards.
        const Transform* t = &go.transform();
        // The index is tested before it is lowered, so an unsigned i runs from the last name down
        // to 0 without wrapping.
        for (std::size_t i = names.size(); i-- > 0;) {
            // Running out of parents while names remain is a mismatch too; returning true moves on
            // to the next object.
            if (!t || t->gameObject().name() != names[i]) return true;
            t = t->parent();
        }
        found = &go;
        return false;
    });
    return found;
}

}  // namespace engine
