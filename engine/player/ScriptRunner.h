#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/player/Script.h"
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
    int Run();

    int passed() const { return m_passed; }
    int failed() const { return m_failed; }

    // The first active object, over the loaded scenes and then the persistent objects in
    // hierarchy order, whose path ends with the "/"-separated names of `path`.
    static GameObject* FindByPathEnd(const std::string& path);

private:
    using Handler = void (ScriptRunner::*)(const ScriptLine&);
    struct Command {
        Handler handler;
        std::size_t minArgs, maxArgs;
        bool setUp;  // only before the first frame
    };
    static const std::map<std::string, Command>& Commands();

    void Fail(const ScriptLine& line, const std::string& seen);
    void ClickAt(const ScriptLine& line, GameObject& target);
    void Pass();
    // The command a line names, with its words counted; throws ScriptError naming the line.
    const Command& CommandOf(const ScriptLine& line) const;
    void EnsureStarted();
    void RunLine(const ScriptLine& line);
    void Frame();

    // set-up
    void SetUp(const ScriptLine& l);
    void SetUpSafeArea(const ScriptLine& l);
    // running
    void Frames(const ScriptLine& l);
    void Wait(const ScriptLine& l);
    void WaitUntil(const ScriptLine& l);
    void Click(const ScriptLine& l);
    void ClickText(const ScriptLine& l);
    void Tap(const ScriptLine& l);
    // A press held down, moved and let go over several frames, as a finger drags.
    void PointerAt(const ScriptLine& l);
    void PressAt(glm::vec2 at);
    void Send(const ScriptLine& l);
    void Load(const ScriptLine& l);
    void Key(const ScriptLine& l);
    void Back(const ScriptLine& l);
    void WriteAsset(const ScriptLine& l);
    // checks
    void Repeat(const ScriptLine& l);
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
