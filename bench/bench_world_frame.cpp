// A frame of the world sample (samples/world), as a player's window pays for it: the game's
// frame (the AIs, physics, the camera) and the drawing of the maze through SDL's software
// renderer, headless, at a 16:9 window and an upright phone's 1080 x 2400. The player's
// character is moved along the entrance road every frame, so the camera moves every frame,
// the dearest case; a second pair lets it stand, so only the characters move.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/AnimKinds.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/mesh/MeshKinds.h"
#include "engine/navigation/NavigationKinds.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Platform.h"
#include "engine/render/3d/Light.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIKinds.h"
#include "game/worldsample/WorldSample.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct World {
    engine::Engine engine;
    engine::UIInput input;
    engine::PhysicsSystem physics;
    std::unique_ptr<engine::SdlPresenter> presenter;
    std::unique_ptr<engine::CanvasRenderer> renderer;
    engine::GameObject* player = nullptr;

    World(int width, int height) {
        static const bool registered = [] {
            engine::RegisterUIKinds();
            engine::RegisterAnimKinds();
            engine::RegisterMeshKinds();
            engine::Light::RegisterKind();
            engine::RegisterPhysicsKinds();
            engine::RegisterNavigationKinds();
            RegisterWorldSample();
            return true;
        }();
        (void)registered;
        const std::string assets = std::string(VESK_SOURCE_DIR) + "/samples/world";
        engine::Platform::SetScreenSize(width, height);
        engine::ResourcesStore::Instance().Reset();
        engine::ResourcesStore::Instance().SetRoot(assets + "/Resources");
        engine::SceneDocuments::InstallBuildList(assets);
        engine::Random::InitState(4);
        engine.AddSystem(&input);
        engine.AddSystem(&physics);
        presenter = engine::SdlPresenter::Headless(width, height);
        renderer = std::make_unique<engine::CanvasRenderer>(*presenter);
        engine::SceneManager::LoadScene(0);
        for (int i = 0; i < 3; ++i) Frame();
        player = engine::GameObject::Find("Player");
    }
    ~World() { engine::Platform::ResetToDefaults(); }

    void Frame() {
        engine.Tick(kFrame);
        renderer->Draw();
    }
};

void WorldFrame(benchmark::State& state, bool walking) {
    World world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!world.player) {
        state.SkipWithError("the world sample has no Player");
        return;
    }
    long long frame = 0;
    for (auto _ : state) {
        // Up and down the entrance road, a cell a second, never still.
        if (walking)
            world.player->transform().SetPosition({1.0f, 0.05f, -4.0f + 3.0f * std::sin(static_cast<float>(frame) / 60.0f)});
        ++frame;
        world.Frame();
    }
    state.counters["presented"] = static_cast<double>(world.renderer->framesPresented());
}

void BM_WorldFrameWalking(benchmark::State& state) { WorldFrame(state, true); }
void BM_WorldFrameStanding(benchmark::State& state) { WorldFrame(state, false); }
BENCHMARK(BM_WorldFrameWalking)->Args({1280, 720})->Args({1080, 2400})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WorldFrameStanding)->Args({1280, 720})->Args({1080, 2400})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
