#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Coroutine.h"
#include "engine/player/Script.h"
#include "engine/player/ScriptTask.h"
#include "engine/render/PixelImage.h"

namespace engine {

class Engine;
class GameObject;

// What the runner needs from the program that hosts it: setting up before the first frame,
// stepping a frame, and taking a screenshot.
struct ScriptHost {
    std::function<void(const std::string& command, const std::vector<std::string>& args)> setUp;
    std::function<void()> beforeFirstFrame;
    std::function<void()> frame;
    std::function<void(const std::string& file)> screenshot;
    // The frame the loaded scenes show now, drawn without any text: what lies beneath labels.
    std::function<PixelImage()> drawWithoutText;
    double frameTime = 1.0 / 60.0;
};

// Runs a play script frame by frame. Every check counts as passed or failed; the first failed
// check stops the script. The result is the process exit status: 0 when every check passed.
class ScriptRunner {
public:
    ScriptRunner(Script script, ScriptHost host);
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    // Plays the whole script; the exit status.
    int Run();
    // Plays the script up to its next frame, steps that frame and plays on up to the one after:
    // whoever drives the frames (the browser's, in the page) calls it once per frame. False once
    // the script has ended; status() then holds the exit status. A script error comes out of it.
    bool Step();
    int status() const { return m_failed == 0 ? 0 : 1; }

    int passed() const { return m_passed; }
    int failed() const { return m_failed; }

    // The first active object, over the loaded scenes and then the persistent objects in
    // hierarchy order, whose path ends with the "/"-separated names of `path`.
    static GameObject* FindByPathEnd(const std::string& path);

private:
    // A command done within its frame, and one that runs over frames.
    using Handler = void (ScriptRunner::*)(const ScriptLine&);
    using FramesHandler = ScriptTask (ScriptRunner::*)(const ScriptLine&);
    struct Command {
        Command(Handler h, std::size_t least, std::size_t most, bool first)
            : handler(h), minArgs(least), maxArgs(most), setUp(first) {}
        Command(FramesHandler h, std::size_t least, std::size_t most, bool first)
            : overFrames(h), minArgs(least), maxArgs(most), setUp(first) {}
        Handler handler = nullptr;
        FramesHandler overFrames = nullptr;
        std::size_t minArgs, maxArgs;
        bool setUp;  // only before the first frame
    };
    // `co_await Frame()`: the next frame, stepped by Step. Once the game has asked to quit there
    // are no more frames, as in the window.
    struct NextFrame {
        ScriptRunner& runner;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { runner.m_waiting = waiting; }
        void await_resume() const noexcept {}
    };
    static const std::map<std::string, Command>& Commands();

    void Fail(const ScriptLine& line, const std::string& seen);
    ScriptTask ClickAt(const ScriptLine& line, GameObject& target);
    void Pass();
    // The command a line names, with its words counted; throws ScriptError naming the line.
    const Command& CommandOf(const ScriptLine& line) const;
    void EnsureStarted();
    ScriptTask Play();
    ScriptTask RunLine(const ScriptLine& line);
    NextFrame Frame() { return NextFrame{*this}; }

    // set-up
    void SetUp(const ScriptLine& l);
    void SetUpSafeArea(const ScriptLine& l);
    // running
    ScriptTask Frames(const ScriptLine& l);
    ScriptTask Wait(const ScriptLine& l);
    ScriptTask WaitUntil(const ScriptLine& l);
    ScriptTask Click(const ScriptLine& l);
    ScriptTask ClickText(const ScriptLine& l);
    ScriptTask Tap(const ScriptLine& l);
    // A press held down, moved and let go over several frames, as a finger drags.
    ScriptTask PointerAt(const ScriptLine& l);
    ScriptTask PressAt(glm::vec2 at);
    void Send(const ScriptLine& l);
    ScriptTask Load(const ScriptLine& l);
    ScriptTask Key(const ScriptLine& l);
    ScriptTask Back(const ScriptLine& l);
    ScriptTask WriteAsset(const ScriptLine& l);
    // checks
    ScriptTask Repeat(const ScriptLine& l);
    void ExpectPosition(const ScriptLine& l);
    void ExpectAnimator(const ScriptLine& l);
    void ExpectLogContains(const ScriptLine& l);
    void ExpectText(const ScriptLine& l);
    void ExpectTextContains(const ScriptLine& l);
    void ExpectShownText(const ScriptLine& l);
    void ExpectShownTextContains(const ScriptLine& l);
    void ExpectActive(const ScriptLine& l);
    void ExpectVisible(const ScriptLine& l);
    void ExpectInteractable(const ScriptLine& l);
    void ExpectSprite(const ScriptLine& l);
    void ExpectPlaying(const ScriptLine& l);
    void ExpectNotPlaying(const ScriptLine& l);
    void ExpectPlayed(const ScriptLine& l);
    void ExpectHostCall(const ScriptLine& l);
    void ExpectNoHostCall(const ScriptLine& l);
    void ExpectError(const ScriptLine& l);
    void ExpectNoError(const ScriptLine& l);
    void ExpectTimeScale(const ScriptLine& l);
    void ExpectPref(const ScriptLine& l);
    void ExpectOnScreen(const ScriptLine& l);
    void ExpectNoOverlap(const ScriptLine& l);
    void ExpectLayout(const ScriptLine& l);
    void ExpectQuit(const ScriptLine& l);
    // output
    void Screenshot(const ScriptLine& l);
    void Dump(const ScriptLine& l);
    void Print(const ScriptLine& l);

    Script m_script;
    ScriptHost m_host;
    std::optional<ScriptTask> m_play;  // the script, once Step has started it
    std::coroutine_handle<> m_waiting;  // the command waiting for the next frame
    bool m_started = false;
    bool m_stopped = false;
    // While wait-until tries its check: what the check saw, instead of a failed check.
    struct Probe {
        bool passed = false;
        std::string seen;
    };
    Probe* m_probe = nullptr;
    int m_passed = 0;
    int m_failed = 0;
    std::size_t m_errorMark = 0;      // caught errors already looked at
    std::size_t m_hostCallMark = 0;   // host calls already looked at
    std::size_t m_playedMark = 0;     // audio events already looked at
    std::size_t m_logMark = 0;        // log lines already looked at
};

}  // namespace engine
