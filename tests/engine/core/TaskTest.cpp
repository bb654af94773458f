#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "support/EngineFixture.h"

using engine::Component;
using engine::GameObject;
using engine::NextFrame;
using engine::Task;
using engine::Time;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;

namespace {

class Host : public Component {};

struct Steps {
    std::vector<std::string> seen;
    long long frame() const { return Time::frameCount(); }
};

Task CountFrames(Steps& s, int n) {
    for (int i = 0; i < n; ++i) {
        s.seen.push_back("step" + std::to_string(i) + "@" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
    }
    s.seen.push_back("end@" + std::to_string(Time::frameCount()));
}

Task WaitGame(Steps& s, float seconds) {
    s.seen.push_back("begin");
    co_await WaitForSeconds{seconds};
    s.seen.push_back("after@" + std::to_string(Time::frameCount()));
}

Task WaitReal(Steps& s, float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    s.seen.push_back("real@" + std::to_string(Time::frameCount()));
}

struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

Task Forever(bool* destroyed) {
    Sentinel s{destroyed};
    for (;;) co_await NextFrame{};
}

Task Throws(Steps& s) {
    s.seen.push_back("before");
    co_await NextFrame{};
    throw std::runtime_error("task broke");
}

class TaskTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
    Host* host = nullptr;
    Steps s;
};

TEST_F(TaskTest, FirstStepRunsInsideTheStartingCallThenOneStepPerFrame) {
    Frame();  // frame 1
    host->StartTask(CountFrames(s, 2));
    EXPECT_EQ(s.seen, (std::vector<std::string>{"step0@1"}));
    Frames(2);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"step0@1", "step1@2", "end@3"}));
}

TEST_F(TaskTest, GameTimeWaitStandsStillWhileTheTimeScaleIsZero) {
    host->StartTask(WaitGame(s, 0.1f));
    Frames(5);
    EXPECT_EQ(s.seen.size(), 1u);
    Time::SetTimeScale(0);
    Frames(100);
    EXPECT_EQ(s.seen.size(), 1u);
    Time::SetTimeScale(1);
    Frame();  // six frames of 1/60 s make the 0.1 s
    EXPECT_EQ(s.seen.back(), "after@106");
}

TEST_F(TaskTest, UnscaledWaitGoesOnWhileTheTimeScaleIsZero) {
    Time::SetTimeScale(0);
    host->StartTask(WaitReal(s, 0.5f));
    Frames(29);
    EXPECT_TRUE(s.seen.empty());
    Frame();
    EXPECT_EQ(s.seen, (std::vector<std::string>{"real@30"}));
}

TEST_F(TaskTest, AWaitObjectCanBeAwaitedAgainAndAgain) {
    const WaitForSeconds half{0.5f};
    std::vector<long long> frames;
    auto loop = [&]() -> Task {
        for (int i = 0; i < 3; ++i) {
            co_await half;
            frames.push_back(Time::frameCount());
        }
    };
    host->StartTask(loop());
    Frames(90);
    EXPECT_EQ(frames, (std::vector<long long>{30, 60, 90}));
}

TEST_F(TaskTest, WaitsForAnAsyncOperationToFinish) {
    auto op = std::make_shared<engine::AsyncOperation>();  // finishes on its first poll
    bool resumed = false;
    auto wait = [&]() -> Task {
        co_await op;
        resumed = true;
    };
    host->StartTask(wait());
    EXPECT_FALSE(resumed);
    engine::AsyncOperation::Track(op);
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(resumed);
}

TEST_F(TaskTest, StoppingAndDeactivationEndTheTaskAndUnwindIt) {
    bool stoppedGone = false, deactivatedGone = false, otherGone = false;
    auto handle = host->StartTask(Forever(&stoppedGone));
    host->StartTask(Forever(&deactivatedGone));
    auto* other = GameObject::Create("Other")->AddComponent<Host>();
    other->StartTask(Forever(&otherGone));
    Frames(2);
    host->StopTask(handle);
    EXPECT_TRUE(stoppedGone);
    EXPECT_FALSE(deactivatedGone);
    host->SetEnabled(false);  // disabling alone keeps tasks
    Frame();
    EXPECT_FALSE(deactivatedGone);
    host->gameObject().SetActive(false);
    EXPECT_TRUE(deactivatedGone);
    EXPECT_FALSE(otherGone);
    EXPECT_THROW(host->StartTask(Forever(&otherGone)), std::runtime_error);
    // The other host's task ends with its object, before the flags it writes go out of scope.
    engine::Object::Destroy(&other->gameObject());
    Frame();
    EXPECT_TRUE(otherGone);
}

TEST_F(TaskTest, DestroyingTheHostEndsItsTasks) {
    bool gone = false;
    host->StartTask(Forever(&gone));
    engine::Object::Destroy(&host->gameObject());
    Frame();
    EXPECT_TRUE(gone);
}

TEST_F(TaskTest, ATaskThatStopsItsOwnHostEndsAfterThatStep) {
    bool gone = false;
    auto self = [&]() -> Task {
        Sentinel guard{&gone};
        co_await NextFrame{};
        host->gameObject().SetActive(false);
        s.seen.push_back("still in step");
        co_await NextFrame{};
        s.seen.push_back("never");
    };
    host->StartTask(self());
    Frames(3);
    EXPECT_TRUE(gone);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"still in step"}));
}

