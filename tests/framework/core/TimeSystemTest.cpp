/*
 * Checks the delayed callbacks of TimeSystem by running frames of known length and reading the
 * text the callbacks leave behind. Note makes an action that appends its tag to m_fired, so one
 * string shows which callbacks ran, how often and in what order. The tests cover ignored requests,
 * order within a step, scaled and unscaled time, pausing through GameManager and a callback that
 * throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/FrameworkFixture.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Time.h"
#include "framework/core/GameManager.h"
#include "framework/core/TimeSystem.h"

using Vesk::Basic::GameManager;
using Vesk::Basic::MyAction;
using Vesk::Basic::TimeSystem;

namespace {

// Frames of a quarter second: sums of them are exact in float.
constexpr double kQuarter = 0.25;

class TimeSystemTest : public framework_test::FrameworkTest {
protected:
    MyAction<> Note(const std::string& tag) {
        // The tag is copied into the action, because the string passed in is often a temporary
        // that is gone when the callback fires.
        return MyAction<>([this, tag] { m_fired += tag; });
    }
    std::string m_fired;
};

class TimeSystemIgnored : public TimeSystemTest, public ::testing::WithParamInterface<float> {};

TEST_P(TimeSystemIgnored, ADelayOfZeroOrLessNeverRuns) {
    TimeSystem::AddCallback(GetParam(), Note("x"));
    Frames(8, kQuarter);
    EXPECT_EQ(m_fired, "");
    EXPECT_EQ(TimeSystem::PendingCount(), 0);
}

// Zero is the boundary case: it is dropped like a negative delay and does not fire in the next
// step.
INSTANTIATE_TEST_SUITE_P(Delays, TimeSystemIgnored, ::testing::Values(0.0f, -1.0f));

TEST_F(TimeSystemTest, ANoneCallbackIsIgnored) {
    TimeSystem::AddCallback(1.0f, nullptr);
    EXPECT_EQ(TimeSystem::PendingCount(), 0);
}

TEST_F(TimeSystemTest, FirstUseCreatesTheGameManager) {
    ASSERT_FALSE(GameManager::IsAlive());
    // A delay of zero schedules nothing, so even an ignored request brings the manager to life.
    TimeSystem::AddCallback(0.0f, Note("x"));
    EXPECT_TRUE(GameManager::IsAlive());
}

TEST_F(TimeSystemTest, FiresOnceInTheStepThatCompletesTheDelay) {
    TimeSystem::AddCallback(1.5f, Note("x"));
    // Five frames make 1.25 s, still short of 1.5; the sixth reaches it exactly, and reaching it
    // is enough.
    Frames(5, kQuarter);
    EXPECT_EQ(m_fired, "");
    Frame(kQuarter);
    EXPECT_EQ(m_fired, "x");
    EXPECT_EQ(TimeSystem::PendingCount(), 0);
    Frames(8, kQuarter);
    EXPECT_EQ(m_fired, "x");
}

TEST_F(TimeSystemTest, CallbacksDueInOneStepFireNewestFirst) {
    TimeSystem::AddCallback(0.5f, Note("1"));
    TimeSystem::AddCallback(0.5f, Note("2"));
    TimeSystem::AddCallback(0.25f, Note("early"));
    TimeSystem::AddCallback(0.5f, Note("3"));
    Frame(kQuarter);
    EXPECT_EQ(m_fired, "early");
    Frame(kQuarter);
    // "early" left in the first step, so the three others come due together and run in the reverse
    // of the order they were added.
    EXPECT_EQ(m_fired, "early321");
}

TEST_F(TimeSystemTest, OnlyUnscaledCallbacksCountWhileTimeStandsStill) {
    TimeSystem::AddCallback(0.5f, Note("scaled"));
    TimeSystem::AddCallback(0.5f, Note("unscaled"), true);
    engine::Time::SetTimeScale(0.0f);
    // Four frames add 1 s of unscaled time but nothing to the scaled entry, which later needs its
    // full 0.5 s, two frames.
    Frames(4, kQuarter);
    EXPECT_EQ(m_fired, "unscaled");
    engine::Time::SetTimeScale(1.0f);
    Frames(2, kQuarter);
    EXPECT_EQ(m_fired, "unscaledscaled");
}

TEST_F(TimeSystemTest, ACallbackAddedWhileFiringStartsCountingInTheNextStep) {
    TimeSystem::AddCallback(0.25f, MyAction<>([this] {
                                m_fired += "first;";
                                // Added at 0.25 s, the second callback would fire at 0.5 s if the
                                // current step counted for it; it fires at 0.75 s.
                                TimeSystem::AddCallback(0.5f, Note("second"));
                            }));
    Frame(kQuarter);
    EXPECT_EQ(m_fired, "first;");
    Frame(kQuarter);
    EXPECT_EQ(m_fired, "first;");
    Frame(kQuarter);
    EXPECT_EQ(m_fired, "first;second");
}

TEST_F(TimeSystemTest, TheSameValueScheduledTwiceFiresTwice) {
    const MyAction<> once = Note("x");
    TimeSystem::AddCallback(0.25f, once);
    // Entries are not merged by their action: each request keeps its own delay.
    TimeSystem::AddCallback(0.5f, once);
    Frames(2, kQuarter);
    EXPECT_EQ(m_fired, "xx");
}

TEST_F(TimeSystemTest, PauseAndClearFreezeTheCountDownUntilResumed) {
    TimeSystem::AddCallback(0.5f, Note("x"));
    GameManager* gm = StartedGameManager();  // one 1/60 s step counted
    gm->PauseGame();
    Frames(8, kQuarter);
    EXPECT_EQ(m_fired, "");
    gm->ResumeGame();
    Frame(kQuarter);
    EXPECT_EQ(m_fired, "");  // 0.25 + 1/60 of 0.5 counted
    gm->Clear();
    Frames(8, kQuarter);
    EXPECT_EQ(m_fired, "");
    gm->ResumeGame();
    // The count goes on from where it stood: 1/60 + 0.25 + 0.25 is about 0.517, past 0.5. Clear
    // therefore suspends the entry and does not drop it.
    Frame(kQuarter);
    EXPECT_EQ(m_fired, "x");
}

TEST_F(TimeSystemTest, AFailingCallbackFiresAgainAndSkipsOlderEntriesThatStep) {
    int failures = 0;
    // Added first, so the walk from newest to oldest meets the failing entry before this one.
    TimeSystem::AddCallback(0.25f, Note("old"));
    TimeSystem::AddCallback(0.25f, MyAction<>([&failures] {
                                // Throws on the first two calls and succeeds on the third; until
                                // then the entry stays pending and is due again in each step.
                                if (++failures <= 2) throw std::runtime_error("callback failed");
                            }));
    Frame(kQuarter);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(m_fired, "");  // the walk ended at the failing, newer entry
    EXPECT_EQ(engine::CaughtErrors::Count(), 1u);
    Frame(kQuarter);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(m_fired, "");
    Frame(kQuarter);
    EXPECT_EQ(failures, 3);  // succeeds now, and the old entry is reached in the same step
    EXPECT_EQ(m_fired, "old");
    EXPECT_EQ(TimeSystem::PendingCount(), 0);
}

}  // namespace
