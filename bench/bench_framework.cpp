// Framework costs: one step of the delayed callbacks with many pending, and a panel push and
// pop pair on the panel stack.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "framework/core/GameManager.h"
#include "framework/core/TimeSystem.h"

namespace {

using Vesk::Basic::GameManager;
using Vesk::Basic::MyAction;
using Vesk::Basic::TimeSystem;

void Nothing() {}

// The game manager's per-frame step with `range(0)` callbacks waiting (none of them due).
void BM_TimeSystemStep(benchmark::State& state) {
    engine::Engine eng;
    Vesk::Basic::detail::ResetTimeSystem();
    Vesk::Basic::detail::ResetGameManager();
    const int pending = static_cast<int>(state.range(0));
    for (int i = 0; i < pending; ++i) TimeSystem::AddCallback(1e9f, MyAction<>(&Nothing));
    GameManager* gm = GameManager::Instance();
    eng.Tick(1.0 / 60);  // start-up; sets the frame time the step counts
    for (auto _ : state) gm->Update();
    state.SetItemsProcessed(state.iterations() * pending);
    Vesk::Basic::detail::ResetTimeSystem();
}
BENCHMARK(BM_TimeSystemStep)->Arg(0)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
