/*
 * Tests an audio device that puts off opening the real one until a clip needs it. Loading a clip
 * prepares it, a set number of frames then has to end, and the opening runs on a thread or,
 * without threads, as a slice of the main loop; starting a clip cuts this wait short. A fake
 * opener notes its calls and hands over a silent device or a reason for failing, and the tests
 * read what was prepared on the device that took over. Time advances only in frames of 1/8 s,
 * apart from the real milliseconds the opener sleeps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AudioFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OnDemandAudioDevice.h"

namespace audio_test {
namespace {

using engine::AudioDevice;
using engine::NullAudioDevice;
using engine::OnDemandAudioDevice;
using engine::Voice;
using std::chrono::milliseconds;

// The device under test, with an opener that records what it was given and gives a silent
// device after a while (or none), in an engine whose frames end with the audio system's.
class OnDemandDevice : public AudioTest {
protected:
    // The engine must be set up before a system can be added. m_system is a member of the test, so
    // it still exists when TearDown ends the engine.
    void SetUp() override {
        AudioTest::SetUp();
        Eng().AddSystem(&m_system);
    }

    // Filled in by the opener, which may be on another thread, with no lock. The tests therefore
    // read it after waiting for the device, or with threads off. It is not reset by Install, so
    // calls add up within a test.
    struct Opening {
        int calls = 0;
        std::string firstPath;
    };

    // Makes the device current and returns a reference to it, which holds only until the next
    // AudioDevice::Set. The opener captures `this` and writes to m_opening, so it must not run
    // after the test object is gone.
    OnDemandAudioDevice& Install(milliseconds takes, bool opens = true, bool threaded = true) {
        auto device = std::make_unique<OnDemandAudioDevice>([this, takes, opens](const engine::AudioClip& first, std::string& whyNot) {
            ++m_opening.calls;
            m_opening.firstPath = first.path();
            std::this_thread::sleep_for(takes);
            if (!opens) {
                whyNot = "no audio device opens: none here";
                return std::unique_ptr<AudioDevice>();
            }
            // Both returns name the base pointer type, because a lambda without a declared return
            // type needs the same type from each.
            return std::unique_ptr<AudioDevice>(std::make_unique<NullAudioDevice>());
        }, threaded);
        // Taken before the move, after which `device` is empty.
        OnDemandAudioDevice& installed = *device;
        AudioDevice::Set(std::move(device));
        return installed;
    }

    Opening m_opening;
    engine::AudioSystem m_system;
};

TEST_F(OnDemandDevice, OpensOnlyWithTheFirstClipOnceTheFrameAfterItEndsAndPreparesWhatCameMeanwhile) {
    OnDemandAudioDevice& device = Install(milliseconds(50));
    // Neither listening nor passing frames may open a device while no clip has been loaded.
    Device().SetListening(true);
    Advance(2);
    EXPECT_FALSE(device.opening());
    EXPECT_EQ(device.device(), nullptr);

    const auto first = Clip("Music/First", 1.0);
    auto released = Clip("Music/Released", 1.0);
    const auto kept = Clip("Music/Kept", 1.0);
    // Drops the test's own handle. Together with the store's release below, nothing here holds the
    // clip any more, so it is missing from the prepared list.
    released.reset();
    engine::ResourcesStore::Instance().SetRoot(m_temp.Resolve("Resources"));  // the store lets go too
    // Stops one frame short of the limit, so the next single frame shows the exact point at which
    // opening begins.
    Advance(OnDemandAudioDevice::kFramesBeforeOpening - 1);
    EXPECT_FALSE(device.opening());
    Advance(1);
    EXPECT_TRUE(device.opening());
    auto* opened = dynamic_cast<NullAudioDevice*>(device.WaitForDevice());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(m_opening.calls, 1);
    EXPECT_EQ(m_opening.firstPath, "Music/First");
    // The clips loaded during the wait are handed over in the order they were loaded.
    EXPECT_EQ(opened->PreparedPaths(), (std::vector<std::string>{"Music/First", "Music/Kept"}));

    // Prepared now, straight on the device that took over.
    const auto later = Clip("Music/Later", 1.0);
    EXPECT_EQ(opened->PreparedPaths(), (std::vector<std::string>{"Music/First", "Music/Kept", "Music/Later"}));
    EXPECT_EQ(m_opening.calls, 1);
}

TEST_F(OnDemandDevice, AClipStartedWhileTheDeviceOpensWaitsForItAndPlays) {
    struct Case {
        const char* what;
        bool prepared;  // the opening begun by preparing it, or by the start itself
    } cases[] = {{"prepared first", true}, {"started cold", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnDemandAudioDevice& device = Install(milliseconds(60));
        // Loading from the store prepares the clip, while a clip built by hand has not been
        // prepared, so Start is the first the device hears of it. Both last kRate samples, one
        // second.
        const auto clip = c.prepared ? Clip("Music/Theme", 1.0)
                                     : std::make_shared<engine::AudioClip>("Own/tone.wav", assets_test::Wav(kRate, 1, 16, kRate),
                                                                           engine::AudioClip::FileType::Wav, kRate, 1, kRate);
        EXPECT_FALSE(device.opening());  // a prepared clip waits for the frames to end
        const Voice voice = Device().Start(clip, 0.5f, false);
        // Start has waited out the opener's 60 ms, as the device is already there when it returns.
        EXPECT_NE(device.device(), nullptr);
        EXPECT_TRUE(Device().IsSounding(voice));
        Device().SetPaused(voice, true);
        // 16 frames are 2 s, twice the clip's length, so a pause that let time run on would have
        // ended it. After resuming, 7 frames make 0.875 s and the eighth makes exactly 1 s.
        Advance(16);
        EXPECT_TRUE(Device().IsPaused(voice));
        Device().SetPaused(voice, false);
        Advance(7);
        EXPECT_TRUE(Device().IsSounding(voice));
        Advance(1);
        EXPECT_FALSE(Device().IsLive(voice));  // a second of sound, held for two
    }
}

// Without threads (the browser) the opening is a slice of the main loop after the frames it
// waits for, and a clip started before that slice opens the device itself.
TEST_F(OnDemandDevice, WithoutThreadsTheOpeningRunsInTheMainLoopsSlices) {
    OnDemandAudioDevice& device = Install(milliseconds(0), true, false);
    const auto first = Clip("Music/First", 1.0);
    Advance(OnDemandAudioDevice::kFramesBeforeOpening);
    EXPECT_TRUE(device.opening());
    // Frames alone do not open the device; the opening waits for RunSlices, which runs it even
    // with a budget of zero.
    Advance(3);
    EXPECT_EQ(m_opening.calls, 0) << "opened without a slice of the loop";
    engine::workers::RunSlices(milliseconds(0));
    EXPECT_EQ(m_opening.calls, 1);
    Advance(1);
    auto* opened = dynamic_cast<NullAudioDevice*>(device.device());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->PreparedPaths(), std::vector<std::string>{"Music/First"});
    EXPECT_FALSE(engine::workers::RunSlices(milliseconds(0))) << "the opening was left among the slices";

    AudioDevice::Set(nullptr);
    OnDemandAudioDevice& cold = Install(milliseconds(0), true, false);
    // Loaded and started with no frame or slice in between, so the opening can only come from
    // Start. The count below is 2 because it includes the first device's opening.
    const Voice voice = Device().Start(Clip("Music/Second", 1.0), 1, false);
    EXPECT_NE(cold.device(), nullptr);
    EXPECT_TRUE(Device().IsSounding(voice));
    EXPECT_EQ(m_opening.calls, 2);
    // Start must also leave no opening behind among the slices, or the device would be opened
    // again.
    EXPECT_FALSE(engine::workers::RunSlices(milliseconds(0)));
}

TEST_F(OnDemandDevice, WhenNoDeviceOpensOneLineSaysWhyAndTheSilentDeviceKeepsTime) {
    engine::LogCapture log;
    OnDemandAudioDevice& device = Install(milliseconds(0), false);
    const auto clip = Clip("Music/Theme", 1.0);
    Advance(OnDemandAudioDevice::kFramesBeforeOpening);
    // Waits for the failed attempt to finish, so that the log line and the silent replacement are
    // there to be checked.
    device.WaitForDevice();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Info);
    EXPECT_EQ(log.Lines()[0].text, "audio: no audio device opens: none here; playing silently");

    auto* silent = dynamic_cast<NullAudioDevice*>(device.device());
    ASSERT_NE(silent, nullptr);
    // The replacement gets the waiting clips just as an opened device would.
    EXPECT_EQ(silent->PreparedPaths(), std::vector<std::string>{"Music/Theme"});
    const Voice voice = Device().Start(clip, 1, false);
    EXPECT_TRUE(Device().IsSounding(voice));
    // 8 frames of 1/8 s are the clip's whole second, so it ends on time although nothing is heard.
    Advance(8);
    EXPECT_FALSE(Device().IsLive(voice));
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace audio_test
