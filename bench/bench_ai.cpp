// AI characters: one frame of 1,000 patrolling AIs, per AI, with the character-controller mover.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/AnimKinds.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsKinds.h"
#include "game/ai/AIWithCharacterController.h"

namespace {

constexpr int kSide = 32;  // 32 x 32 = 1,024 AIs, three units apart
constexpr int kAIs = kSide * kSide;

// An AI walking between two way points a unit to either side of where it starts; they rest
// at each, so a frame holds walkers and resters as a real scene does.
std::string Rig(int i, const char* mover) {
    const float x = static_cast<float>(i % kSide) * 3.0f, z = static_cast<float>(i / kSide) * 3.0f;
    const auto at = [](float px, float pz) { return std::to_string(px) + " 0.05 " + std::to_string(pz); };
    return "<Template><Object name=\"Rig\"><Object name=\"AI\" position=\"" + at(x, z) + "\">" + mover +
           "<Animator><bools><Item value=\"walk\"/></bools><triggers><Item value=\"attack\"/></triggers></Animator>"
           "<AIWithCharacterController resetTimeRange=\"0.2 0.6\"><patrolWayPoints><Item value=\"#a\"/>"
           "<Item value=\"#b\"/></patrolWayPoints></AIWithCharacterController></Object>"
           "<Object name=\"A\" id=\"a\" position=\"" + at(x - 1.0f, z) + "\"/><Object name=\"B\" id=\"b\" position=\"" +
           at(x + 1.0f, z) + "\"/></Object></Template>";
}

void BM_CharacterControllerAIsFrame(benchmark::State& state) {
    engine::Engine eng;
    engine::RegisterPhysicsKinds();
    engine::RegisterAnimKinds();
    AIWithCharacterController::RegisterKind();
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    floor->transform().SetPosition({kSide * 1.5f, -0.5f, kSide * 1.5f});
    floor->AddComponent<engine::BoxCollider>()->SetSize({kSide * 3.0f + 10.0f, 1.0f, kSide * 3.0f + 10.0f});
    for (int i = 0; i < kAIs; ++i)
        engine::Template::FromText(Rig(i, "<CharacterController center=\"0 1 0\"/>"), "AI.prefab")->Instantiate();
    for (int i = 0; i < 30; ++i) eng.Tick(1.0 / 60);  // past the first rests, walking
    for (auto _ : state) eng.Tick(1.0 / 60);
    // Seconds per AI per frame (shown with its unit prefix: "12u" is 12 microseconds).
    state.counters["per_ai"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAIs,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CharacterControllerAIsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
