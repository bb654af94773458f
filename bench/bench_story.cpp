// The story game's costs: entering the story scene up to the start panel being shown (with the
// story and the templates read for the first time, and again later), and a playthrough's CPU
// time per second of game time, played at 60 frames a second as the headless player does.
#include <benchmark/benchmark.h>
#include <time.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIKinds.h"
#include "framework/assets/AudioSystem2D.h"
#include "framework/core/GameManager.h"
#include "framework/core/TimeSystem.h"
#include "framework/ui/Helper.h"
#include "framework/ui/PanelRegistration.h"
#include "framework/ui/UISystemStatic.h"
#include "game/GameModule.h"
#include "game/story/SceneNodeMgr.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using Vesk::Basic::UISystemStatic;

constexpr double kFrame = 1.0 / 60.0;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One engine with the shipped assets and the game module, standing in the selection scene,
// with the frame systems of a headless run of the player (pointer input, audio; no drawing).
class StoryGame {
public:
    StoryGame() {
        m_engine.AddSystem(&m_input);
        m_engine.AddSystem(&m_audio);
        engine::Log::SetEnabled(false);
        engine::Platform::SetScreenSize(1920, 1080);
        engine::AudioDevice::Set(nullptr);
        engine::Host::Set(nullptr);
        const fs::path assets = fs::path(VESK_SOURCE_DIR) / "assets";
        engine::ResourcesStore::Instance().Reset();
        engine::ResourcesStore::Instance().SetRoot(assets / "Resources");
        engine::RegisterUIKinds();
        RegisterGameModule();
        engine::SceneDocuments::InstallBuildList(assets);
        Load("00-Start");
    }
    ~StoryGame() {
        UISystemStatic::Clear();
        m_engine.RemoveSystem(&m_audio);
        m_engine.RemoveSystem(&m_input);
        Vesk::Basic::detail::ResetUISystemStatic();
        Vesk::Basic::detail::ResetPanelRegistration();
        Vesk::Basic::detail::ResetAudioSystem2D();
        Vesk::Basic::detail::ResetTimeSystem();
        Vesk::Basic::detail::ResetGameManager();
        story_detail::ResetSceneNodeMgr();
        engine::ResourcesStore::Instance().Reset();
        engine::SceneManager::SetBuildList({});
    }

    void Load(const char* scene) {
        engine::SceneManager::LoadScene(scene);
        m_engine.Tick(kFrame);
    }
    // Frames until the start panel is on top; how many it took.
    int TickUntilStartPanel() {
        for (int frames = 1; frames <= 10; ++frames) {
            m_engine.Tick(kFrame);
            Vesk::Basic::UIPanel* top = UISystemStatic::GetTopUIPanel();
            if (top && top->m_uiPrefabPath == "UI/Panel-Start") return frames;
        }
        throw std::runtime_error("the start panel did not come up");
    }
    void Wait(double seconds) {
        for (int n = static_cast<int>(seconds / kFrame + 0.5); n > 0; --n) m_engine.Tick(kFrame);
    }
    // Presses the active button at the end of `path` below the object named `root`.
    void Press(const char* root, const char* path) {
        GameObject* from = GameObject::Find(root);
        auto* button = from ? Vesk::Basic::Helper::FindChild<engine::Button>(from, path) : nullptr;
        if (!button || !button->IsInteractable()) throw std::runtime_error(std::string("cannot press ") + path);
        button->Press();
        m_engine.Tick(kFrame);
    }
    // Presses the choice whose caption is `text`.
    void Choose(const char* text) {
        GameObject* root = GameObject::Find("SceneCharacterNode-Background");
        for (engine::Button* b : Vesk::Basic::Helper::FindChilds<engine::Button>(root)) {
            auto* label = b->gameObject().GetComponentInChildren<engine::Text>();
            if (b->gameObject().activeInHierarchy() && label && label->text() == text) {
                b->Press();
                m_engine.Tick(kFrame);
                return;
            }
        }
        throw std::runtime_error(std::string("no choice ") + text);
    }

private:
    engine::UIInput m_input;
    engine::AudioSystem m_audio;
    engine::Engine m_engine;
};

// From "Cat" being asked for to the start panel shown. Cold: the story file and the templates
// are read as on the first entry of a run; warm: as on every later one.
void BM_EnterStoryScene(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    StoryGame game;
    const fs::path resources = fs::path(VESK_SOURCE_DIR) / "assets" / "Resources";
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) {
            story_detail::ResetSceneNodeMgr();
            engine::ResourcesStore::Instance().SetRoot(resources);  // empties the store's cache
        }
        state.ResumeTiming();
        engine::SceneManager::LoadScene("Cat");
        frames = game.TickUntilStartPanel();
        state.PauseTiming();
        game.Press("Panel-Start", "Button-QuitGame");
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.SetLabel(cold ? "first entry" : "later entry");
}
BENCHMARK(BM_EnterStoryScene)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Two stories to an ending on the boss's line (one gives up for the night, one brings the
// cats home), each from the start button, with every line typed out. The counter is CPU
// microseconds per second of game time.
void BM_StoryPlaythrough(benchmark::State& state) {
    StoryGame game;
    engine::SceneManager::LoadScene("Cat");
    game.TickUntilStartPanel();
    double cpu = 0, played = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds(), time0 = engine::Time::time();
        game.Press("Panel-Start", "Button-StartGame");
        game.Press("SceneStartNode-BackgroundBlack", "Button2");
        game.Press("SceneTimeNode-BackgroundBlack", "Button-Next");
        game.Wait(5.65);
        game.Choose("马上出门去找");
        game.Wait(5.85);
        game.Choose("去工地找找");
        game.Wait(3.55);
        game.Choose("回店里去");
        game.Press("SceneTimeNode-BackgroundBlack", "Button-Next");
        game.Wait(5.85);
        game.Choose("算了，明天再找");
        game.Press("SceneEndNode-BackgroundBlack", "Button-RestartGame");
        game.Press("SceneStartNode-BackgroundBlack", "Button2");
        game.Press("SceneTimeNode-BackgroundBlack", "Button-Next");
        game.Wait(5.65);
        game.Choose("抓一袋小鱼干再出门");
        game.Press("SceneTimeNode-BackgroundBlack", "Button-Next");
        game.Wait(5.85);
        game.Choose("去菜市场找找");
        game.Wait(4.45);
        game.Choose("摇一摇小鱼干袋子");
        game.Wait(5.45);
        game.Choose("跟着它走");
        game.Wait(6.65);
        game.Choose("把小猫抱回店里");
        game.Press("SceneTimeNode-BackgroundBlack", "Button-Next");
        game.Wait(1.6);
        game.Press("SceneEndNode-BackgroundBlack", "Button-BacktoStart");
        cpu += CpuSeconds() - cpu0;
        played += engine::Time::time() - time0;
    }
    state.counters["game_s"] = played / static_cast<double>(state.iterations());
    state.counters["cpu_us_per_game_s"] = 1e6 * cpu / played;
}
BENCHMARK(BM_StoryPlaythrough)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
