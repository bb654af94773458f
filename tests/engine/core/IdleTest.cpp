/*
 * Checks the number of real seconds IdleFor() says the engine can rest. Each table case sets up
 * one situation on a Quiet component, runs a zero-length frame and compares the answer: zero while
 * something needs the very next frame, infinity when nothing is due. A separate test follows one
 * wait as frames use it up.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

namespace {

using engine::Component;
using engine::GameObject;

class Quiet : public Component {};

class Ticking : public Component {
protected:
    void Update() override {}
};

// Has a per-frame call but answers true to FollowsChangesOnly(), so it must not hold the idle time
// at zero as Ticking does.
class Following : public Component {
public:
    bool FollowsChangesOnly() const override { return true; }

protected:
    void LateUpdate() override {}
};

engine::Task WaitGame(float seconds) { co_await engine::WaitForSeconds{seconds}; }
engine::Task WaitReal(float seconds) { co_await engine::WaitForSecondsRealtime{seconds}; }
// Never finishes, so after each resume it is again waiting for the next frame.
engine::Task EveryFrame() {
    for (;;) co_await engine::NextFrame{};
}

constexpr double kNever = std::numeric_limits<double>::infinity();

struct Case {
    const char* name;
    std::function<void(engine::Engine&, Quiet&)> arrange;
    double idle;  // after one more frame
};

const Case kCases[] = {
    {"nothing waits", [](engine::Engine&, Quiet&) {}, kNever},
    {"a per-frame call", [](engine::Engine&, Quiet& q) { q.gameObject().AddComponent<Ticking>(); }, 0.0},
    {"a per-frame call that only follows changes",
     [](engine::Engine&, Quiet& q) { q.gameObject().AddComponent<Following>(); }, kNever},
    {"a task waiting a frame", [](engine::Engine&, Quiet& q) { q.StartTask(EveryFrame()); }, 0.0},
    {"a game-time wait", [](engine::Engine&, Quiet& q) { q.StartTask(WaitGame(2.0f)); }, 2.0},
    {"a game-time wait at half speed",
     [](engine::Engine& e, Quiet& q) {
         // Half speed stretches 2 game seconds to 2 / 0.5 = 4 real ones.
         e.clock().timeScale = 0.5f;
         q.StartTask(WaitGame(2.0f));
     },
     4.0},
    {"a game-time wait while time stands still",
     [](engine::Engine& e, Quiet& q) {
         // Game time does not advance at scale 0, so the wait never comes due.
         e.clock().timeScale = 0.0f;
         q.StartTask(WaitGame(2.0f));
     },
     kNever},
    {"an unscaled wait while time stands still",
     [](engine::Engine& e, Quiet& q) {
         e.clock().timeScale = 0.0f;
         q.StartTask(WaitReal(3.0f));
     },
     3.0},
    {"a delayed call and a later wait",
     [](engine::Engine& e, Quiet& q) {
         // The earlier of the two, 1.5 against 5, decides the answer.
         e.Invoke(q, [] {}, 1.5f);
         q.StartTask(WaitGame(5.0f));
     },
     1.5},
};

class IdleForTest : public testing_support::EngineTest, public ::testing::WithParamInterface<Case> {};

TEST_P(IdleForTest, IsTheTimeToTheNextDueThingOrZeroWhileSomethingRunsEveryFrame) {
    auto* quiet = GameObject::Create("Host")->AddComponent<Quiet>();
    Frame(0.05);  // starts it, and a physics step drops it from the calls it does not make
    GetParam().arrange(Eng(), *quiet);
    // Zero length, so the engine takes in the new work without using up any wait: 2.0 stays 2.0.
    Frame(0.0);
    if (GetParam().idle == kNever) EXPECT_EQ(Eng().IdleFor(), kNever);
    else EXPECT_NEAR(Eng().IdleFor(), GetParam().idle, 1e-3);
}

// Test names may hold only letters, digits and underscores and must be unique, so "a per-frame
// call" becomes a_per_frame_call.
INSTANTIATE_TEST_SUITE_P(Cases, IdleForTest, ::testing::ValuesIn(kCases), [](const ::testing::TestParamInfo<Case>& each) {
    std::string name;
    for (const char* c = each.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

class IdleForWaitTest : public testing_support::EngineTest {};

TEST_F(IdleForWaitTest, ShrinksAsTheWaitRunsOutAndIsNeverOnceItIsOver) {
    auto* quiet = GameObject::Create("Host")->AddComponent<Quiet>();
    quiet->StartTask(WaitGame(0.5f));
    Frame(0.25);
    EXPECT_NEAR(Eng().IdleFor(), 0.25, 1e-3);
    Frame(0.25);
    EXPECT_EQ(Eng().IdleFor(), kNever);
}

}  // namespace
