/*
 * Feeds IdleHeapTrim a series of frames and sleeps and counts the calls to its trim callback, so
 * no real heap is involved. Each step calls Frame() and then BeforeSleep(), the order in which a
 * change is noted and then acted on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/player/IdleHeapTrim.h"

namespace {

using engine::IdleHeapTrim;
using std::chrono::milliseconds;

TEST(IdleHeapTrim, TrimsOnlyInALongEnoughSleepAfterAChangedFrameAndNotMoreOftenThanItsInterval) {
    struct Step {
        bool changed;
        milliseconds sleep;
        bool trims;
    };
    struct Case {
        const char* name;
        milliseconds interval;
        // In the third case the 1 ms sleep leaves the change pending, so the next long sleep trims
        // although its own frame changed nothing. In the last, the 60 second interval holds back
        // even the first trim.
        std::vector<Step> steps;
    } cases[] = {
        {"a changed frame, then a sleep", milliseconds(0), {{true, milliseconds(10), true}}},
        {"nothing changed since", milliseconds(0), {{true, milliseconds(10), true}, {false, milliseconds(10), false}}},
        {"a sleep too short for it", milliseconds(0), {{true, milliseconds(1), false}, {false, milliseconds(10), true}}},
        {"within the interval", milliseconds(60'000), {{true, milliseconds(10), false}, {true, milliseconds(10), false}}},
    };
    for (const Case& c : cases) {
        int trims = 0;
        IdleHeapTrim trim(c.interval, [&] { ++trims; });
        int expected = 0;
        for (const Step& step : c.steps) {
            trim.Frame(step.changed);
            trim.BeforeSleep(step.sleep);
            expected += step.trims ? 1 : 0;
            // Comparing running totals after each step catches a trim that comes one step early or
            // late.
            EXPECT_EQ(trims, expected) << c.name;
        }
    }
}

}  // namespace
