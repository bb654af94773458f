#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/player/Script.h"
#include "engine/player/ScriptRunner.h"
#include "support/EngineFixture.h"

namespace {

using engine::Script;
using engine::ScriptHost;
using engine::ScriptRunner;

// Whoever drives the frames (the browser's, in the page) calls Step once a frame: each call
// plays at most one frame, the nested commands included, and the last says the script ended.
class ScriptStepTest : public testing_support::EngineTest {
protected:
    // The frames stepped by the time each Step returned true, and the frames in all.
    struct Played {
        std::vector<int> framesBeforeEachStep;
        int frames = 0;
        int status = -1;
    };
    Played Play(const std::string& text) {
        Played played;
        ScriptHost host;
        host.frame = [this, &played] {
            ++played.frames;
            Frame();
        };
        ScriptRunner runner(Script::Parse(text, "test.script"), std::move(host));
        while (runner.Step()) played.framesBeforeEachStep.push_back(played.frames);
        played.status = runner.status();
        return played;
    }
};

TEST_F(ScriptStepTest, EachStepPlaysOneFrameThroughNestedCommandsAndTheLastEndsTheScript) {
    const Played played = Play("frames 2\nrepeat 2 frames 1\nexpect-active Nobody no\nframes 1");
    EXPECT_EQ(played.framesBeforeEachStep, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(played.frames, 5);
    EXPECT_EQ(played.status, 0);
}

TEST_F(ScriptStepTest, AFailedCheckEndsTheScriptAtItsFrame) {
    const Played played = Play("frames 1\nexpect-active Nobody yes\nframes 5");
    EXPECT_EQ(played.frames, 1);
    EXPECT_EQ(played.status, 1);
}

TEST_F(ScriptStepTest, AScriptErrorComesOutOfTheStepThatReachesItsLine) {
    ScriptHost host;
    host.frame = [this] { Frame(); };
    ScriptRunner runner(Script::Parse("frames 1\nno-such-command", "test.script"), std::move(host));
    EXPECT_TRUE(runner.Step());
    try {
        runner.Step();
        FAIL() << "the unknown command went by";
    } catch (const engine::ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "test.script:2: unknown command \"no-such-command\"");
    }
}

}  // namespace
