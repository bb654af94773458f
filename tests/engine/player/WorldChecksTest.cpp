/*
 * Runs short scripts through a ScriptRunner against a live world holding one walker, whose
 * position, animator and log lines the scripts check. Play parses the text, gives the runner a
 * host whose frame callback steps the fixture's engine, and returns the status: 0 when all checks
 * held, 1 when one failed. Words the runner cannot accept raise ScriptError instead. Each Play has
 * a new runner, but the world carries on from one Play to the next within a test.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/player/Script.h"
#include "engine/player/ScriptRunner.h"
#include "support/EngineFixture.h"

namespace {

using engine::Script;
using engine::ScriptError;
using engine::ScriptHost;
using engine::ScriptRunner;

// Logs one line a frame, as a game's diagnostics would.
class Ticker : public engine::Component {
protected:
    void Update() override { engine::Log::Info("tick " + std::to_string(engine::Time::frameCount())); }
};

// A walker at (1, 2, 3) with an animator whose "walk" is true and whose "attack" is fired.
class WorldChecksTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Animator::RegisterKind();
        engine::GameObject* walker = engine::GameObject::Create("Walker");
        walker->transform().SetPosition({1, 2, 3});
        auto* animator = walker->AddComponent<engine::Animator>();
        // Only names declared in these two lists are known to the animator; a later test asks for
        // run, which is in neither, and expects an error.
        animator->SetBools({"walk"});
        animator->SetTriggers({"attack"});
        animator->SetBool("walk", true);
        animator->SetTrigger("attack");
        walker->AddComponent<Ticker>();
    }

    // A ScriptError passes straight through to the caller, and passed is then left as it was.
    int Play(const std::string& text, int* passed = nullptr) {
        ScriptHost host;
        host.frame = [this] { Frame(); };
        ScriptRunner runner(Script::Parse(text, "test.script"), std::move(host));
        const int status = runner.Run();
        if (passed) *passed = runner.passed();
        return status;
    }
};

TEST_F(WorldChecksTest, ChecksOfPositionAnimatorAndLogPassAndFailAsTheWorldStands) {
    // The last number of expect-position is the tolerance: 1.3 is 0.3 away from 1 and passes at
    // 0.5, while -1 is 2 away and fails. An object that does not exist is a failed check, not an
    // error.
    const struct {
        const char* script;
        int status;
    } cases[] = {
        {"expect-position Walker 1 2 3 0", 0},
        {"expect-position Walker 1.3 2 3 0.5", 0},
        {"expect-position Walker -1 2 3 0.5", 1},
        {"expect-position Nobody 1 2 3 1", 1},
        {"expect-animator Walker walk yes", 0},
        {"expect-animator Walker walk no", 1},
        {"expect-animator Walker attack yes", 0},
        {"frames 1\nexpect-log-contains \"tick \"", 0},
        {"expect-log-contains tick", 1},  // nothing has run yet
        {"frames 2\nexpect-log-contains tick\nexpect-log-contains tick", 1},  // each line is looked at once
    };
    // The walker has already ticked in an earlier row when expect-log-contains runs alone, so its
    // status of 1 also shows that a new runner does not see lines logged before it. In the last
    // row two ticks are logged, and the first check uses up both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Play(c.script), c.status);
    }
}

TEST_F(WorldChecksTest, RepeatRunsOneCommandTheGivenNumberOfTimes) {
    const long long before = engine::Time::frameCount();
    int passed = 0;
    // Five times frames 2 gives the 10 frames counted below. The check under repeat 0 would fail
    // if it ran, so status 0 shows that it is skipped; frames commands do not add to passed.
    EXPECT_EQ(Play("repeat 5 frames 2\nrepeat 3 expect-animator Walker walk yes\nrepeat 0 expect-animator Walker walk no", &passed), 0);
    EXPECT_EQ(engine::Time::frameCount() - before, 10);
    EXPECT_EQ(passed, 3);
    // A failed check stops the repeats with the rest of the script.
    EXPECT_EQ(Play("repeat 4 expect-animator Walker walk no", &passed), 1);
    EXPECT_EQ(passed, 0);
}

// Unlike a failed check, which ends in status 1, these scripts must throw. For repeat 2 fly the
// message has to name the inner command, not repeat.
TEST_F(WorldChecksTest, BadWordsStopTheScriptNamingThem) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect-position Walker one 2 3 0.1", "wants a number, not \"one\""},
        {"expect-position Walker 1 2 3 -1", "wants a number of 0 or more"},
        {"expect-animator Walker run yes", "run"},
        {"expect-animator Walker walk maybe", "wants yes or no"},
        {"repeat x frames 1", "wants a whole number"},
        {"repeat 2 fly", "unknown command \"fly\""},
        {"repeat 2", "repeat wants 2 or more argument(s), not 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        try {
            Play(c.script);
            ADD_FAILURE() << "no error";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
