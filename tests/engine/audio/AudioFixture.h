#pragma once
#include <memory>
#include <string>

#include "engine/assets/AssetFiles.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/null/NullAudioDevice.h"
#include "support/EngineFixture.h"

namespace audio_test {

// An engine with a fresh silent device and a resources store of its own, ticked in steps of
// 1/8 s so that clip ends fall exactly on frame boundaries.
class AudioTest : public testing_support::EngineTest {
protected:
    static constexpr double kStep = 0.125;
    static constexpr int kRate = 8000;

    void SetUp() override {
        EngineTest::SetUp();
        engine::ResourcesStore::Instance().Reset();
        engine::ResourcesStore::Instance().SetRoot(m_temp.Resolve("Resources"));
        engine::AudioDevice::Set(std::make_unique<engine::NullAudioDevice>());
    }
    void TearDown() override {
        // The engine goes first, so its players stop on this test's device.
        EngineTest::TearDown();
        engine::AudioDevice::Set(nullptr);
        engine::ResourcesStore::Instance().Reset();
    }

    // A silent 16-bit WAV of `seconds`, filed at the resource path and loaded from the store.
    std::shared_ptr<engine::AudioClip> Clip(const std::string& path, double seconds) {
        m_temp.Write("Resources/" + path + ".wav", assets_test::Wav(kRate, 1, 16, static_cast<int>(seconds * kRate)));
        auto clip = engine::ResourcesStore::Instance().Load<engine::AudioClip>(path);
        EXPECT_TRUE(clip) << path;
        return clip;
    }

    engine::AudioSource* Source(const std::string& name, std::shared_ptr<engine::AudioClip> clip = nullptr,
                                engine::Transform* parent = nullptr) {
        auto* source = engine::GameObject::Create(name, parent)->AddComponent<engine::AudioSource>();
        source->SetClip(std::move(clip));
        return source;
    }

    static engine::AudioDevice& Device() { return engine::AudioDevice::Current(); }
    void Advance(int steps) { Frames(steps, kStep); }

    assets_test::TempFolder m_temp;
};

}  // namespace audio_test
