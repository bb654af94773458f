#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/player/FramePacer.h"

namespace {

using engine::FramePacer;
using std::chrono::milliseconds;

// Only lower bounds are checked: a loaded machine may make any frame later, never earlier.
TEST(FramePacer, FramesFollowOneFrameTimeApartAndALateOneIsNotMadeUp) {
    struct Case {
        const char* name;
        int framesBefore;
        milliseconds lateBy;  // a slow frame's work, before the frames measured
        int framesMeasured;
    } cases[] = {
        {"steady frames", 1, milliseconds(0), 6},
        {"after a frame late by four frame times", 2, milliseconds(80), 3},
    };
    for (const Case& c : cases) {
        FramePacer pacer(0.02);
        for (int i = 0; i < c.framesBefore; ++i) pacer.WaitForFrame();
        std::this_thread::sleep_for(c.lateBy);
        const auto start = FramePacer::Clock::now();
        for (int i = 0; i < c.framesMeasured; ++i) pacer.WaitForFrame();
        const auto took = FramePacer::Clock::now() - start;
        // The first measured frame may come at once (it is due, or late); each after it waits.
        EXPECT_GE(took, milliseconds(20) * (c.framesMeasured - 1)) << c.name;
    }
}

}  // namespace
