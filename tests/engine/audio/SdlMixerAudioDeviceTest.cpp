/*
 * Tests the SDL_mixer audio device on SDL's dummy driver, from the opening of the mixer to the
 * release of decoded sound. A test opens the mixer directly through OpenMixer, or takes the
 * on-demand device, which opens it once a clip needs it. Clips are prepared ahead or dealt with on
 * Start, and the mixer's counters (decodedAhead, decodedOnStart, playedInPlace, chunkCount) tell
 * which path was taken. Preparing runs beside the test, so FinishPreparing has to come before a
 * count that depends on it. The current device is global state, reached through AudioDevice::Set
 * and Device().
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "engine/assets/Template.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/audio/OnDemandAudioDevice.h"
#include "engine/audio/OpenAudioDevice.h"
#include "engine/audio/sdl_mixer/ChunkDecoder.h"
#include "engine/audio/sdl_mixer/SdlMixerAudioDevice.h"
#include "engine/audio/sdl_mixer/MixerLibrary.h"
#include "engine/core/Workers.h"

namespace audio_test {
namespace {

using engine::AudioDevice;
using engine::Voice;

// Picks the SDL audio driver for one test and puts the old choice back.
class DriverChoice {
public:
    explicit DriverChoice(const char* driver) {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) m_old = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~DriverChoice() {
        // An empty optional means the variable was not set at all, which differs from set to an
        // empty text, so it is unset again. Choices nest: one made inside a test puts back the
        // fixture's "dummy", and the fixture's puts back what the process started with.
        if (m_old)
            ::setenv("SDL_AUDIODRIVER", m_old->c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }
    // A copy would restore the variable a second time, at a moment of its own.
    DriverChoice(const DriverChoice&) = delete;
    DriverChoice& operator=(const DriverChoice&) = delete;

private:
    // The value found at construction; empty if there was none.
    std::optional<std::string> m_old;
};

// Fixture that keeps the dummy driver chosen from before the test body until the fixture is
// destroyed, so a mixer can open on a machine without sound hardware.
class SdlMixerDevice : public AudioTest {
protected:
    // The mixer on the dummy driver as the current device.
    engine::SdlMixerAudioDevice& OpenMixer() {
        std::string whyNot;
        auto opened = engine::SdlMixerAudioDevice::Open(whyNot);
        // Thrown because gtest's ASSERT macros need a function that returns void; gtest reports
        // the exception as a failure of the test, with the reason Open gave.
        if (!opened) throw std::runtime_error(whyNot);
        // Taken before the move, after which opened no longer points to the device. The device
        // object itself does not move, so the reference holds while it stays the current device.
        engine::SdlMixerAudioDevice& mixer = *opened;
        AudioDevice::Set(std::move(opened));
        return mixer;
    }

    DriverChoice m_driver{"dummy"};
};

// The program's device: nothing is loaded or opened before the first clip, which then decides
// the format; a clip in that format is played from its own bytes, another is decoded.
TEST_F(SdlMixerDevice, TheProgramsDeviceOpensWithTheFirstClipAtItsFormatAndPlays) {
    // The expected format and route per clip. The 8000 Hz clip is the odd one: the device opens at
    // 22050 Hz, the rates differ, so the clip's own bytes cannot be played and it has to be
    // decoded.
    struct Case {
        const char* what;
        int frequency, channels;
        engine::SdlMixerAudioDevice::Format opened;
        bool inPlace;
    } cases[] = {
        {"22.05 kHz mono, as the games' clips", 22050, 1, {22050, 1}, true},
        {"44.1 kHz stereo", 44100, 2, {44100, 2}, true},
        {"a low rate opens no lower than 22.05 kHz", 8000, 1, {22050, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        AudioDevice::Set(engine::OpenAudioDevice(true));
        // The cast yields null for another kind of device, for instance the silent one given when
        // sound is not wanted.
        auto* onDemand = dynamic_cast<engine::OnDemandAudioDevice*>(&Device());
        ASSERT_NE(onDemand, nullptr);
        // Listening and an Update with no clip loaded must not make the device open.
        Device().SetListening(true);
        Device().Update();
        EXPECT_FALSE(onDemand->opening());

        const std::string path = "Music/Long" + std::to_string(c.frequency) + "x" + std::to_string(c.channels);
        // The last argument counts frames: 8000 * 30 = 240000 frames at 8000 Hz last 30 seconds,
        // so the clip cannot run out during the checks below.
        m_temp.Write("Resources/" + path + ".wav", assets_test::Wav(c.frequency, c.channels, 16, c.frequency * 30));
        const auto clip = engine::ResourcesStore::Instance().Load<engine::AudioClip>(path);
        ASSERT_TRUE(clip);
        EXPECT_FALSE(onDemand->opening());  // not before the screen that named it is drawn
        // The load alone opens nothing; the opening is expected to be under way after two Updates.
        Device().Update();
        Device().Update();
        EXPECT_TRUE(onDemand->opening());
        // Blocks until the opening has ended. A failed opening leaves a silent device instead, for
        // which the cast gives null.
        auto* mixer = dynamic_cast<engine::SdlMixerAudioDevice*>(onDemand->WaitForDevice());
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(mixer->format(), c.opened);
        // Without this the worker might still be decoding, and the counts below would depend on
        // timing.
        mixer->FinishPreparing();
        Device().Update();  // takes what was decoded while the device opened
        // The two routes exclude each other: 1 and 0 for the 8000 Hz clip, 0 and 1 for the two
        // whose format the device took over.
        EXPECT_EQ(mixer->decodedAhead(), c.inPlace ? 0 : 1);
        EXPECT_EQ(mixer->playedInPlace(), c.inPlace ? 1 : 0);

        const Voice voice = Device().Start(clip, 0.5f, false);
        EXPECT_TRUE(Device().IsSounding(voice));
        EXPECT_FLOAT_EQ(Device().HeardVolume(voice), 0.5f);
        Device().SetPaused(voice, true);
        EXPECT_TRUE(Device().IsPaused(voice));
        Device().SetPaused(voice, false);
        EXPECT_TRUE(Device().IsSounding(voice));
        Device().Stop(voice);
        EXPECT_FALSE(Device().IsLive(voice));
        // Start found the clip ready by either route, so nothing was decoded at that moment.
        EXPECT_EQ(mixer->decodedOnStart(), 0);
        EXPECT_TRUE(log.Lines().empty());
        // Lets the mixer go before the next round, whose clip has to decide the format afresh; a
        // second mixer could not open beside this one.
        AudioDevice::Set(nullptr);
    }
}

// The voice holds the clip whose bytes it plays: the sound plays on after the store and the
// caller let go of it (the sanitizer build checks the mixing thread reads only live memory).
TEST_F(SdlMixerDevice, AClipPlayedFromItsBytesSoundsToItsEndAfterEveryoneLetsGo) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    // 44100 / 5 = 8820 frames, a sound of 0.2 seconds. It is written as 44.1 kHz stereo to match
    // the format the mixer opens with here; otherwise it would be decoded and playedInPlace would
    // stay 0.
    m_temp.Write("Resources/Music/Native.wav", assets_test::Wav(44100, 2, 16, 44100 / 5));
    auto clip = engine::ResourcesStore::Instance().Load<engine::AudioClip>("Music/Native");
    ASSERT_TRUE(clip);
    EXPECT_EQ(mixer.playedInPlace(), 1);
    Device().SetListening(true);
    const Voice voice = Device().Start(clip, 1, false);
    // Drops the test's reference, and SetRoot on the next line the store's, which leaves the voice
    // as the holder of the bytes.
    clip.reset();
    engine::ResourcesStore::Instance().SetRoot(m_temp.Resolve("Resources"));
    Device().Update();
    EXPECT_TRUE(Device().IsSounding(voice));
    SDL_Delay(60);  // the mixing thread reads it meanwhile
    Device().Start(Clip("Music/Other", 0.1), 1, false);  // a lookup lets go of released chunks
    // Two chunks: the native clip's, kept by its sounding voice, and that of "Music/Other".
    EXPECT_EQ(mixer.chunkCount(), 2u);
    // Polls in steps of 10 ms because the end comes from real playback. The limit of 2000 ms is
    // far beyond the 0.2 seconds of sound and keeps a voice that does not end from hanging the
    // test.
    for (int waited = 0; Device().IsLive(voice) && waited < 2000; waited += 10) SDL_Delay(10);
    EXPECT_FALSE(Device().IsLive(voice));
    Device().Update();
    Device().Start(Clip("Music/Third", 0.1), 1, false);
    // "Music/Other" and "Music/Third" make two; a count of 3 would mean the native clip's chunk
    // had outlived its voice.
    EXPECT_EQ(mixer.chunkCount(), 2u);  // the native clip's went with its voice
}

// Goes through an AudioSource and the on-demand device, to show that the events are recorded under
// the source's and the clip's names although a real mixer plays the sound.
TEST_F(SdlMixerDevice, RecordsWhatThePlayersDoLikeTheSilentDevice) {
    AudioDevice::Set(engine::OpenAudioDevice(true));
    engine::AudioSource* source = Source("Speaker", Clip("Music/Long", 30.0));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    // Checked after Play, which made the on-demand device open its mixer. The inner cast is to a
    // reference and throws if the current device is of another kind.
    ASSERT_NE(dynamic_cast<engine::SdlMixerAudioDevice*>(dynamic_cast<engine::OnDemandAudioDevice&>(Device()).device()),
              nullptr);
    using Kind = engine::AudioEvent::Kind;
    EXPECT_EQ(Device().events(), (std::vector<engine::AudioEvent>{{Kind::Play, "Speaker", "Music/Long", 0.0},
                                                                  {Kind::Stop, "Speaker", "Music/Long", 0.0}}));
}

TEST_F(SdlMixerDevice, AllocatesMoreChannelsWhenAllAreBusy) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    const int before = mixer.channelCount();
    const auto clip = Clip("Music/Long", 30.0);
    std::vector<Voice> voices;
    // Four more than there are channels, so the mixer has to grow: with 8 channels, 12 voices
    // start. The clip lasts 30 seconds, so none has ended by itself when the next one starts.
    for (int i = 0; i < before + 4; ++i) voices.push_back(Device().Start(clip, 1, true));
    EXPECT_GT(mixer.channelCount(), before);
    // The earlier voices must sound on too: growing may not cut off what is already playing.
    for (Voice voice : voices) EXPECT_TRUE(Device().IsSounding(voice));

    // A stopped voice's channel is taken again, without waking the stopped voice.
    Device().Stop(voices[0]);
    const Voice next = Device().Start(clip, 1, true);
    EXPECT_TRUE(Device().IsSounding(next));
    EXPECT_FALSE(Device().IsLive(voices[0]));
}

TEST_F(SdlMixerDevice, UndecodableClipIsAnErrorNamingItWhenStartedPreparedOrNot) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    // A new clip is made in each round, so the prepared round cannot be answered from the failure
    // of the unprepared one.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "not prepared");
        // Headers that claim a WAV around bytes that are none.
        const auto clip = std::make_shared<engine::AudioClip>("Broken/noise.wav", std::vector<unsigned char>(64, 0x7f),
                                                              engine::AudioClip::FileType::Wav, 8000, 1, 8000);
        // Errors are counted from here, so those caught earlier, in the first round too, are left
        // out.
        const std::size_t mark = engine::CaughtErrors::Count();
        if (prepared) {
            Device().Prepare(clip);
            mixer.FinishPreparing();
            EXPECT_EQ(engine::CaughtErrors::Count(), mark);  // said when it is played, if it ever is
        }
        EXPECT_EQ(Device().Start(clip, 1, false), Voice::None);
        const auto errors = engine::CaughtErrors::Since(mark);
        ASSERT_EQ(errors.size(), 1u);
        // The file, and the decoder's own reason after the colon.
        EXPECT_NE(errors[0].message.find("\"Broken/noise.wav\" cannot be decoded: "),
                  std::string::npos)
            << errors[0].message;
        // "decoded: " has 9 characters, so the position plus 9 is where the reason starts. A
        // message that ended there would have exactly that size and fail; at least one more
        // character is required.
        EXPECT_GT(errors[0].message.size(), errors[0].message.find("decoded: ") + 9) << errors[0].message;
        // A failed decoding leaves no entry behind, whether it failed on the worker or in Start.
        EXPECT_EQ(mixer.chunkCount(), 0u);
    }
}

TEST_F(SdlMixerDevice, AClipATemplateNamesIsDecodedWhenTheTemplateIsReadAndNotAgainWhenPlayed) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    m_temp.Write("Resources/Music/Theme.wav", assets_test::Wav(kRate, 1, 16, 2 * kRate));
    m_temp.Write("Resources/UI/Speaker.prefab",
                 assets_test::FromText("<Template><Object name=\"Speaker\"><AudioSource clip=\"Music/Theme\"/></Object></Template>"));
    // Reading the template loads the clip it names, and that load is what hands the clip to the
    // worker.
    const auto speaker = engine::ResourcesStore::Instance().Load<engine::Template>("UI/Speaker");
    ASSERT_TRUE(speaker);
    mixer.FinishPreparing();
    EXPECT_EQ(mixer.decodedAhead(), 1);
    EXPECT_EQ(mixer.chunkCount(), 1u);

    // Two copies of the object play the same clip: both must use the one chunk, so the counts
    // after the loop are the same as before it.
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
    // The voice's sound is checked right after Start, so Start itself must have got the chunk, by
    // taking it from the worker, waiting for it or decoding it.
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) EXPECT_TRUE(Device().IsSounding(Device().Start(*it, 1, false)));
    // One made in memory was never prepared: decoded when started.
    const auto own = std::make_shared<engine::AudioClip>("Own/tone.wav", assets_test::Wav(kRate, 1, 16, kRate),
                                                         engine::AudioClip::FileType::Wav, kRate, 1, kRate);
    EXPECT_TRUE(Device().IsSounding(Device().Start(own, 1, false)));
    mixer.FinishPreparing();
    // The clip made in memory accounts for one. How many of the other eight are decoded on Start
    // depends on how far the worker has come, so no exact number can be asked for.
    EXPECT_GE(mixer.decodedOnStart(), 1);
    // Eight loaded clips and one made in memory: a sum above 9 would mean that a clip was decoded
    // twice, by the worker and again by Start.
    EXPECT_EQ(mixer.decodedAhead() + mixer.decodedOnStart(), 9);
    EXPECT_EQ(mixer.chunkCount(), 9u);
}

TEST_F(SdlMixerDevice, ReleasedClipsLetGoOfTheirDecodedSound) {
    engine::SdlMixerAudioDevice& mixer = OpenMixer();
    auto kept = Clip("Music/Kept", 1.0);
    auto dropped = Clip("Music/Dropped", 1.0);
    mixer.FinishPreparing();
    EXPECT_EQ(mixer.chunkCount(), 2u);
    // Both references have to go, the test's here and the store's in the next line, before the
    // chunk can be released.
    dropped.reset();
    engine::ResourcesStore::Instance().SetRoot(m_temp.Resolve("Resources"));  // the store lets go too
    // Released chunks are let go of during a lookup, so a Start has to happen before the count can
    // fall from 2 to 1.
    Device().Start(kept, 1, false);
    EXPECT_EQ(mixer.chunkCount(), 1u);

    // Released while still waiting for the worker: nothing of them stays once it is done.
    for (int i = 0; i < 6; ++i) Clip("Music/Brief" + std::to_string(i), 2.0);
    engine::ResourcesStore::Instance().SetRoot(m_temp.Resolve("Resources"));
    mixer.FinishPreparing();
    // The one left is that of "Music/Kept", which the test still holds.
    EXPECT_EQ(mixer.chunkCount(), 1u);
}

TEST_F(SdlMixerDevice, FallsBackToSilenceWithOneLineSayingWhy) {
    struct Case {
        const char* what;
        const char* driver;
        bool wantSound;
        const char* said;
    } cases[] = {
        {"sound not wanted: at once", "dummy", false, "audio: sound is off, playing silently"},
        {"no such driver: when the first clip needs it", "no-such-driver", true, "audio: SDL audio does not start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the device is made, and hides the fixture's choice for this round.
        DriverChoice driver(c.driver);
        engine::LogCapture log;
        AudioDevice::Set(engine::OpenAudioDevice(c.wantSound));
        auto* onDemand = dynamic_cast<engine::OnDemandAudioDevice*>(&Device());
        EXPECT_EQ(onDemand != nullptr, c.wantSound);
        if (onDemand) {
            // Nothing may be said yet: whether SDL starts is not known until a clip needs the
            // device.
            EXPECT_TRUE(log.Lines().empty());
            // Started at once: it waits for the opening, which fails, and keeps time silently.
            const Voice voice = Device().Start(Clip("Music/Short", 1.0), 1, false);
            EXPECT_NE(dynamic_cast<engine::NullAudioDevice*>(onDemand->device()), nullptr);
            EXPECT_TRUE(Device().IsSounding(voice));
            // Carries time past the 1.0 second of the clip: the silent voice has to end by itself
            // as an audible one would.
            Advance(8);
            EXPECT_FALSE(Device().IsLive(voice));
        } else {
            EXPECT_NE(dynamic_cast<engine::NullAudioDevice*>(&Device()), nullptr);
        }
        // Fatal on failure, because the checks below read the first line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Info);
        // rfind with position 0 looks at the start of the text alone, so 0 means that the line
        // begins with the expected words.
        EXPECT_EQ(log.Lines()[0].text.rfind(c.said, 0), 0u) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find("playing silently"), std::string::npos) << log.Lines()[0].text;
        AudioDevice::Set(nullptr);
    }
}

TEST_F(SdlMixerDevice, OnlyOneCanBeOpenAtATime) {
    DriverChoice driver("dummy");
    std::string whyNot;
    auto first = engine::SdlMixerAudioDevice::Open(whyNot);
    ASSERT_NE(first, nullptr) << whyNot;
    // The refusal is a null result with the reason in whyNot, not an exception.
    EXPECT_EQ(engine::SdlMixerAudioDevice::Open(whyNot), nullptr);
    EXPECT_EQ(whyNot, "SDL_mixer is already open for another device");
    // Destroying the first device gives the mixer free again, so the next Open succeeds.
    first.reset();
    EXPECT_NE(engine::SdlMixerAudioDevice::Open(whyNot), nullptr);
}

// Without threads (the browser) clips are decoded ahead in the main loop's slices, one a step.
TEST_F(SdlMixerDevice, WithoutThreadsClipsAreDecodedAheadInTheMainLoopsSlices) {
    // SDL_mixer converts a sound to the open device's format as it loads it, so a device must be
    // open before the separate decoder below can work.
    OpenMixer();
    engine::ChunkDecoder decoder(false);
    const auto make = [](const char* path) {
        return std::make_shared<engine::AudioClip>(path, assets_test::Wav(kRate, 1, 16, kRate / 10),
                                                   engine::AudioClip::FileType::Wav, kRate, 1, kRate / 10);
    };
    const auto first = make("Own/first.wav"), second = make("Own/second.wav");
    decoder.Submit(first);
    decoder.Submit(second);
    EXPECT_FALSE(decoder.HasFinished()) << "decoded before the loop gave it a slice";
    // A budget of zero still does one step, so the loop makes progress however short its slices
    // are.
    engine::workers::RunSlices(std::chrono::seconds(0));
    std::vector<engine::ChunkDecoder::Finished> done = decoder.TakeFinished();
    ASSERT_EQ(done.size(), 1u) << "one clip a step";
    EXPECT_EQ(done[0].first, first);
    EXPECT_TRUE(done[0].second.ahead);
    // TakeFinished hands the chunk over to the caller, who has to free it; the same goes for Take
    // below.
    engine::MixerLibrary::Get().Mix_FreeChunk(done[0].second.chunk);
    // The budget is ample for the one clip left; the slices need not use it up.
    engine::workers::RunSlices(std::chrono::seconds(5));
    const std::optional<engine::ChunkDecoder::Decoded> taken = decoder.Take(*second);
    ASSERT_TRUE(taken && taken->chunk);
    // True because the slice had decoded it before Take asked for it.
    EXPECT_TRUE(taken->ahead);
    engine::MixerLibrary::Get().Mix_FreeChunk(taken->chunk);
}

}  // namespace
}  // namespace audio_test
