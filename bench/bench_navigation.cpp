// Navigation under load: baking the navigation mesh of a 101 × 101 maze, and 1,000 agents
// stepping one frame against Detour's own crowd update for the same agents alone.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>

#include <random>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuild.h"
#include "engine/navigation/NavMeshSurface.h"
#include "WorldBoxes.h"
#include "engine/physics/BoxCollider.h"

namespace {

using bench_support::Box;

// A perfect maze of size × size cells carved by a depth-first walk over every second cell:
// true is road.
std::vector<std::vector<bool>> Maze(int size) {
    // Indexed as road[y][x]. Everything starts as wall, and the walk only opens cells inside the
    // outer ring, so the border stays closed.
    std::vector<std::vector<bool>> road(static_cast<std::size_t>(size), std::vector<bool>(static_cast<std::size_t>(size)));
    // The seed is fixed and the raw generator output is used, so every run bakes the same maze and
    // timings stay comparable.
    std::mt19937 rng(7);
    // The stack is the path from the first crossing to the current one. Steps of two from (1, 1)
    // keep both coordinates of a crossing odd, so a size of 101 gives crossings at 1, 3, ... 99
    // each way.
    std::vector<glm::ivec2> stack{{1, 1}};
    road[1][1] = true;
    const glm::ivec2 dirs[4] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
    while (!stack.empty()) {
        const glm::ivec2 c = stack.back();
        std::vector<glm::ivec2> open;
        for (const glm::ivec2& d : dirs) {
            const glm::ivec2 n = c + d;
            if (n.x > 0 && n.y > 0 && n.x < size - 1 && n.y < size - 1 && !road[static_cast<std::size_t>(n.y)][static_cast<std::size_t>(n.x)])
                open.push_back(n);
        }
        // A dead end backs up one crossing and looks again from there. The walk ends once it has
        // backed out of (1, 1), when no crossing is left unvisited.
        if (open.empty()) {
            stack.pop_back();
            continue;
        }
        const glm::ivec2 n = open[rng() % open.size()];
        road[static_cast<std::size_t>(n.y)][static_cast<std::size_t>(n.x)] = true;
        // Opens the cell between the two crossings: going from (1, 1) to (3, 1) opens (2, 1). A
        // crossing is entered only once, so no loops form and exactly one route joins any two.
        road[static_cast<std::size_t>((c.y + n.y) / 2)][static_cast<std::size_t>((c.x + n.x) / 2)] = true;
        stack.push_back(n);
    }
    return road;
}

void BM_BakeMazeNavMesh(benchmark::State& state) {
    engine::Engine eng;
    engine::GameObject* root = engine::GameObject::Create("Maze");
    const auto road = Maze(101);
    int cells = 0;
    for (int z = 0; z < 101; ++z)
        for (int x = 0; x < 101; ++x, ++cells) {
            const bool isRoad = road[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)];
            // Roads are floor tiles with their top at 0; walls are blocks a unit high.
            if (isRoad)
                Box(&root->transform(), {x, -0.05f, z}, {1, 0.1f, 1});
            else
                Box(&root->transform(), {x, 0.5f, z}, {1, 1, 1});
        }
    // Set up before it wakes: a surface that woke with its defaults would bake for an agent
    // too wide for the roads.
    root->SetActive(false);
    auto* surface = root->AddComponent<engine::NavMeshSurface>();
    surface->agentRadius = 0.25f;
    surface->agentHeight = 1.0f;
    surface->buildOnAwake = false;
    root->SetActive(true);
    for (auto _ : state)
        if (!surface->BuildNavMesh()) state.SkipWithError("the maze baked to nothing an agent can walk");
    // The bake must carry an agent from one end of the maze to the other.
    engine::NavMeshHit from, to;
    // (1, 1) and (99, 99) are the first and last odd crossings of a 101 maze, so both are road
    // whatever turns the walk took. Height 0 is the top of the floor tiles.
    if (!engine::NavMesh::SamplePosition({1, 0, 1}, from, 0.5f, engine::NavMesh::AllAreas) ||
        !engine::NavMesh::SamplePosition({99, 0, 99}, to, 0.5f, engine::NavMesh::AllAreas))
        state.SkipWithError("the maze's first and last crossings are not on the mesh");
    state.counters["cells"] = cells;
}
BENCHMARK(BM_BakeMazeNavMesh)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kAgents = 1000;

