// A character controller walking along a wall, pressed into it and down as the patrolling AI
// moves: the cost of one Move.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "WorldBoxes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"

namespace {

using bench_support::Box;

void BM_CharacterMovesAlongAWall(benchmark::State& state) {
    engine::Engine eng;
    Box(nullptr, {0, -0.5f, 0}, {1000, 1, 1000});
    Box(nullptr, {0, 1, 2.5f}, {1000, 2, 1});
    engine::GameObject* go = engine::GameObject::Create("Walker");
    go->transform().SetPosition({-400, 0.05f, 0});
    auto* walker = go->AddComponent<engine::CharacterController>();
    walker->SetCenter({0, 1, 0});
    eng.Tick(1.0 / 60);
    // Into the wall at 45 degrees and pressed down, as the patrolling AI moves.
    const glm::vec3 step(0.05f, -0.07f, 0.05f);
    for (int i = 0; i < 40; ++i) walker->Move(step);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) walker->Move(step);
        state.PauseTiming();
        go->transform().SetPosition({-400, 0.05f, 1.4f});
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CharacterMovesAlongAWall)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
