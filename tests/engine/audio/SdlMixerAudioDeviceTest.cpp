#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "engine/assets/Template.h"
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

class SdlMixerDevice : public AudioTest {
protected:
    // The mixer on the dummy driver as the current device.
    engine::SdlMixerAudioDevice& OpenMixer() {
        std::string whyNot;
        auto opened = engine::SdlMixerAudioDevice::Open(whyNot);
        if (!opened) throw std::runtime_error(whyNot);
        engine::SdlMixerAudioDevice& mixer = *opened;
        AudioDevice::Set(std::move(opened));
        return mixer;
    }

    DriverChoice m_driver{"dummy"};
};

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

TEST_F(SdlMixerDevice, UndecodableClipIsAnErrorNamingItWhenStartedPreparedOrNot) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "not prepared");
        // Headers that claim a WAV around bytes that are none.
        const auto clip = std::make_shared<engine::AudioClip>("Broken/noise.wav", std::vector<unsigned char>(64, 0x7f),
                                                              engine::AudioClip::FileType::Wav, 8000, 1, 8000);
        engine::LogCapture log;
        if (prepared) {
            Device().Prepare(clip);
            mixer.FinishPreparing();
            EXPECT_TRUE(log.Lines().empty());  // said when it is played, if it ever is
        }
        EXPECT_EQ(Device().Start(clip, 1, false), Voice::None);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Error);
        EXPECT_TRUE(log.Contains("\"Broken/noise.wav\" cannot be decoded")) << log.Lines()[0].text;
        EXPECT_EQ(mixer.chunkCount(), 0u);
    }
}

TEST_F(SdlMixerDevice, AClipATemplateNamesIsDecodedWhenTheTemplateIsReadAndNotAgainWhenPlayed) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    m_temp.Write("Resources/Music/Theme.wav", assets_test::Wav(kRate, 1, 16, 2 * kRate));
    m_temp.Write("Resources/UI/Speaker.prefab",
                 assets_test::FromText("<Template><Object name=\"Speaker\"><AudioSource clip=\"Music/Theme\"/></Object></Template>"));
    const auto speaker = engine::ResourcesStore::Instance().Load<engine::Template>("UI/Speaker");
    ASSERT_TRUE(speaker);
    mixer.FinishPreparing();
    EXPECT_EQ(mixer.decodedAhead(), 1);
    EXPECT_EQ(mixer.chunkCount(), 1u);

    for (int copy = 0; copy < 2; ++copy) {
        engine::AudioSource* source = speaker->Instantiate()->GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        source->Play();
        EXPECT_TRUE(source->isPlaying());
    }
    EXPECT_EQ(mixer.decodedOnStart(), 0);
    EXPECT_EQ(mixer.decodedAhead(), 1);
}

TEST_F(SdlMixerDevice, EveryClipIsDecodedOnceWhereverTheWorkerIsWhenItStarts) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    // Started in the reverse order of their reading, the last ones are still queued, or being
    // decoded, when they start: each sounds at once all the same.
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (int i = 0; i < 8; ++i) clips.push_back(Clip("Music/Clip" + std::to_string(i), 3.0));
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) EXPECT_TRUE(Device().IsSounding(Device().Start(*it, 1, false)));
    // One made in memory was never prepared: decoded when started.
    const auto own = std::make_shared<engine::AudioClip>("Own/tone.wav", assets_test::Wav(kRate, 1, 16, kRate),
                                                         engine::AudioClip::FileType::Wav, kRate, 1, kRate);
    EXPECT_TRUE(Device().IsSounding(Device().Start(own, 1, false)));
    mixer.FinishPreparing();
    EXPECT_GE(mixer.decodedOnStart(), 1);
    EXPECT_EQ(mixer.decodedAhead() + mixer.decodedOnStart(), 9);
    EXPECT_EQ(mixer.chunkCount(), 9u);
}

TEST_F(SdlMixerDevice, ReleasedClipsLetGoOfTheirDecodedSound) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    auto kept = Clip("Music/Kept", 1.0);
    auto dropped = Clip("Music/Dropped", 1.0);
    mixer.FinishPreparing();
    EXPECT_EQ(mixer.chunkCount(), 2u);
    dropped.reset();
    engine::ResourcesStore::Instance().SetRoot(m_temp.Resolve("Resources"));  // the store lets go too
    Device().Start(kept, 1, false);
    EXPECT_EQ(mixer.chunkCount(), 1u);

    // Released while still waiting for the worker: nothing of them stays once it is done.
    for (int i = 0; i < 6; ++i) Clip("Music/Brief" + std::to_string(i), 2.0);
    engine::ResourcesStore::Instance().SetRoot(m_temp.Resolve("Resources"));
    mixer.FinishPreparing();
    EXPECT_EQ(mixer.chunkCount(), 1u);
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
