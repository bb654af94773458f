/*
 * Checks how the engine talks to its host: named calls go out through a Host, and answers come
 * back as messages in the HostMessages queue. The hosts under test refuse, record or imitate, and
 * the imitating one is driven by clock values passed to Tick, so no test has to wait. The current
 * host and the queue are shared by the whole process; the fixture therefore empties the queue
 * before and after each test and takes away any host that was set.
 */
#include "engine/platform/HostBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/platform/HostMessages.h"
#include "engine/platform/NoHost.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RecordingHost.h"
#include "engine/platform/SimulatedHost.h"

namespace engine {
namespace {

// What a simulated ADShowReward must post. Tests compare all three fields at once.
const HostMessage kReward{"AdEmpty", "ReceiveRewardFromAndroid", "Reward"};

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { HostMessages::TakeAll(); }
    void TearDown() override {
        HostMessages::TakeAll();
        // A null host brings back the refusing default, so a host set by one test cannot answer in
        // the next.
        Host::Set(nullptr);
    }
};

TEST_F(HostBridgeTest, NoHostRefusesEveryUseByName) {
    NoHost host;
    // Each use is paired with its exact error text, which names the call or field and tells a call
    // from a read.
    const std::pair<std::function<void()>, const char*> uses[] = {
        {[&] { host.Call("ADShowReward"); }, "no host activity: cannot call ADShowReward"},
        {[&] { host.Call("OpenStore", "page"); }, "no host activity: cannot call OpenStore"},
        {[&] { host.GetBool("EnableAD"); }, "no host activity: cannot read EnableAD"},
    };
    for (const auto& [use, message] : uses) {
        try {
            use();
            ADD_FAILURE() << "no error for: " << message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST_F(HostBridgeTest, TheCurrentHostIsNoHostUnlessAnotherIsSet) {
    EXPECT_THROW(Host::Current().Call("Ping"), std::runtime_error);

    auto recording = std::make_unique<RecordingHost>();
    // Taken before the move, because afterwards the unique_ptr is empty. It is read only while
    // this host is the current one.
    RecordingHost* installed = recording.get();
    Host::Set(std::move(recording));
    Host::Current().Call("Ping");
    EXPECT_EQ(installed->calls(), (std::vector<HostCall>{{"Ping", std::nullopt}}));

    Host::Set(nullptr);
    EXPECT_THROW(Host::Current().Call("Ping"), std::runtime_error);
}

TEST_F(HostBridgeTest, RecordingHostKeepsCallsInOrderAndAnswersFromItsTable) {
    RecordingHost host;
    host.Call("ADShowReward");
    // A call with an empty argument is not the same as a call with none: this one is kept as an
    // empty string, the one above as nullopt.
    host.Call("Share", "");
    host.Call("Share", "故事");
    EXPECT_EQ(host.calls(), (std::vector<HostCall>{{"ADShowReward", std::nullopt},
                                                   {"Share", std::string()},
                                                   {"Share", std::string("故事")}}));
    host.clearCalls();
    EXPECT_TRUE(host.calls().empty());

    // A field that was never set reads as false and does not throw, unlike with NoHost.
    EXPECT_FALSE(host.GetBool("EnableAD"));
    host.SetField("EnableAD", true);
    EXPECT_TRUE(host.GetBool("EnableAD"));
    host.SetField("EnableAD", false);
    EXPECT_FALSE(host.GetBool("EnableAD"));
    // Ten seconds would be long enough for a simulated reward, but a recording host posts nothing
    // however far the clock runs.
    host.Tick(10.0);
    EXPECT_TRUE(HostMessages::TakeAll().empty());
}

TEST_F(HostBridgeTest, SimulatedHostShowsEachCallOnOneLineAndRecordsIt) {
    SimulatedHost host;
    ::testing::internal::CaptureStderr();
    host.Call("ADShowReward");
    // The quotes and the line break must come out escaped, or one call would spread over two
    // lines. The recorded argument below stays unescaped.
    host.Call("Share", "a \"quoted\"\nline");
    const std::string shown = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(shown, "host: ADShowReward\nhost: Share(\"a \\\"quoted\\\"\\nline\")\n");
    EXPECT_EQ(host.calls(), (std::vector<HostCall>{{"ADShowReward", std::nullopt},
                                                   {"Share", std::string("a \"quoted\"\nline")}}));
    EXPECT_TRUE(host.GetBool("EnableAD"));
    EXPECT_FALSE(host.GetBool("Other"));
}

// Ticks like the engine: unscaled time as a running sum of 1/60 s frames, which after 90
// frames falls a hair short of 1.5 s in binary.
TEST_F(HostBridgeTest, SimulatedHostPostsTheRewardAtOnePointFiveSecondsAndNotBefore) {
    SimulatedHost host;
    double now = 0.0;
    const double frameTime = 1.0 / 60.0;
    // Half a second passes before the call, so a delay counted from clock zero instead of from the
    // call would post 30 frames too early.
    for (int frame = 0; frame < 30; ++frame) {
        now += frameTime;
        host.Tick(now);
    }
    const double calledAt = now;  // 0.5 s
    ::testing::internal::CaptureStderr();
    host.Call("ADShowReward");
    // A second call that posts nothing: the queue must later hold the reward alone.
    host.Call("ADShowBanner");
    ::testing::internal::GetCapturedStderr();

    int postedFrame = -1;
    std::vector<HostMessage> posted;
    // Ends at the first message; the limit of 200 frames keeps a reward that never comes from
    // looping for ever.
    for (int frame = 1; frame <= 200 && postedFrame < 0; ++frame) {
        now += frameTime;
        host.Tick(now);
        posted = HostMessages::TakeAll();
        if (!posted.empty()) postedFrame = frame;
    }
    // 90 frames of 1/60 s make 1.5 s, but with the sum a hair short a bare comparison would wait
    // until frame 91. The host must allow a little slack, yet not so much that frame 89, at about
    // 1.483 s, passes.
    EXPECT_EQ(postedFrame, 90) << "posted at " << now - calledAt << " s after the call";
    EXPECT_EQ(posted, std::vector<HostMessage>{kReward});

    for (int frame = 0; frame < 200; ++frame) host.Tick(now += frameTime);
    EXPECT_TRUE(HostMessages::TakeAll().empty()) << "the reward came twice";
}

TEST_F(HostBridgeTest, SimulatedHostTimesEachRewardFromItsOwnCall) {
    SimulatedHost host;
    ::testing::internal::CaptureStderr();
    host.Tick(1.0);
    host.Call("ADShowReward");
    host.Tick(1.2);
    host.Call("ADShowReward", "again");
    ::testing::internal::GetCapturedStderr();

    // The calls at 1.0 and 1.2 are due at 2.5 and 2.7. Asking 0.0001 s before each bounds the
    // slack from above.
    host.Tick(2.4999);
    EXPECT_TRUE(HostMessages::TakeAll().empty());
    host.Tick(2.5);
    EXPECT_EQ(HostMessages::TakeAll(), std::vector<HostMessage>{kReward});
    host.Tick(2.6999);
    EXPECT_TRUE(HostMessages::TakeAll().empty());
    // A tick that comes 2.3 s late still delivers the reward, and delivers it once.
    host.Tick(5.0);
    EXPECT_EQ(HostMessages::TakeAll(), std::vector<HostMessage>{kReward});
}

TEST_F(HostBridgeTest, MessagesAreTakenOldestFirstAndOnlyOnce) {
    HostMessages::Post({"A", "First", "1"});
    HostMessages::Post({"B", "Second", ""});
    EXPECT_EQ(HostMessages::TakeAll(), (std::vector<HostMessage>{{"A", "First", "1"}, {"B", "Second", ""}}));
    EXPECT_TRUE(HostMessages::TakeAll().empty());
}

TEST_F(HostBridgeTest, HostsAreMadeByName) {
    EXPECT_NE(dynamic_cast<NoHost*>(MakeHost("none").get()), nullptr);
    const auto recording = MakeHost("recording");
    EXPECT_NE(dynamic_cast<RecordingHost*>(recording.get()), nullptr);
    // A simulated host records calls as well, so this second cast makes sure the plain kind was
    // made.
    EXPECT_EQ(dynamic_cast<SimulatedHost*>(recording.get()), nullptr);
    EXPECT_NE(dynamic_cast<SimulatedHost*>(MakeHost("simulated").get()), nullptr);
    try {
        MakeHost("android");
        ADD_FAILURE() << "an unknown host was made";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "unknown host \"android\"; valid hosts: none, recording, simulated");
    }
}

TEST_F(HostBridgeTest, SimulatedHostAskedToQuitQuitsTheAppAfterTheSameDelay) {
    // The quit flag belongs to Platform, which this fixture does not reset. It is cleared first so
    // that an earlier request cannot pass for this one, and again at the end for the tests that
    // follow.
    Platform::ResetToDefaults();
    SimulatedHost host;
    ::testing::internal::CaptureStderr();
    host.Tick(1.0);
    host.Call("ADShowQuit");
    ::testing::internal::GetCapturedStderr();
    host.Tick(2.4999);
    EXPECT_FALSE(Platform::quitRequested());
    host.Tick(2.5);
    EXPECT_TRUE(Platform::quitRequested());
    Platform::ResetToDefaults();
}

}  // namespace
}  // namespace engine