TEST_F(TaskTest, AnExceptionEndsOnlyThatTask) {
    host->StartTask(Throws(s));
    host->StartTask(CountFrames(s, 3));
    Frames(4);
    EXPECT_EQ(engine::CaughtErrors::Count(), 1u);
    EXPECT_EQ(engine::CaughtErrors::Since(0)[0].message, "task broke");
    EXPECT_EQ(s.seen.back(), "end@3");
}

// --- delayed calls -----------------------------------------------------------------------

class Delayed : public Component {
public:
    int rings = 0;
    void Ring() { ++rings; }
};

TEST_F(TaskTest, DelayedCallsByMemberAndByNameFollowGameTime) {
    engine::TypeRegistry::Instance().Register<Delayed>("TaskTestDelayed").Method("Ring", &Delayed::Ring);
    auto* d = GameObject::Create("D")->AddComponent<Delayed>();
    d->Invoke([d] { d->Ring(); }, 0.5f);
    d->Invoke("Ring", 1.0f);
    EXPECT_THROW(d->Invoke("NoSuchMethod", 1.0f), std::invalid_argument);
    Frames(29);
    EXPECT_EQ(d->rings, 0);
    Frame();
    EXPECT_EQ(d->rings, 1);
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(d->rings, 1);
    Time::SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(d->rings, 2);
    EXPECT_FALSE(d->IsInvoking());
}

TEST_F(TaskTest, DelayedCallsRunInTheOrderTheyAreDueThenInTheOrderAsked) {
    auto* d = GameObject::Create("D")->AddComponent<Delayed>();
    auto* other = GameObject::Create("Other")->AddComponent<Delayed>();
    std::string order;
    const auto mark = [&](char c) { return [&order, c] { order += c; }; };
    d->Invoke(mark('d'), 0.3f);
    other->Invoke(mark('x'), 0.1f);
    d->Invoke(mark('a'), 0.1f);
    other->Invoke(mark('y'), 0.2f);
    d->Invoke(mark('e'), 0.3f);
    d->Invoke(mark('b'), 0.1f);
    d->Invoke([&] {
        order += 'c';
        d->Invoke(mark('f'), 0.0f);  // asked for while the due calls run: waits for the next frame
    }, 0.2f);
    other->CancelInvoke();
    Frame(0.3);
    EXPECT_EQ(order, "abcde");
    Frame();
    EXPECT_EQ(order, "abcdef");
    EXPECT_FALSE(d->IsInvoking());
    EXPECT_FALSE(other->IsInvoking());
}

TEST_F(TaskTest, ACallCancelledByAnotherDueInTheSameFrameDoesNotRun) {
    auto* d = GameObject::Create("D")->AddComponent<Delayed>();
    auto* other = GameObject::Create("Other")->AddComponent<Delayed>();
    std::string order;
    d->Invoke([&] {
        order += 'a';
        other->CancelInvoke();
    }, 0.1f);
    other->Invoke([&] { order += 'x'; }, 0.1f);
    Frame(0.2);
    EXPECT_EQ(order, "a");
    EXPECT_FALSE(other->IsInvoking());
    // Its count of waiting calls is right again: one asked for now is waiting until it runs.
    other->Invoke([&] { order += 'y'; }, 0.1f);
    EXPECT_TRUE(other->IsInvoking());
    Frame(0.2);
    EXPECT_EQ(order, "ay");
    EXPECT_FALSE(other->IsInvoking());
}

TEST_F(TaskTest, DelayedCallsGoWithTheirComponent) {
    auto* d = GameObject::Create("D")->AddComponent<Delayed>();
    d->Invoke([d] { d->Ring(); }, 0.1f);
    engine::Object::Destroy(&d->gameObject());
    Frames(20);
    EXPECT_EQ(engine::CaughtErrors::Count(), 0u);
}

// --- time and physics ---------------------------------------------------------------------

class Physics : public Component {
public:
    int steps = 0;
    float seenDelta = 0;
    void FixedUpdate() override {
        ++steps;
        seenDelta = Time::deltaTime();
    }
};

TEST_F(TaskTest, PhysicsStepsFollowScaledTimeWithABoundPerFrame) {
    auto* p = GameObject::Create("P")->AddComponent<Physics>();
    Frames(60);  // one second
    EXPECT_EQ(p->steps, 50);
    EXPECT_FLOAT_EQ(p->seenDelta, 0.02f);
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(p->steps, 50);
    Time::SetTimeScale(1);
    Eng().maxPhysicsStepsPerFrame = 3;
    Frame(0.25);
    EXPECT_EQ(p->steps, 53);
}

// A stall counts as the maximum in game time, so the game does not leap; unscaled time counts
// the real time that passed, so a wait in it ends when it should.
TEST_F(TaskTest, AFrameLongerThanTheMaximumCountsAsTheMaximumInGameTimeOnly) {
    host->StartTask(WaitReal(s, 1.0f));
    Frame(2.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"real@" + std::to_string(Time::frameCount())}));
    Time::SetMaximumDeltaTime(0.1f);
    Time::SetTimeScale(0.5f);
    Frame(5.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_NEAR(Time::time(), 1.0 / 3.0 + 0.05, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 7.0, 1e-6);
    Frame(-1.0);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.0f);
    EXPECT_THROW(Time::SetTimeScale(-1), std::invalid_argument);
}

}  // namespace
