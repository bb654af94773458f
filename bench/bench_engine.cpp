// Frame overhead of the engine core: per-frame calls and waiting tasks against plain loops
// over as many items, and the memory an empty object costs. The ratios of the frame to the
// loops are printed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "RatioReporter.h"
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

// Each benchmark's pass is a function of its own, kept out of line and apart from the others
// (noipa: no inlining, no merging of identical bodies), so that tools/bench-instructions.sh can
// count the instructions of one.

// Counter being the only kind of Base here, GCC resolves these calls and inlines them: the
// loop compiles to an increment per item, with no call at all. It is kept as the floor the
// frame was first measured against.
[[gnu::noipa]] void PlainPass(std::vector<std::unique_ptr<Base>>& items) {
    for (auto& item : items) item->Tick();
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Base>> items;
    for (int i = 0; i < 10000; ++i) items.push_back(std::make_unique<Counter>());
    for (auto _ : state) PlainPass(items);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PlainVirtualLoop);

// The same loop over a hierarchy of two kinds, one picked at run time, so the compiler cannot
// know the callee and each item costs a call through the vtable, as a per-frame call of the
// engine does. (Its own hierarchy: a second kind of Base would take the inlining away from
// the loop above.)
struct Callee {
    virtual ~Callee() = default;
    virtual void Tick() = 0;
};
struct CallCounter : Callee {
    int n = 0;
    void Tick() override { ++n; }
};
struct CallDoubler : Callee {
    int n = 0;
    void Tick() override { n += 2; }
};

[[gnu::noipa]] void CallPass(std::vector<std::unique_ptr<Callee>>& items) {
    for (auto& item : items) item->Tick();
}

void BM_VirtualCallLoop(benchmark::State& state) {
    bool doubling = false;
    benchmark::DoNotOptimize(doubling);
    std::vector<std::unique_ptr<Callee>> items;
    for (int i = 0; i < 10000; ++i)
        items.push_back(doubling ? std::unique_ptr<Callee>(std::make_unique<CallDoubler>())
                                 : std::make_unique<CallCounter>());
    for (auto _ : state) CallPass(items);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_VirtualCallLoop);

class Ticker : public engine::Component {
public:
    int n = 0;

protected:
    void Update() override { ++n; }
};

engine::Task WaitLong() {
    for (;;) co_await engine::WaitForSeconds{1000.0f};
}

[[gnu::noipa]] void FramePass(engine::Engine& eng) { eng.Tick(1.0 / 60); }

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine eng;
    for (int i = 0; i < 10000; ++i) engine::GameObject::Create("T")->AddComponent<Ticker>();
    auto* host = engine::GameObject::Create("Host")->AddComponent<Ticker>();
    for (int i = 0; i < 1000; ++i) host->StartTask(WaitLong());
    // Start, then the first physics step, in which the FixedUpdate nobody overrides drops out.
    for (int i = 0; i < 2; ++i) eng.Tick(1.0 / 60);
    for (auto _ : state) FramePass(eng);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EngineFrame);

// A frame with nothing due: no per-frame calls, while 1,000 tasks and 1,000 delayed calls wait
// for a time far off. What waits should cost nothing until it is due.
[[gnu::noipa]] void WaitingPass(engine::Engine& eng) { eng.Tick(1.0 / 60); }

void BM_EngineFrameNothingDue(benchmark::State& state) {
    engine::Engine eng;
    auto* host = engine::GameObject::Create("Host")->AddComponent<Ticker>();
    host->SetEnabled(false);
    for (int i = 0; i < 1000; ++i) {
        host->StartTask(WaitLong());
        host->Invoke([] {}, 1000.0f);
    }
    for (int i = 0; i < 2; ++i) eng.Tick(1.0 / 60);
    for (auto _ : state) WaitingPass(eng);
}
BENCHMARK(BM_EngineFrameNothingDue);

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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_support::RatioReporter reporter({
        {"BM_EngineFrame", "BM_PlainVirtualLoop", "engine frame time / plain loop time (calls inlined)"},
        {"BM_EngineFrame", "BM_VirtualCallLoop", "engine frame time / virtual-call loop time"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
