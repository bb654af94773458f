#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/RecordingHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIKinds.h"
#include "game/ads/AdEmpty.h"
#include "game/story/GameStart.h"
#include "support/EngineFixture.h"

namespace selection_test {

inline std::filesystem::path ShippedAssets() { return std::filesystem::path(VESK_SOURCE_DIR) / "assets"; }

// The shipped game-selection scene on a fresh engine, with a recording host. The games named
// by Games() stand in the build list as empty scenes, listed or not in the shipped one, so
// these tests go to a game and back without depending on what the games hold.
class SelectionSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Platform::ResetToDefaults();
        engine::Platform::SetScreenSize(1920, 1080);
        auto host = std::make_unique<engine::RecordingHost>();
        m_host = host.get();
        engine::Host::Set(std::move(host));
        engine::RegisterUIKinds();
        AdEmpty::RegisterKind();
        RegisterGameSelectionKinds();
        auto& store = engine::ResourcesStore::Instance();
        store.Reset();
        store.SetRoot(ShippedAssets() / "Resources");
        engine::SceneDocuments::InstallBuildList(ShippedAssets());
        std::vector<engine::SceneEntry> entries = engine::SceneManager::BuildList();
        for (const std::string& game : Games()) {
            const int index = engine::SceneManager::BuildIndexOf(game);
            engine::SceneEntry empty{game, [](engine::Scene&) {}};
            if (index < 0)
                entries.push_back(std::move(empty));
            else
                entries[static_cast<std::size_t>(index)] = std::move(empty);
        }
        engine::SceneManager::SetBuildList(std::move(entries));
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Host::Set(nullptr);
        engine::ResourcesStore::Instance().Reset();
        engine::Platform::ResetToDefaults();
    }

    virtual std::vector<std::string> Games() const { return {"Cat", "Haylow"}; }

    // Loads a scene and lets it run its first frame. The ad relay switches the log off on
    // its first frame; it is switched back on so tests can read what comes after.
    void Load(const std::string& scene) {
        engine::SceneManager::LoadScene(scene);
        Frame();
        Frame();
        engine::Log::SetEnabled(true);
    }
    // A game and back, as the player goes from the selection screen.
    void ToGameAndBack() {
        Load("Cat");
        Load("00-Start");
    }

    static engine::Button& ButtonNamed(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        if (!go) throw std::runtime_error("no active object \"" + name + "\"");
        engine::Button* button = go->GetComponent<engine::Button>();
        if (!button) throw std::runtime_error("\"" + name + "\" is no button");
        return *button;
    }
    static void Press(const std::string& name) { ButtonNamed(name).Press(); }

    engine::RecordingHost* m_host = nullptr;
};

// A resources store of the test's own: a temporary folder that starts empty.
class TempStore {
public:
    TempStore() {
        static std::atomic<int> counter{0};
        m_root = std::filesystem::temp_directory_path() /
                 ("vesk-selection-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                  std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_root);
    }
    ~TempStore() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

}  // namespace selection_test
