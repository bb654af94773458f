// Frame overhead of the engine core: per-frame calls and waiting tasks against a plain loop
// of virtual calls, and the memory an empty object costs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"

namespace {

struct Base {
    virtual ~Base() = default;
    virtual void Tick() = 0;
};
struct Counter : Base {
    int n = 0;
    void Tick() override { ++n; }
};

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Base>> items;
    for (int i = 0; i < 10000; ++i) items.push_back(std::make_unique<Counter>());
    for (auto _ : state)
        for (auto& item : items) item->Tick();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PlainVirtualLoop);

class Ticker : public engine::Component {
public:
    int n = 0;

protected:
    void Update() override { ++n; }
};

engine::Task WaitLong() {
    for (;;) co_await engine::WaitForSeconds{1000.0f};
}

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine eng;
    for (int i = 0; i < 10000; ++i) engine::GameObject::Create("T")->AddComponent<Ticker>();
    auto* host = engine::GameObject::Create("Host")->AddComponent<Ticker>();
    for (int i = 0; i < 1000; ++i) host->StartTask(WaitLong());
    eng.Tick(1.0 / 60);  // Start runs once
    for (auto _ : state) eng.Tick(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EngineFrame);

}  // namespace

namespace {
void BM_EmptyObjectBytes(benchmark::State& state) {
    engine::Engine eng;
    std::vector<engine::GameObject*> keep;
    keep.reserve(100000);
    for (int i = 0; i < 1000; ++i) keep.push_back(engine::GameObject::Create("warm"));  // grow the tables first
    std::size_t perObject = 0;
    for (auto _ : state) {
        // Heap in use before and after, as the allocator counts it (its own overhead included).
        const std::size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 10000; ++i) keep.push_back(engine::GameObject::Create("Object"));
        perObject = (mallinfo2().uordblks - before) / 10000;
    }
    state.counters["bytes_per_object"] = static_cast<double>(perObject);
    state.counters["sizeof_GameObject"] = static_cast<double>(sizeof(engine::GameObject));
}
BENCHMARK(BM_EmptyObjectBytes)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
