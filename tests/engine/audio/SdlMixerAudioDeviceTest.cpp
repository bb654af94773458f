#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "engine/audio/OpenAudioDevice.h"
#include "engine/audio/sdl_mixer/SdlMixerAudioDevice.h"

namespace audio_test {
namespace {

using engine::AudioDevice;
using engine::Voice;

// Picks the SDL audio driver for one test and puts the old choice back.
class DriverChoice {
public:
    explicit DriverChoice(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverChoice() {
        if (m_old)
            ::setenv("SDL_AUDIODRIVER", m_old->c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }
    DriverChoice(const DriverChoice&) = delete;
    DriverChoice& operator=(const DriverChoice&) = delete;

private:
    std::optional<std::string> m_old;
};

class SdlMixerDevice : public AudioTest {};

TEST_F(SdlMixerDevice, OpensOnTheDummyDriverAndPlays) {
    DriverChoice driver("dummy");
    engine::LogCapture log;
    auto opened = engine::OpenAudioDevice(true);
    ASSERT_NE(dynamic_cast<engine::SdlMixerAudioDevice*>(opened.get()), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    AudioDevice::Set(std::move(opened));
    Device().SetListening(true);

    const auto clip = Clip("Music/Long", 30.0);
    const Voice voice = Device().Start(clip, 0.5f, false);
    EXPECT_TRUE(Device().IsSounding(voice));
    EXPECT_FLOAT_EQ(Device().HeardVolume(voice), 0.5f);
    Device().SetPaused(voice, true);
    EXPECT_TRUE(Device().IsPaused(voice));
    Device().SetPaused(voice, false);
    EXPECT_TRUE(Device().IsSounding(voice));
    Device().Stop(voice);
    EXPECT_FALSE(Device().IsLive(voice));
}

TEST_F(SdlMixerDevice, RecordsWhatThePlayersDoLikeTheSilentDevice) {
    DriverChoice driver("dummy");
    AudioDevice::Set(engine::OpenAudioDevice(true));
    ASSERT_NE(dynamic_cast<engine::SdlMixerAudioDevice*>(&Device()), nullptr);
    engine::AudioSource* source = Source("Speaker", Clip("Music/Long", 30.0));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    using Kind = engine::AudioEvent::Kind;
    EXPECT_EQ(Device().events(), (std::vector<engine::AudioEvent>{{Kind::Play, "Speaker", "Music/Long", 0.0},
                                                                  {Kind::Stop, "Speaker", "Music/Long", 0.0}}));
}

TEST_F(SdlMixerDevice, AllocatesMoreChannelsWhenAllAreBusy) {
    DriverChoice driver("dummy");
    auto opened = engine::OpenAudioDevice(true);
    auto* mixer = dynamic_cast<engine::SdlMixerAudioDevice*>(opened.get());
    ASSERT_NE(mixer, nullptr);
    AudioDevice::Set(std::move(opened));

    const int before = mixer->channelCount();
    const auto clip = Clip("Music/Long", 30.0);
    std::vector<Voice> voices;
    for (int i = 0; i < before + 4; ++i) voices.push_back(Device().Start(clip, 1, true));
    EXPECT_GT(mixer->channelCount(), before);
    for (Voice voice : voices) EXPECT_TRUE(Device().IsSounding(voice));

    // A stopped voice's channel is taken again, without waking the stopped voice.
    Device().Stop(voices[0]);
    const Voice next = Device().Start(clip, 1, true);
    EXPECT_TRUE(Device().IsSounding(next));
    EXPECT_FALSE(Device().IsLive(voices[0]));
}

TEST_F(SdlMixerDevice, UndecodableClipIsAnErrorNamingIt) {
    DriverChoice driver("dummy");
    AudioDevice::Set(engine::OpenAudioDevice(true));
    ASSERT_NE(dynamic_cast<engine::SdlMixerAudioDevice*>(&Device()), nullptr);
    // Headers that claim a WAV around bytes that are none.
    const auto clip = std::make_shared<engine::AudioClip>("Broken/noise.wav", std::vector<unsigned char>(64, 0x7f),
                                                          engine::AudioClip::FileType::Wav, 8000, 1, 8000);
    engine::LogCapture log;
    EXPECT_EQ(Device().Start(clip, 1, false), Voice::None);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Error);
    EXPECT_TRUE(log.Contains("\"Broken/noise.wav\" cannot be decoded")) << log.Lines()[0].text;
}

TEST_F(SdlMixerDevice, FallsBackToSilenceWithOneLineSayingWhy) {
    struct Case {
        const char* what;
        const char* driver;
        bool wantSound;
        const char* said;
    } cases[] = {
        {"sound not wanted", "dummy", false, "audio: sound is off, playing silently"},
        {"no such driver", "no-such-driver", true, "audio: SDL audio does not start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriverChoice driver(c.driver);
        engine::LogCapture log;
        auto device = engine::OpenAudioDevice(c.wantSound);
        EXPECT_NE(dynamic_cast<engine::NullAudioDevice*>(device.get()), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Info);
        EXPECT_EQ(log.Lines()[0].text.rfind(c.said, 0), 0u) << log.Lines()[0].text;
    }
}

TEST_F(SdlMixerDevice, OnlyOneCanBeOpenAtATime) {
    DriverChoice driver("dummy");
    std::string whyNot;
    auto first = engine::SdlMixerAudioDevice::Open(whyNot);
    ASSERT_NE(first, nullptr) << whyNot;
    EXPECT_EQ(engine::SdlMixerAudioDevice::Open(whyNot), nullptr);
    EXPECT_EQ(whyNot, "SDL_mixer is already open for another device");
    first.reset();
    EXPECT_NE(engine::SdlMixerAudioDevice::Open(whyNot), nullptr);
}

}  // namespace
}  // namespace audio_test