// An open 100 × 100 floor with 1,000 agents on a grid, each sent to the far side.
struct Crowded {
    engine::Engine eng;
    std::vector<engine::NavMeshAgent*> agents;

    Crowded() {
        engine::GameObject* root = engine::GameObject::Create("Level");
        Box(&root->transform(), {0, -0.5f, 0}, {100, 1, 100});
        auto* surface = root->AddComponent<engine::NavMeshSurface>();
        surface->agentRadius = 0.3f;
        surface->voxelSize = 0.3f;
        surface->BuildNavMesh();
        for (int i = 0; i < kAgents; ++i) {
            engine::GameObject* go = engine::GameObject::Create("Agent");
            go->transform().SetPosition(Start(i));
            auto* a = go->AddComponent<engine::NavMeshAgent>();
            a->radius = 0.3f;
            a->SetDestination(Goal(i));
            agents.push_back(a);
        }
        // Two frames run before timing, so the agents' first updates are not measured. The Detour
        // benchmark warms up with two updates to match.
        eng.Tick(1.0 / 60);
        eng.Tick(1.0 / 60);
    }
    // 40 columns by 25 rows: x runs from -45 to 40.8 and z from -45 to -9. Goal is the same point
    // negated, so agent 41 goes from (-42.8, 0, -43.5) to (42.8, 0, 43.5) and the routes cross
    // around the middle.
    static glm::vec3 Start(int i) { return {-45.0f + static_cast<float>(i % 40) * 2.2f, 0, -45.0f + static_cast<float>(i / 40) * 1.5f}; }
    static glm::vec3 Goal(int i) { return {45.0f - static_cast<float>(i % 40) * 2.2f, 0, 45.0f - static_cast<float>(i / 40) * 1.5f}; }
};

void BM_ThousandAgentsOneFrame(benchmark::State& state) {
    Crowded level;
    for (auto _ : state) level.eng.Tick(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * kAgents);
}
// The iteration count becomes part of the benchmark's name, which main spells out for the ratio;
// change both together.
BENCHMARK(BM_ThousandAgentsOneFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_DetourCrowdAloneOneFrame(benchmark::State& state) {
    engine::Engine eng;
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    Box(nullptr, {0, -0.5f, 0}, {100, 1, 100})->AppendTriangles(vertices, indices);
    // The floor, agent radius and voxel size repeat those in Crowded, so both benchmarks walk on a
    // mesh baked from the same inputs.
    engine::NavMeshBuildSettings s;
    s.agentRadius = 0.3f;
    s.voxelSize = 0.3f;
    std::string error;
    // The query and the crowd keep plain pointers to this mesh, so it has to outlive both.
    engine::NavMeshPtr mesh = engine::BakeNavMesh(vertices, indices, s, error);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh.get(), 2048);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(kAgents, 0.6f, mesh.get());
    dtQueryFilter filter;
    const float extents[3] = {1, 2, 1};
    for (int i = 0; i < kAgents; ++i) {
        dtCrowdAgentParams p{};
        p.radius = 0.3f;
        p.height = 2;
        p.maxAcceleration = 8;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        // An index into the crowd's table of avoidance settings, which stays as init filled it.
        p.obstacleAvoidanceType = 3;
        p.separationWeight = 2;
        const glm::vec3 start = Crowded::Start(i), goal = Crowded::Goal(i);
        float onMesh[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(&start.x, extents, &filter, &ref, onMesh);
        const int idx = crowd->addAgent(onMesh, &p);
        // Reuses ref and onMesh for the goal, so it must follow addAgent, which has already taken
        // the start position.
        query->findNearestPoly(&goal.x, extents, &filter, &ref, onMesh);
        crowd->requestMoveTarget(idx, ref, onMesh);
    }
    crowd->update(1.0f / 60, nullptr);
    crowd->update(1.0f / 60, nullptr);
    for (auto _ : state) crowd->update(1.0f / 60, nullptr);
    state.SetItemsProcessed(state.iterations() * kAgents);
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
}
// At 3.5 units a second, 202 updates cover at most about 11.8 units, while the shortest trip
// (agent 980) is about 18.1. Agents are therefore still walking throughout the timed updates.
BENCHMARK(BM_DetourCrowdAloneOneFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

// Written out instead of using BENCHMARK_MAIN so that the run can be given its own reporter.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_support::RatioReporter reporter({
        {"BM_ThousandAgentsOneFrame/iterations:200", "BM_DetourCrowdAloneOneFrame/iterations:200",
         "1,000 agents: engine frame / Detour crowd update alone"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
