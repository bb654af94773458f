#include "engine/core/Workers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

namespace workers = engine::workers;

TEST(WorkerSlices, StepsTakeTurnsUntilNoneHasWorkAndMayRemoveThemselves) {
    std::string done;
    int aLeft = 3, bLeft = 1;
    const int a = workers::AddStep([&] {
        if (aLeft == 0) return false;
        --aLeft;
        done += 'a';
        return true;
    });
    int b = 0;
    b = workers::AddStep([&] {
        done += 'b';
        if (--bLeft == 0) workers::RemoveStep(b);
        return true;
    });
    EXPECT_FALSE(workers::RunSlices(std::chrono::seconds(5)));
    EXPECT_EQ(done, "abaa");
    workers::RemoveStep(a);

    // With no time left, one round only: each step once.
    int calls = 0;
    const int c = workers::AddStep([&] { return ++calls < 100; });
    EXPECT_TRUE(workers::RunSlices(std::chrono::seconds(0)));
    EXPECT_EQ(calls, 1);
    workers::RemoveStep(c);
}

}  // namespace
