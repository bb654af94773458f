/*
 * Drives the static 2D audio calls and checks them against the players they create and the events
 * the audio device records. The first call puts four players on the game manager's object, and
 * later calls reuse them. Clips are small WAV files written into the fixture's temporary
 * resources. Reading the events also empties the list, so each check covers only what happened
 * since the last one, and a bare call to Events() throws away the events of a test's preparation.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/null/NullAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/FrameworkFixture.h"
#include "framework/assets/AudioSystem2D.h"
#include "framework/core/GameManager.h"

using engine::AudioEvent;
using engine::AudioSource;
using Vesk::Basic::AudioSystem2D;
using Vesk::Basic::GameManager;

namespace {

// A one-second mono 16-bit PCM WAV file of silence.
std::string Wav() {
    // One second at 8000 samples of two bytes each: 16000 bytes of data.
    const std::uint32_t rate = 8000, samples = 8000, dataBytes = samples * 2;
    std::string out;
    // WAV numbers are little-endian. Shifting the bytes out one by one gives that order on any
    // host: 16036 becomes A4 3E 00 00.
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // Counts everything after this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // header, then the samples.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    // The format chunk's 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame and bits per sample. They depend on each other, so changing the sample size or
    // channel count means changing several of them.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    out.append(dataBytes, '\0');
    return out;
}

class AudioSystem2DTest : public framework_test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The device is shared by the whole process, so the one in use is dropped at both ends of
        // a test.
        engine::AudioDevice::Set(nullptr);
        for (const char* clip : {"Music/a", "Music/b", "Music/c"}) Put(std::string(clip) + ".wav", Wav());
    }
    void TearDown() override {
        // The engine goes first, so players stopped during its tear-down still report to this
        // test's device.
        FrameworkTest::TearDown();
        engine::AudioDevice::Set(nullptr);
    }
    // The players on the game manager's object: numbered 0 and 1, one-shot, background.
    static std::vector<AudioSource*> Players() {
        // The tests index this list, so they rely on the order in which the players were added.
        // Instance() is also called here, so ask IsAlive() before this when the manager's absence
        // matters.
        return GameManager::Instance()->gameObject().GetComponents<AudioSource>();
    }
    // What the players were asked to do, as "Play Music/a", "OneShot Music/b", "Stop Music/a".
    static std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const AudioEvent& e : engine::AudioDevice::Current().events()) {
            // Whatever is neither Play nor OneShot is reported as Stop; a new kind of event would
            // need its own branch.
            const char* kind = e.kind == AudioEvent::Kind::Play ? "Play" : e.kind == AudioEvent::Kind::OneShot ? "OneShot" : "Stop";
            out.push_back(std::string(kind) + " " + e.clipPath);
        }
        engine::AudioDevice::Current().clearEvents();
        return out;
    }
    // Setting the same root again makes the store forget what it has read, so only the audio
    // system's own cache can still supply a clip whose file is gone.
    void ForgetStoreCache() const { engine::ResourcesStore::Instance().SetRoot(TempPath() / "Resources"); }
    using Events_t = std::vector<std::string>;
};

TEST_F(AudioSystem2DTest, FirstUseAddsFourFlatFullVolumePlayersToTheGameManager) {
    ASSERT_FALSE(GameManager::IsAlive());
    // Even a stop with nothing to stop creates the manager and its players.
    AudioSystem2D::StopPlayBackground();
    ASSERT_TRUE(GameManager::IsAlive());
    const auto players = Players();
    ASSERT_EQ(players.size(), 4u);
    const std::vector<bool> loops{false, false, false, true};
    for (std::size_t i = 0; i < players.size(); ++i) {
        EXPECT_EQ(players[i]->spatialBlend(), 0.0f) << i;
        EXPECT_EQ(players[i]->volume(), 1.0f) << i;
        EXPECT_EQ(players[i]->loop(), loops[i]) << i;
    }
    AudioSystem2D::PlayShot("Music/a");
    // Still four: playing reuses the players.
    EXPECT_EQ(Players().size(), 4u);
}

TEST_F(AudioSystem2DTest, NumberedChannelsPlayOneClipEachAndCutTheOneBefore) {
    AudioSystem2D::PlayNormal("Music/c", 1);
    AudioSystem2D::PlayNormal("Music/a", 0);
    AudioSystem2D::PlayNormal("Music/b", 0);
    const auto players = Players();
    EXPECT_TRUE(players[0]->IsPlayingClip("Music/b"));
    EXPECT_FALSE(players[0]->IsPlayingClip("Music/a"));
    EXPECT_TRUE(players[1]->IsPlayingClip("Music/c"));
    EXPECT_FALSE(players[0]->loop());
    // Channel 0 stops its old clip before it starts the new one. There is no stop for "Music/c",
    // since channel 1 is left alone.
    EXPECT_EQ(Events(), (Events_t{"Play Music/c", "Play Music/a", "Stop Music/a", "Play Music/b"}));

    AudioSystem2D::StopNormal(0);
    EXPECT_FALSE(players[0]->isPlaying());
    EXPECT_TRUE(players[1]->isPlaying());
}

TEST_F(AudioSystem2DTest, OneShotsOverlap) {
    AudioSystem2D::PlayShot("Music/a");
    AudioSystem2D::PlayShot("Music/b");
    // Both clips count as playing on this one player, and no stop comes between them.
    const AudioSource* shot = Players()[2];
    EXPECT_TRUE(shot->IsPlayingClip("Music/a"));
    EXPECT_TRUE(shot->IsPlayingClip("Music/b"));
    EXPECT_EQ(Events(), (Events_t{"OneShot Music/a", "OneShot Music/b"}));
}

TEST_F(AudioSystem2DTest, TheBackgroundLoopsRestartsOnTheSameClipAndStopsOnlyWhenPlaying) {
    AudioSystem2D::StopPlayBackground();
    EXPECT_TRUE(Events().empty());
    AudioSystem2D::PlayBackground("Music/a");
    AudioSystem2D::PlayBackground("Music/a");
    const AudioSource* background = Players()[3];
    EXPECT_TRUE(background->isPlaying());
    EXPECT_TRUE(background->loop());
    // Asking for the clip already playing starts it again from a stop; it is not ignored.
    EXPECT_EQ(Events(), (Events_t{"Play Music/a", "Stop Music/a", "Play Music/a"}));
    AudioSystem2D::StopPlayBackground();
    EXPECT_FALSE(background->isPlaying());
    EXPECT_EQ(Events(), (Events_t{"Stop Music/a"}));
}

// One wrong channel number and the way it fails. The two flags are separate because a call may
// throw with or without writing to the log.
struct ChannelCase {
    const char* label;
    bool play;
    int number;
    bool outOfRange;  // else the runtime error "PlayAudioNormal() error!"
    bool logged;
};

class AudioSystem2DChannels : public AudioSystem2DTest, public ::testing::WithParamInterface<ChannelCase> {};

// Channels are 0 and 1. Playing on 2 logs and throws out_of_range, stopping 2 throws the runtime
// error without a log line, and -1 throws out_of_range unlogged either way. In all four cases the
// clip on channel 0 plays on.
TEST_P(AudioSystem2DChannels, AWrongChannelNumberFailsAndChangesNothing) {
    const ChannelCase& c = GetParam();
    AudioSystem2D::PlayNormal("Music/a", 0);
    Events();
    // Opened after the preparation, so it holds only what the call under test logs.
    engine::LogCapture log;
    try {
        if (c.play)
            AudioSystem2D::PlayNormal("Music/b", c.number);
        else
            AudioSystem2D::StopNormal(c.number);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range&) {
        // out_of_range is a logic_error and not a runtime_error, so the two handlers cannot take
        // each other's case.
        EXPECT_TRUE(c.outOfRange);
    } catch (const std::runtime_error& e) {
        EXPECT_FALSE(c.outOfRange);
        EXPECT_STREQ(e.what(), "PlayAudioNormal() error!");
    }
    EXPECT_EQ(log.Contains("PlayAudioNormal() error!"), c.logged);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Players()[0]->IsPlayingClip("Music/a"));
}

// The labels become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, AudioSystem2DChannels,
                         ::testing::Values(ChannelCase{"PlayBeyondTheLast", true, 2, true, true},
                                           ChannelCase{"PlayNegative", true, -1, true, false},
                                           ChannelCase{"StopBeyondTheLast", false, 2, false, false},
                                           ChannelCase{"StopNegative", false, -1, true, false}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(AudioSystem2DTest, EmptyPathsPlayNothing) {
    AudioSystem2D::PlayBackground("");
    AudioSystem2D::PlayShot("");
    AudioSystem2D::PlayNormal("", 7);  // the path is looked at first
    EXPECT_TRUE(Events().empty());
}

TEST_F(AudioSystem2DTest, EveryClipIsLoadedOncePerRunAndAMissingOneStaysSilent) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back("Sfx/s" + std::to_string(i));
        Put(paths.back() + ".wav", Wav());
    }
    for (const std::string& p : paths) AudioSystem2D::PlayShot(p);
    AudioSystem2D::PlayNormal("Sfx/later", 1);
    // Twelve and not thirteen: "Sfx/later" has no file yet, so its play sends nothing.
    EXPECT_EQ(Events().size(), 12u);

    // The files change places: the twelve played clips vanish and the missing one appears. The
    // same counts as before show that both the loaded clips and the failed lookup were remembered.
    std::filesystem::remove_all(TempPath() / "Resources" / "Sfx");
    Put("Sfx/later.wav", Wav());
    ForgetStoreCache();
    for (const std::string& p : paths) AudioSystem2D::PlayShot(p);  // from the cache
    AudioSystem2D::PlayNormal("Sfx/later", 1);                       // still cached as none
    EXPECT_EQ(Events().size(), 12u);
    EXPECT_FALSE(Players()[1]->isPlaying());
}

TEST_F(AudioSystem2DTest, APreparedClipIsReadAheadAndAFaultyOneIsLeftToItsPlayToReport) {
    AudioSystem2D::PrepareClip("Music/a");
    // The cast is to a reference, so another kind of device fails the test with an exception.
    const auto& device = dynamic_cast<const engine::NullAudioDevice&>(engine::AudioDevice::Current());
    EXPECT_EQ(device.PreparedPaths(), (Events_t{"Music/a"}));
    // The play takes the clip looked up ahead: the file and the store's copy are gone by then.
    std::filesystem::remove(TempPath() / "Resources" / "Music" / "a.wav");
    ForgetStoreCache();
    AudioSystem2D::PlayShot("Music/a");
    EXPECT_EQ(Events(), (Events_t{"OneShot Music/a"}));

    // Starts like a WAV file but cannot be loaded as one.
    Put("Music/bad.wav", "RIFF but no WAVE");
    engine::LogCapture log;
    AudioSystem2D::PrepareClip("Music/bad");
    AudioSystem2D::PrepareClip("Music/none");
    // Preparing stays quiet about both the broken clip and the absent one; the error is logged
    // only when the broken one is played.
    EXPECT_TRUE(log.Lines().empty());
    AudioSystem2D::PlayShot("Music/bad");
    EXPECT_TRUE(log.Contains("LoadAsset() is error! assetPath = Music/bad"));
    EXPECT_TRUE(Events().empty());
}

TEST_F(AudioSystem2DTest, ClearDestroysThePlayersForGoodAndLaterCallsDoNothing) {
    AudioSystem2D::PlayBackground("Music/a");
    AudioSystem2D::PlayNormal("Music/b", 1);
    Events();
    AudioSystem2D::Clear();
    // Clearing stops the players in list order: channel 1 comes before the background, though the
    // background was started first.
    EXPECT_EQ(Events(), (Events_t{"Stop Music/b", "Stop Music/a"}));
    // The stops are reported at once, but the players are checked only after a frame has completed
    // their removal.
    Frame();
    EXPECT_TRUE(Players().empty());

    // Unlike the first use, these calls do not create the players again.
    AudioSystem2D::PlayBackground("Music/a");
    AudioSystem2D::PlayShot("Music/a");
    AudioSystem2D::PlayNormal("Music/a", 0);
    AudioSystem2D::StopNormal(1);
    AudioSystem2D::StopPlayBackground();
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Players().empty());
    EXPECT_THROW(AudioSystem2D::StopNormal(2), std::runtime_error);  // numbers are still checked
}

TEST_F(AudioSystem2DTest, PlaybackGoesOnAcrossSceneLoads) {
    engine::SceneManager::SetBuildList({{"Other", [](engine::Scene&) {}}});
    AudioSystem2D::PlayBackground("Music/a");
    engine::SceneManager::LoadScene("Other");
    Frame();
    // The same four players: none went with the old scene and none were added.
    ASSERT_EQ(Players().size(), 4u);
    EXPECT_TRUE(Players()[3]->isPlaying());
}

}  // namespace
