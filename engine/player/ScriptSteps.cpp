#include "engine/player/ScriptRunner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/assets/ResourcePath.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Platform.h"
#include "engine/player/ScriptWords.h"

namespace engine {

using namespace script;

namespace fs = std::filesystem;

// --- set-up ------------------------------------------------------------------------------

void ScriptRunner::SetUp(const ScriptLine& l) { m_host.setUp(l.command, l.args); }

void ScriptRunner::SetUpSafeArea(const ScriptLine& l) {
    for (const std::string& inset : l.args) Count(inset);
    m_host.setUp(l.command, l.args);
}

// --- frames, waits, messages, scenes, assets ---------------------------------------------

ScriptTask ScriptRunner::Frames(const ScriptLine& l) {
    for (long long n = Count(l.args[0]); n > 0 && !Platform::quitRequested(); --n) co_await Frame();
}

ScriptTask ScriptRunner::Wait(const ScriptLine& l) {
    // Frames until the unscaled time has moved on by the given seconds (with the slack the
    // engine's own clock comparisons allow).
    const double until = Time::unscaledTime() + Seconds(l.args[0]);
    while (Time::unscaledTime() + 1e-6 < until && !Platform::quitRequested()) co_await Frame();
}

// Tries the check before each frame, frames running in between, until it holds; at the timeout
// it fails with what the check saw last. The timeout is the word after the check's own words.
ScriptTask ScriptRunner::WaitUntil(const ScriptLine& l) {
    constexpr double kDefaultTimeout = 10.0;
    ScriptLine check{l.number, l.args[0], {l.args.begin() + 1, l.args.end()}};
    if (!check.command.starts_with("expect-") || check.command == "expect-quit")
        throw LineError("wants a check (an expect- command) to wait for, not \"" + check.command + "\"");
    const auto found = Commands().find(check.command);
    double timeout = kDefaultTimeout;
    if (found != Commands().end() && check.args.size() > found->second.maxArgs) {
        timeout = Seconds(check.args.back());
        check.args.pop_back();
    }
    const Command& c = CommandOf(check);
    if (!c.handler) throw LineError("cannot wait for \"" + check.command + "\"");
    const double until = Time::unscaledTime() + timeout;
    Probe probe;
    while (true) {
        probe = {};
        m_probe = &probe;
        try {
            (this->*c.handler)(check);
        } catch (...) {
            m_probe = nullptr;
            throw;
        }
        m_probe = nullptr;
        if (probe.passed) {
            Pass();
            co_return;
        }
        if (Time::unscaledTime() + 1e-6 >= until || Platform::quitRequested()) break;
        co_await Frame();
    }
    std::ostringstream waited;
    waited << timeout;
    Fail(l, "not within " + waited.str() + " s: " + probe.seen);
}

void ScriptRunner::Send(const ScriptLine& l) {
    HostMessages::Post({l.args[0], l.args[1], l.args.size() > 2 ? l.args[2] : std::string()});
}

ScriptTask ScriptRunner::Load(const ScriptLine& l) {
    SceneManager::LoadScene(l.args[0]);
    co_await Frame();
}

ScriptTask ScriptRunner::WriteAsset(const ScriptLine& l) {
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
    const fs::path temp = target.string() + ".write-asset";
    fs::create_directories(target.parent_path());
    std::ofstream(temp, std::ios::binary | std::ios::trunc) << bytes.str();
    fs::rename(temp, target);
    co_await Frame();
}

// --- output -------------------------------------------------------------------------------

void ScriptRunner::Print(const ScriptLine& l) {
    std::printf("%s\n", l.args[0].c_str());
    std::fflush(stdout);
}

}  // namespace engine
