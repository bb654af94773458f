/*
 * Runs the selection scene's actions by looking up the live ad relay or privacy module at each
 * call, so no pointer to either is kept between calls. Game entries share one helper that asks for
 * the ad and then loads the scene, while the other two actions forward a single call. A missing
 * target raises std::logic_error whose message starts with the action's name.
 */
#include "game/story/GameStart.h"

#include <stdexcept>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "game/ads/AdEmpty.h"
#include "game/story/ExtraInfoModule.h"
#include "game/story/PATH.h"

namespace {

// The native ad comes first, so a game is never entered without the request having gone out.
void ShowNativeAdThenLoad(const char* action, const std::string& scene) {
    AdEmpty* relay = AdEmpty::Instance();
    // Thrown before the load, so the message can name the action that failed while the selection
    // scene stays up.
    if (!relay) throw std::logic_error(std::string(action) + "(): no AdEmpty to ask for the native ad");
    relay->ADShowNative();
    engine::SceneManager::LoadScene(scene);
}

}  // namespace

void GameStart::LoadCatScene() { ShowNativeAdThenLoad("LoadCatScene", PATH::PATH_SCENE_CAT); }

void GameStart::LoadHaylowScene() { ShowNativeAdThenLoad("LoadHaylowScene", "Haylow"); }

void GameStart::ShowExtraInfoPanel() {
    ExtraInfoModule* live = ExtraInfoModule::Instance();
    if (!live) throw std::logic_error("ShowExtraInfoPanel(): no live ExtraInfoModule");
    live->ShowExtraInfoPanel();
}

void GameStart::ADShowQuit() {
    AdEmpty* relay = AdEmpty::Instance();
    if (!relay) throw std::logic_error("ADShowQuit(): no AdEmpty to quit through");
    relay->ADShowQuit();
}

void GameStart::RegisterKind() {
    // The strings are separate from the C++ names, so renaming a method does not rename its entry
    // here.
    engine::TypeRegistry::Instance()
        .Register<GameStart>("GameStart")
        .Method("LoadCatScene", &GameStart::LoadCatScene)
        .Method("LoadHaylowScene", &GameStart::LoadHaylowScene)
        .Method("ShowExtraInfoPanel", &GameStart::ShowExtraInfoPanel)
        .Method("ADShowQuit", &GameStart::ADShowQuit);
}

void RegisterGameSelectionKinds() {
    GameStart::RegisterKind();
    ExtraInfoModule::RegisterKind();
}
