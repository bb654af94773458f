/*
 * Plays clips through AudioSource components and checks both the state the source reports and the
 * events the device records. A source has one main clip, which can be paused and restarted, and
 * any number of one-shots beside it. Requests made through the source are logged with object path,
 * clip path and unscaled time, while a sound that runs out logs nothing. Most tests therefore step
 * frames of 1/8 s to a clip's end and then compare the whole event list, order included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "engine/core/TypeRegistry.h"

namespace audio_test {
namespace {

using engine::AudioEvent;
using engine::AudioSource;
using Kind = engine::AudioEvent::Kind;

class AudioSourceTest : public AudioTest {};

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
    AudioSource* source = Source("Door", Clip("Sfx/Creak", 0.5));
    source->Play();
    Advance(3);
    source->Play();
    // The clock now stands at 0.75 s. The first start would have ended at 0.5 s, while the restart
    // made at 0.375 s runs until 0.875 s, one step further on.
    Advance(3);
    EXPECT_TRUE(source->isPlaying()) << "the first start would have ended by now";
    Advance(1);
    EXPECT_FALSE(source->isPlaying());
    // A restart is recorded as a second Play with no Stop between the two.
    EXPECT_EQ(Device().events(), (std::vector<AudioEvent>{{Kind::Play, "Door", "Sfx/Creak", 0.0},
                                                          {Kind::Play, "Door", "Sfx/Creak", 0.375}}));
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainClip) {
    const auto beep = Clip("Sfx/Beep", 0.25);
    const auto chime = Clip("Sfx/Chime", 0.5);
    AudioSource* source = Source("Bell", Clip("Music/Theme", 1.0));
    source->Play();
    source->PlayOneShot(beep);
    Advance(1);
    source->PlayOneShot(beep, 0.5f);
    source->PlayOneShot(chime);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->IsPlayingOneShot(*beep));
    EXPECT_TRUE(source->IsPlayingOneShot(*chime));

    Advance(1);  // the first beep ends now, at 0.25 s; the second goes on to 0.375 s
    EXPECT_TRUE(source->IsPlayingOneShot(*beep));
    // At 0.375 s both beeps are over. The chime, begun at 0.125 s, lasts until 0.625 s and the
    // theme until 1 s. IsPlayingClip finds either kind by path, main clip or one-shot.
    Advance(1);
    EXPECT_FALSE(source->IsPlayingOneShot(*beep));
    EXPECT_TRUE(source->IsPlayingClip("Sfx/Chime"));
    EXPECT_FALSE(source->IsPlayingClip("Sfx/Beep"));
    EXPECT_TRUE(source->IsPlayingClip("Music/Theme"));
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsAloneDoNotCountAsPlaying) {
    const auto beep = Clip("Sfx/Beep", 0.25);
    AudioSource* source = Source("Bell", Clip("Music/Theme", 1.0));
    source->PlayOneShot(beep);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->IsPlayingOneShot(*beep));
    // Having the theme as its clip is not enough: it was never played, so asking for it by path
    // gives false.
    EXPECT_FALSE(source->IsPlayingClip("Music/Theme"));
    EXPECT_EQ(Device().events(), (std::vector<AudioEvent>{{Kind::OneShot, "Bell", "Sfx/Beep", 0.0}}));
}

TEST_F(AudioSourceTest, StopEndsTheClipAndEveryOneShotRecordingEach) {
    const auto beep = Clip("Sfx/Beep", 0.25);
    AudioSource* source = Source("Bell", Clip("Music/Theme", 1.0));
    source->Play();
    source->PlayOneShot(beep);
    Advance(1);
    Device().clearEvents();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->IsPlayingOneShot(*beep));
    // The list is compared in order: the main clip's Stop comes first, then the one-shot's.
    EXPECT_EQ(Device().events(), (std::vector<AudioEvent>{{Kind::Stop, "Bell", "Music/Theme", 0.125},
                                                          {Kind::Stop, "Bell", "Sfx/Beep", 0.125}}));

    Device().clearEvents();
    // Nothing sounds any more, so this Stop must add no event. The clock still stands at 0.125 s,
    // which is the time the next Play carries, and eight steps then run out the 1 s clip.
    source->Stop();
    source->Play();
    Advance(8);
    source->Stop();  // the clip ended on its own: nothing left to stop
    EXPECT_EQ(Device().events(), (std::vector<AudioEvent>{{Kind::Play, "Bell", "Music/Theme", 0.125}}));
}

TEST_F(AudioSourceTest, PauseHoldsTheMainClipOnly) {
    const auto beep = Clip("Sfx/Beep", 0.25);
    AudioSource* source = Source("Radio", Clip("Music/Theme", 0.5));
    source->Play();
    source->PlayOneShot(beep);
    Advance(1);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    EXPECT_TRUE(source->IsPlayingOneShot(*beep));
    // One step of the 0.5 s clip was played before the pause. A second of waiting uses none of it,
    // so two steps after UnPause bring it to 0.375 s and the third to its end.
    Advance(8);
    source->UnPause();
    Advance(2);
    EXPECT_TRUE(source->isPlaying());
    Advance(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, SwitchingOffTheSourceStopsIt) {
    const std::vector<std::pair<const char*, std::function<void(AudioSource&)>>> offs = {
        {"disabled", [](AudioSource& s) { s.SetEnabled(false); }},
        {"object deactivated", [](AudioSource& s) { s.gameObject().SetActive(false); }},
        {"object destroyed", [](AudioSource& s) { engine::Object::Destroy(&s.gameObject()); }},
        {"component destroyed", [](AudioSource& s) { engine::Object::DestroyImmediate(&s); }},
    };
    const auto clip = Clip("Music/Loop", 0.25);
    for (const auto& [how, off] : offs) {
        SCOPED_TRACE(how);
        Device().clearEvents();
        AudioSource* source = Source("Speaker", clip);
        source->SetLoop(true);
        source->Play();
        // Read before the switch-off, because the source may no longer exist afterwards. From
        // there on only the device is asked.
        const engine::Voice voice = source->voice();
        off(*source);
        // The frame gives a removal that is not carried out within the call itself time to happen.
        Frame(kStep);
        EXPECT_FALSE(Device().IsLive(voice));
        // Play and Stop, nothing else. The ASSERT also guards the reads of element 1 below.
        ASSERT_EQ(Device().events().size(), 2u);
        EXPECT_EQ(Device().events()[1].kind, Kind::Stop);
        EXPECT_EQ(Device().events()[1].objectPath, "Speaker");
    }
}

TEST_F(AudioSourceTest, EventsCarryTheObjectPathAndUnscaledTime) {
    engine::Time::SetTimeScale(0.5f);
    auto* panel = engine::GameObject::Create("Panel");
    AudioSource* source = Source("Button", Clip("UI/Click", 0.25), &panel->transform());
    // Four steps are 0.5 s unscaled but only 0.25 s at this time scale, so the expected times tell
    // the two clocks apart.
    Advance(4);
    source->PlayOneShot(source->clip());
    source->Play();
    // One call ends both the one-shot and the main clip. They share a clip, yet each gets a Stop
    // event of its own.
    source->Stop();
    const std::vector<AudioEvent> want = {{Kind::OneShot, "Panel/Button", "UI/Click", 0.5},
                                          {Kind::Play, "Panel/Button", "UI/Click", 0.5},
                                          {Kind::Stop, "Panel/Button", "UI/Click", 0.5},
                                          {Kind::Stop, "Panel/Button", "UI/Click", 0.5}};
    EXPECT_EQ(Device().events(), want);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWheneverTheSourceGoesLive) {
    const auto clip = Clip("Music/Theme", 1.0);
    // The flag is off by default. This source never plays, so it adds nothing to the event count
    // at the end.
    EXPECT_FALSE(Source("Plain", clip)->playOnAwake());

    auto* go = engine::GameObject::Create("Jukebox");
    // Inactive before the component is added, so the clip and the flag are both set before the
    // source first goes live.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->SetPlayOnAwake(true);
    EXPECT_FALSE(source->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Device().events().size(), 3u);  // play, stop, play
}

TEST_F(AudioSourceTest, VolumeAndMuteReachTheVoice) {
    // Without this the heard volume would be 0 whatever the source asks for. No audio system runs
    // in this fixture to set it.
    Device().SetListening(true);
    AudioSource* source = Source("Radio", Clip("Music/Theme", 1.0));
    source->SetVolume(0.5f);
    source->Play();
    EXPECT_FLOAT_EQ(Device().HeardVolume(source->voice()), 0.5f);
    source->SetVolume(3.0f);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_FLOAT_EQ(Device().HeardVolume(source->voice()), 1.0f);
    // Muting takes the sound away but not the voice, which goes on running.
    source->SetMute(true);
    EXPECT_FLOAT_EQ(Device().HeardVolume(source->voice()), 0.0f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, BadRequestsAreErrorsThatNameTheSource) {
    engine::LogCapture log;
    const auto clip = Clip("Sfx/Beep", 0.25);
    // Each source has a single thing wrong: this one is enabled but has no clip, the other has a
    // clip but is disabled. Each message can thus come from one cause only.
    AudioSource* empty = Source("Empty");
    empty->Play();
    empty->PlayOneShot(nullptr);
    AudioSource* off = Source("Off", clip);
    off->SetEnabled(false);
    off->Play();
    off->PlayOneShot(clip);

    EXPECT_TRUE(log.Contains("AudioSource on \"Empty\": Play with no clip"));
    EXPECT_TRUE(log.Contains("AudioSource on \"Empty\": PlayOneShot with no clip"));
    EXPECT_TRUE(log.Contains("AudioSource on \"Off\": Play while disabled or inactive"));
    EXPECT_TRUE(log.Contains("AudioSource on \"Off\": PlayOneShot while disabled or inactive"));
    EXPECT_FALSE(off->isPlaying());
    EXPECT_TRUE(Device().events().empty());

    // Too large a volume is clamped, as the test above shows, but NaN throws. The volume must
    // still be 1 after the throw.
    EXPECT_THROW(empty->SetVolume(std::nanf("")), std::invalid_argument);
    EXPECT_THROW(empty->SetSpatialBlend(std::nanf("")), std::invalid_argument);
    EXPECT_FLOAT_EQ(empty->volume(), 1.0f);
}

TEST_F(AudioSourceTest, KindIsRegisteredWithItsFieldsAndMethods) {
    const engine::ComponentKind* kind = engine::TypeRegistry::Instance().Find("AudioSource");
    ASSERT_NE(kind, nullptr);
    for (const char* field : {"clip", "volume", "loop", "spatialBlend", "playOnAwake", "mute"})
        EXPECT_NE(kind->FindField(field), nullptr) << field;

    // Called only to put the file in place under the store's root. The field's own loader then
    // finds it by path.
    Clip("Sfx/Beep", 0.25);
    AudioSource* source = Source("Made");
    const engine::FieldInfo* clipField = kind->FindField("clip");
    engine::TypeRegistry::Edit(*source, *clipField, clipField->loadAsset("Sfx/Beep"));
    engine::TypeRegistry::Edit(*source, *kind->FindField("loop"), true);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->path(), "Sfx/Beep");

    EXPECT_TRUE(engine::TypeRegistry::CallMethod(*source, "Play", ""));
    // A second is four times the clip's length, so the source still plays only because the loop
    // edit took effect.
    Advance(8);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(engine::TypeRegistry::CallMethod(*source, "Stop", ""));
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace audio_test
