#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/RecordingHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIKinds.h"
#include "game/ads/AdEmpty.h"
#include "game/haylow/HaylowGame.h"
#include "game/story/GameStart.h"
#include "support/EngineFixture.h"

namespace haylow_test {

inline std::filesystem::path ShippedAssets() { return std::filesystem::path(VESK_SOURCE_DIR) / "assets"; }

// A fresh engine with the shipped resources under an overlay of this test's own files, the
// fairy tale registered, a recording host, the silent audio device (which records what played)
// and player preferences in a temporary folder of this test.
class HaylowTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        static std::atomic<int> counter{0};
        m_temp = std::filesystem::temp_directory_path() /
                 ("vesk-haylow-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                  std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_temp / "Resources");
        engine::Platform::ResetToDefaults();
        engine::Platform::SetScreenSize(1920, 1080);
        engine::Platform::SetPersistentDataPath((m_temp / "data").string());
        engine::PlayerPrefs::Reload();
        auto host = std::make_unique<engine::RecordingHost>();
        m_host = host.get();
        engine::Host::Set(std::move(host));
        engine::AudioDevice::Set(nullptr);
        engine::RegisterUIKinds();
        engine::AudioSource::RegisterKind();
        AdEmpty::RegisterKind();
        RegisterGameSelectionKinds();  // for the way back to the selection scene
        RegisterHaylowGame();
        auto& store = engine::ResourcesStore::Instance();
        store.Reset();
        store.SetRoot(ShippedAssets() / "Resources");
        store.AddOverlay(m_temp / "Resources");
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Host::Set(nullptr);
        engine::AudioDevice::Set(nullptr);
        engine::ResourcesStore::Instance().Reset();
        engine::Platform::ResetToDefaults();
        engine::PlayerPrefs::Reload();
        std::error_code ec;
        std::filesystem::remove_all(m_temp, ec);
    }

    // A new engine, as after quitting and starting the app again; preferences are read anew.
    void Restart() {
        m_engine.reset();
        m_engine = std::make_unique<engine::Engine>();
        engine::PlayerPrefs::Reload();
    }

    // A file of this test in the overlay that shadows the shipped resources.
    void Put(const std::string& path, const std::string& text) const {
        const std::filesystem::path file = m_temp / "Resources" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // The ad relay with its reward prompt, as the game-selection scene brings it.
    AdEmpty& MakeRelay(bool adMode) {
        engine::GameObject* root = engine::GameObject::Create("AdEmpty");
        engine::GameObject* prompt = Child(Child(Child(root, "CustomCanvas"), "Panel"), "RewardDialog");
        Child(prompt, "Button_No")->AddComponent<engine::Button>();
        Child(prompt, "Button_Yes")->AddComponent<engine::Button>();
        Child(prompt, "Text_Dialog")->AddComponent<engine::Text>();
        prompt->SetActive(false);
        AdEmpty* relay = root->AddComponent<AdEmpty>();
        relay->AdTag = adMode;
        return *relay;
    }

    // The shipped fairy-tale scene, after its first frame (which switches the log off; it is
    // switched on again so tests can read what comes after).
    void LoadHaylow() {
        engine::SceneDocuments::InstallBuildList(ShippedAssets());
        engine::SceneManager::LoadScene("Haylow");
        Frame();
        Frame();
        engine::Log::SetEnabled(true);
    }

    // An object of the loaded scenes by its path ("Canvas/Panel-Game/Button-继续"), hidden ones too.
    static engine::GameObject& At(const std::string& path) {
        const std::size_t slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        for (engine::Scene* scene : engine::SceneManager::LoadedScenes())
            for (engine::GameObject* root : scene->GetRootGameObjects()) {
                if (root->name() != rootName) continue;
                if (slash == std::string::npos) return *root;
                if (engine::Transform* t = root->transform().Find(path.substr(slash + 1))) return t->gameObject();
            }
        throw std::logic_error("no object at " + path);
    }
    template <class T>
    static T& At(const std::string& path) {
        T* c = At(path).GetComponent<T>();
        if (!c) throw std::logic_error("no such component at " + path);
        return *c;
    }

    // Sets a field as the scene document would, by its registered name.
    template <class V>
    static void SetField(engine::Component& c, const std::string& field, V value) {
        const engine::ComponentKind* kind = engine::TypeRegistry::Instance().KindOf(c);
        const engine::FieldInfo* info = kind ? kind->FindField(field) : nullptr;
        if (!info) throw std::logic_error("no field " + field);
        info->set(c, engine::FieldValue(std::move(value)));
    }

    // The clip paths played since the last call (one-shots and plays).
    static std::vector<std::string> TakePlayed() {
        std::vector<std::string> out;
        for (const engine::AudioEvent& e : engine::AudioDevice::Current().events())
            if (e.kind != engine::AudioEvent::Kind::Stop) out.push_back(e.clipPath);
        engine::AudioDevice::Current().clearEvents();
        return out;
    }

    // Game time goes on by `seconds` in frames of `step`.
    void Run(double seconds, double step = kFrame) {
        for (double t = 0; t + 1e-9 < seconds; t += step) Frame(step);
    }

    std::filesystem::path m_temp;
    engine::RecordingHost* m_host = nullptr;

private:
    static engine::GameObject* Child(engine::GameObject* parent, const char* name) {
        engine::GameObject* go = engine::GameObject::Create(name, &parent->transform());
        engine::RectTransform::Require(*go);
        return go;
    }
};

}  // namespace haylow_test
