/*
 * Adds an AudioSystem to the engine and runs frames, so that a listener in the scene decides
 * whether the device is heard. The first test changes the listener step by step and reads the
 * heard volume after a frame each time. The second has no listener and checks that clips still
 * keep time.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/AudioListener.h"

namespace audio_test {
namespace {

using engine::AudioSource;
using engine::Voice;

class AudioSystemTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Eng().AddSystem(&m_system);
    }

    engine::AudioSystem m_system;
};

TEST_F(AudioSystemTest, SoundIsHeardOnlyWhileAnEnabledListenerExists) {
    AudioSource* source = Source("Radio", Clip("Music/Loop", 0.25));
    source->SetLoop(true);
    source->SetVolume(0.5f);
    source->Play();
    Frame(kStep);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(Device().HeardVolume(source->voice()), 0.0f);

    auto* ears = engine::GameObject::Create("Camera")->AddComponent<engine::AudioListener>();
    Frame(kStep);
    EXPECT_FLOAT_EQ(Device().HeardVolume(source->voice()), 0.5f);

    ears->SetEnabled(false);
    Frame(kStep);
    EXPECT_FLOAT_EQ(Device().HeardVolume(source->voice()), 0.0f);

    // Enabled again first, so that the inactive object alone accounts for the silence that
    // follows.
    ears->SetEnabled(true);
    ears->gameObject().SetActive(false);
    Frame(kStep);
    EXPECT_FLOAT_EQ(Device().HeardVolume(source->voice()), 0.0f);

    ears->gameObject().SetActive(true);
    Frame(kStep);
    EXPECT_FLOAT_EQ(Device().HeardVolume(source->voice()), 0.5f);
}

TEST_F(AudioSystemTest, UnheardSoundsStillRunAndAreRecorded) {
    const auto beep = Clip("Sfx/Beep", 0.25);
    AudioSource* source = Source("Radio", Clip("Music/Theme", 0.5));
    source->Play();
    source->PlayOneShot(beep);
    // Two steps end the 0.25 s beep, and the fourth ends the 0.5 s theme. The two events counted
    // below are the starts, since running out records none.
    Advance(2);
    EXPECT_FALSE(source->IsPlayingOneShot(*beep));
    Advance(1);
    EXPECT_TRUE(source->isPlaying());
    Advance(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->voice(), Voice::None) << "the ended voice is let go";
    EXPECT_EQ(Device().events().size(), 2u);
}

}  // namespace
}  // namespace audio_test
