/*
 * Gives framework tests a clean engine, clean framework state and a private resources folder on
 * disk. SetUp starts the engine, resets the framework and points the ResourcesStore at a new
 * temporary folder; tests then write files with Put and may start the game manager. TearDown
 * undoes this and deletes the folder. The framework and the store keep state outside the fixture
 * object, which is why both are reset before and after a test.
 */
#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/assets/ResourcesStore.h"
#include "engine/platform/AppBackground.h"
#include "framework/core/GameManager.h"
#include "framework/core/ManagerBase.h"
#include "framework/core/ManagerRegistration.h"
#include "framework/core/TimeSystem.h"
#include "framework/assets/AudioSystem2D.h"
#include "framework/assets/PrefabSystem.h"
#include "framework/core/SceneSystem.h"
#include "framework/ui/PanelRegistration.h"
#include "framework/ui/UISystemStatic.h"
#include "support/EngineFixture.h"

namespace framework_test {

// A fresh engine, framework state reset, and an empty resources store rooted in a temporary
// folder of this test; files go in with Put("UI/Panel.prefab", "...").
class FrameworkTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetFramework();
        static std::atomic<int> counter{0};
        // The process id separates test runs going on at once, the counter separates tests within
        // one process, and the random number guards against a leftover folder from a process that
        // had the same id.
        m_temp = std::filesystem::temp_directory_path() /
                 ("vesk-framework-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                  std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_temp / "Resources");
        engine::ResourcesStore::Instance().Reset();
        engine::ResourcesStore::Instance().SetRoot(m_temp / "Resources");
    }
    void TearDown() override {
        // Runs before the framework reset, so framework code it sets off still finds its state,
        // and anything that code leaves behind is cleared afterwards.
        EngineTest::TearDown();
        ResetFramework();
        engine::ResourcesStore::Instance().Reset();
        // With an error code, remove_all reports a failure instead of throwing, so a folder that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(m_temp, ec);
    }

    static void ResetFramework() {
        engine::AppBackground::Reset();
        Vesk::Basic::detail::ResetGameManager();
        Vesk::Basic::detail::ResetManagerRegistration();
        Vesk::Basic::detail::ResetManagerBase();
        Vesk::Basic::detail::ResetTimeSystem();
        Vesk::Basic::detail::ResetPrefabSystem();
        Vesk::Basic::detail::ResetPanelRegistration();
        Vesk::Basic::detail::ResetUISystemStatic();
        Vesk::Basic::detail::ResetSceneSystem();
        Vesk::Basic::detail::ResetAudioSystem2D();
    }

    void Put(std::string_view resourceFile, std::string_view content) const {
        // Going through u8string makes the path read the name as UTF-8 whatever the platform's
        // narrow encoding is.
        const std::filesystem::path file = m_temp / "Resources" / std::filesystem::path(std::u8string(
                                                                     resourceFile.begin(), resourceFile.end()));
        // Creates the folders named in the resource path, such as UI for "UI/Panel.prefab";
        // opening the stream would not create them.
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line endings as given, and an existing file is overwritten. The stream
        // closes on return, so the content can be read straight after Put.
        std::ofstream out(file, std::ios::binary);
        out << content;
    }
    const std::filesystem::path& TempPath() const { return m_temp; }

    // The game manager with its start-up done.
    Vesk::Basic::GameManager* StartedGameManager() {
        Vesk::Basic::GameManager* gm = Vesk::Basic::GameManager::Instance();
        Frame();
        return gm;
    }

private:
    std::filesystem::path m_temp;
};

}  // namespace framework_test
