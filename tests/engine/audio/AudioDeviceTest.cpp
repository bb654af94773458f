/*
 * Steps the engine in frames of 1/8 s and asks the current device what became of each voice:
 * sounding, paused, live or forgotten. Clip lengths are multiples of the step, so a voice's end
 * falls on a known frame and the checks sit on either side of it. One test puts a recording
 * backend in place of the silent device to compare the volume asked for with the gain handed down.
 * The last one swaps devices to check that an old voice cannot reach a sound on the new one.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "AudioFixture.h"

namespace audio_test {
namespace {

using engine::AudioDevice;
using engine::Time;
using engine::Voice;

class NullDevice : public AudioTest {};

TEST_F(NullDevice, VoiceSoundsForExactlyTheClipLengthOfUnscaledTime) {
    for (float scale : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(scale);
        Time::SetTimeScale(scale);
        const auto clip = Clip("Sfx/Half", 0.5);
        const Voice voice = Device().Start(clip, 1, false);
        // Three steps reach 0.375 s of the 0.5 s clip, and the fourth lands exactly on its end,
        // where the voice already counts as over. At scale 0 game time stands still, so the same
        // result there shows that scaled time plays no part.
        Advance(3);
        EXPECT_TRUE(Device().IsSounding(voice));
        Advance(1);
        EXPECT_FALSE(Device().IsSounding(voice));
        EXPECT_FALSE(Device().IsLive(voice));
    }
}

TEST_F(NullDevice, LoopingVoiceSoundsUntilStopped) {
    const Voice voice = Device().Start(Clip("Music/Loop", 0.25), 1, true);
    Advance(40);
    EXPECT_TRUE(Device().IsSounding(voice));
    Device().Stop(voice);
    EXPECT_FALSE(Device().IsLive(voice));
}

TEST_F(NullDevice, PausedVoiceHoldsItsPlace) {
    const Voice voice = Device().Start(Clip("Sfx/Half", 0.5), 1, false);
    Advance(2);
    Device().SetPaused(voice, true);
    // Eight steps are a full second, longer than the whole clip. Only 0.25 s was used before the
    // pause, so two steps must remain after it.
    Advance(8);
    EXPECT_TRUE(Device().IsLive(voice));
    EXPECT_TRUE(Device().IsPaused(voice));
    EXPECT_FALSE(Device().IsSounding(voice));

    Device().SetPaused(voice, false);
    Advance(1);
    EXPECT_TRUE(Device().IsSounding(voice));
    Advance(1);
    EXPECT_FALSE(Device().IsLive(voice));
}

TEST_F(NullDevice, UpdateForgetsOnlyEndedVoices) {
    const auto clip = Clip("Sfx/Short", 0.125);
    const Voice ended = Device().Start(clip, 1, false);
    const Voice looping = Device().Start(clip, 1, true);
    Advance(2);
    Device().Update();
    EXPECT_FALSE(Device().IsLive(ended));
    EXPECT_TRUE(Device().IsSounding(looping));
    // A forgotten voice takes no further orders.
    Device().SetPaused(ended, true);
    EXPECT_FALSE(Device().IsPaused(ended));
}

// Reports what the base hands to the backend, to show the gain that reaches the speakers.
class ProbeDevice final : public AudioDevice {
public:
    // An entry stands for a live voice: starting adds it, stopping erases it, and VoiceLive looks
    // for it. Reading with operator[] adds a missing voice at 0 and so makes it live.
    std::map<Voice, float> gains;

protected:
    bool StartVoice(Voice voice, const std::shared_ptr<const engine::AudioClip>&, float gain, bool) override {
        gains[voice] = gain;
        return true;
    }
    void StopVoice(Voice voice) override { gains.erase(voice); }
    bool VoiceLive(Voice voice) const override { return gains.count(voice) != 0; }
    void PauseVoice(Voice, bool) override {}
    void SetVoiceGain(Voice voice, float gain) override { gains[voice] = gain; }
};

TEST_F(NullDevice, HeardVolumeIsZeroUntilListeningAndClamped) {
    auto probe = std::make_unique<ProbeDevice>();
    // Taken before the move, since Set takes over the pointer. The reference holds only while the
    // probe is the current device.
    ProbeDevice& device = *probe;
    AudioDevice::Set(std::move(probe));
    const auto clip = Clip("Sfx/Half", 0.5);

    const Voice voice = device.Start(clip, 0.5f, false);
    EXPECT_FLOAT_EQ(device.Volume(voice), 0.5f);
    EXPECT_FLOAT_EQ(device.HeardVolume(voice), 0.0f);
    EXPECT_FLOAT_EQ(device.gains[voice], 0.0f);

    device.SetListening(true);
    EXPECT_FLOAT_EQ(device.HeardVolume(voice), 0.5f);
    EXPECT_FLOAT_EQ(device.gains[voice], 0.5f);

    struct Case {
        float asked, kept;
    } cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    // The 0.25 case must stay last, because the checks after the loop expect that volume to be
    // kept while the gain drops to 0.
    for (const Case& c : cases) {
        device.SetVolume(voice, c.asked);
        EXPECT_FLOAT_EQ(device.gains[voice], c.kept) << c.asked;
    }

    device.SetListening(false);
    EXPECT_FLOAT_EQ(device.gains[voice], 0.0f);
    EXPECT_FLOAT_EQ(device.Volume(voice), 0.25f);
}

TEST_F(NullDevice, VoicesOfAReplacedDeviceNameNothingOnTheNewOne) {
    // Looping, so the voice cannot have run out by itself. If the new device gave out the same
    // voice again, the late Stop below would silence the fresh sound.
    const Voice old = Device().Start(Clip("Music/Loop", 0.25), 1, true);
    AudioDevice::Set(std::make_unique<engine::NullAudioDevice>());
    const Voice fresh = Device().Start(Clip("Music/Other", 0.25), 1, true);
    EXPECT_NE(old, fresh);
    EXPECT_FALSE(Device().IsLive(old));
    Device().Stop(old);
    EXPECT_TRUE(Device().IsSounding(fresh));
}

}  // namespace
}  // namespace audio_test
