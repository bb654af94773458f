// Starting the world sample with a maze of 21, 201, 301 and 601 cells a side, as a player's
// window pays for it: the scene loaded, then frames (the game's frame and the drawing through
// SDL's software renderer, headless, 1280 x 720) until the maze stands and the round begins.
// A maze past the size built at once is built over frames, so the figures to read are the
// frames it took and the longest of them, beside the whole time; then a round's frame, for
// what the maze's size costs each frame of play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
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
#include "game/worldsample/WorldMaze.h"
#include "game/worldsample/WorldSample.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kWidth = 1280, kHeight = 720;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return {};
    return text.replace(at, from.size(), to);
}

// The sample's assets with the maze's side set to `side` (and its exit on the far side).
fs::path SampleOfSide(int side) {
    const fs::path source = fs::path(VESK_SOURCE_DIR) / "samples" / "world";
    const fs::path copy = fs::temp_directory_path() / ("vesk-bench-world-" + std::to_string(side));
    fs::remove_all(copy);
    fs::copy(source, copy, fs::copy_options::recursive);
    const fs::path scene = copy / "Scenes" / "World.scene";
    std::stringstream text;
    text << std::ifstream(scene).rdbuf();
    const std::string s = std::to_string(side), last = std::to_string(side - 2), far = std::to_string(side - 1);
    std::string changed = Replaced(text.str(), R"(size="21 21")", "size=\"" + s + " " + s + "\"");
    changed = Replaced(changed, R"(outPos="19 0 20")", "outPos=\"" + last + " 0 " + far + "\"");
    if (changed.empty()) return {};
    std::ofstream(scene, std::ios::trunc) << changed;
    return copy;
}

void BM_WorldStart(benchmark::State& state) {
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
    const int side = static_cast<int>(state.range(0));
    const fs::path assets = SampleOfSide(side);
    if (assets.empty()) {
        state.SkipWithError("the world scene no longer holds the 21 x 21 maze this benchmark resizes");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double longest = 0.0, frames = 0.0, playFrame = 0.0;
    constexpr int kPlayFrames = 60;
    for (auto _ : state) {
        engine::Platform::SetScreenSize(kWidth, kHeight);
        engine::ResourcesStore::Instance().Reset();
        engine::ResourcesStore::Instance().SetRoot(assets / "Resources");
        engine::SceneDocuments::InstallBuildList(assets);
        engine::Random::InitState(4);
        auto eng = std::make_unique<engine::Engine>();
        engine::UIInput input;
        engine::PhysicsSystem physics;
        eng->AddSystem(&input);
        eng->AddSystem(&physics);
        auto presenter = engine::SdlPresenter::Headless(kWidth, kHeight);
        engine::CanvasRenderer renderer(*presenter);
        const auto start = Clock::now();
        engine::SceneManager::LoadScene(0);
        const WorldMaze* maze = nullptr;
        frames = 0.0;
        longest = 0.0;
        for (;;) {
            const auto before = Clock::now();
            eng->Tick(kFrame);
            renderer.Draw();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            ++frames;
            if (!maze)
                if (engine::GameObject* go = engine::GameObject::Find("Maze")) maze = go->GetComponent<WorldMaze>();
            if (!maze || maze->built() || frames > 1e6) break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        // Then the round's own frames, the player walking up the entrance road.
        engine::GameObject* player = engine::GameObject::Find("Player");
        const auto playing = Clock::now();
        for (int i = 0; i < kPlayFrames; ++i) {
            if (player) player->transform().SetPosition({1.0f, 0.05f, -4.0f + 0.05f * static_cast<float>(i)});
            eng->Tick(kFrame);
            renderer.Draw();
        }
        playFrame = std::chrono::duration<double, std::milli>(Clock::now() - playing).count() / kPlayFrames;
        eng.reset();
        engine::Platform::ResetToDefaults();
        state.ResumeTiming();
        if (!maze || !maze->built()) state.SkipWithError("the maze did not stand");
    }
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest;
    state.counters["play_frame_ms"] = playFrame;
    fs::remove_all(assets);
}
BENCHMARK(BM_WorldStart)->Arg(21)->Arg(201)->Arg(301)->Arg(601)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
