// AI characters: one frame of 1,000 patrolling AIs, per AI, with each mover.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/AnimKinds.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/NavigationKinds.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsKinds.h"
#include "game/ai/AIWithCharacterController.h"

namespace {

constexpr int kSide = 32;  // 32 x 32 = 1,024 AIs, three units apart
constexpr int kAIs = kSide * kSide;

// The mover's component as a document writes it, and the AI's name for it.
struct Mover {
    const char* component;
    const char* type;
};

// An AI walking between two way points a unit to either side of where it starts; they rest
// at each, so a frame holds walkers and resters as a real scene does.
std::string Rig(int i, const Mover& mover) {
    const float x = static_cast<float>(i % kSide) * 3.0f, z = static_cast<float>(i / kSide) * 3.0f;
    const auto at = [](float px, float pz) { return std::to_string(px) + " 0.05 " + std::to_string(pz); };
    return "<Template><Object name=\"Rig\"><Object name=\"AI\" position=\"" + at(x, z) + "\">" + mover.component +
           "<Animator><bools><Item value=\"walk\"/></bools><triggers><Item value=\"attack\"/></triggers></Animator>"
           "<AIWithCharacterController AIControllerType=\"" + mover.type + "\" resetTimeRange=\"0.2 0.6\">"
           "<patrolWayPoints><Item value=\"#a\"/><Item value=\"#b\"/></patrolWayPoints></AIWithCharacterController></Object>"
           "<Object name=\"A\" id=\"a\" position=\"" + at(x - 1.0f, z) + "\"/><Object name=\"B\" id=\"b\" position=\"" +
           at(x + 1.0f, z) + "\"/></Object></Template>";
}

// A floor under all of them (top at y = 0), with a navigation mesh baked over it, and the AIs.
void Populate(const Mover& mover) {
    engine::RegisterPhysicsKinds();
    engine::RegisterAnimKinds();
    engine::RegisterNavigationKinds();
    AIWithCharacterController::RegisterKind();
    const std::string side = std::to_string(kSide * 3.0f + 10.0f), middle = std::to_string(kSide * 1.5f);
    engine::Template::FromText("<Template><Object name=\"Level\"><NavMeshSurface agentRadius=\"0.4\"/>"
                               "<Object name=\"Floor\" position=\"" + middle + " -0.5 " + middle +
                               "\"><BoxCollider size=\"" + side + " 1 " + side + "\"/></Object></Object></Template>",
                               "Level.prefab")
        ->Instantiate();
    for (int i = 0; i < kAIs; ++i) engine::Template::FromText(Rig(i, mover), "AI.prefab")->Instantiate();
}

void Run(benchmark::State& state, engine::Engine& eng) {
    for (int i = 0; i < 30; ++i) eng.Tick(1.0 / 60);  // past the first rests, walking
    for (auto _ : state) eng.Tick(1.0 / 60);
    // Seconds per AI per frame (shown with its unit prefix: "12u" is 12 microseconds).
    state.counters["per_ai"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAIs,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CharacterControllerAIsFrame(benchmark::State& state) {
    engine::Engine eng;
    Populate({"<CharacterController center=\"0 1 0\"/>", "CharacterController"});
    Run(state, eng);
}
BENCHMARK(BM_CharacterControllerAIsFrame)->Unit(benchmark::kMillisecond);

void BM_NavmeshAgentAIsFrame(benchmark::State& state) {
    engine::Engine eng;
    Populate({"<NavMeshAgent radius=\"0.4\"/>", "NavmeshAgent"});
    Run(state, eng);
}
BENCHMARK(BM_NavmeshAgentAIsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
