// World building: a random maze of 201 x 201 cells against making the same objects from the
// same templates without any maze (what the carving and the draws cost beside the objects);
// merging the walls of a 21 x 21 maze into one mesh, against its two big parts alone (packing
// their textures into the atlas, merging their meshes).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "RatioReporter.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/mesh/Material.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/Texture2D.h"
#include "framework/assets/PrefabSystem.h"
#include "framework/world/MapHelper.h"

namespace {

using Vesk::Basic::MapHelper;

MapHelper::Prefab Block(const char* name) {
    return engine::Template::FromText(std::string("<Template><Object name=\"") + name + "\"/></Template>", name);
}

// The maze's four parents, made afresh for every round so each round builds into empty ones.
struct MazeRig {
    MapHelper::Prefab wall = Block("Wall"), road = Block("Road"), wall2 = Block("Wall2");
    MapHelper::Prefab doorIn = Block("DoorIn"), doorOut = Block("DoorOut");
    std::vector<engine::GameObject*> parents;
    MapHelper::NodeList walls, roads, walls2, doors;

    void Fresh() {
        for (engine::GameObject* p : parents) engine::Object::DestroyImmediate(p);
        parents.clear();
        for (const char* name : {"Walls", "Roads", "Walls2", "Doors"}) parents.push_back(engine::GameObject::Create(name));
        walls.clear(), roads.clear(), walls2.clear(), doors.clear();
    }
    engine::Transform* Parent(int i) const { return &parents[static_cast<std::size_t>(i)]->transform(); }
    void Generate() {
        engine::Random::InitState(7);
        MapHelper::GenerateRandomMap({201, 201}, {1, 0, 1}, {1, 0, 0}, {199, 0, 200}, wall, Parent(0), walls, road, 10,
                                     Parent(1), roads, wall2, Parent(2), walls2, 20, doorIn, doorOut, doors, Parent(3));
    }
};

void BM_GenerateRandomMap201(benchmark::State& state) {
    engine::Engine eng;
    MazeRig rig;
    rig.Fresh();
    rig.Generate();  // as the comparison below does, so both start from the same heap
    for (auto _ : state) {
        state.PauseTiming();
        rig.Fresh();
        state.ResumeTiming();
        rig.Generate();
    }
    state.counters["objects"] = static_cast<double>(rig.walls.size() + rig.roads.size() + rig.walls2.size() + rig.doors.size());
}
BENCHMARK(BM_GenerateRandomMap201)->Unit(benchmark::kMillisecond);

struct Made {
    const MapHelper::Prefab* prefab = nullptr;
    int parent = 0;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// What the rig's last maze made, in the maze's own order: its cells x outer, z inner, then
// each guide road (road, -x wall, +x wall per step) and its door.
std::vector<Made> OrderOf(const MazeRig& rig) {
    constexpr int kSide = 201;
    std::vector<Made> order(kSide * kSide);
    const auto note = [&](const MapHelper::NodeList& list, std::size_t count, const MapHelper::Prefab& prefab, int parent) {
        for (std::size_t i = 0; i < count; ++i) {
            const glm::vec3 p = list[i]->position();
            order[static_cast<std::size_t>(static_cast<int>(p.x) * kSide + static_cast<int>(p.z))] = {&prefab, parent, p, list[i]->rotation()};
        }
    };
    note(rig.walls, rig.walls.size() - 80, rig.wall, 0);
    note(rig.roads, rig.roads.size() - 40, rig.road, 1);
    note(rig.walls2, rig.walls2.size(), rig.wall2, 2);
    const auto guide = [&](std::size_t roadAt, std::size_t wallAt, const engine::Transform* door) {
        for (std::size_t k = 0; k < 20; ++k) {
            order.push_back({&rig.road, 1, rig.roads[roadAt + k]->position()});
            order.push_back({&rig.wall, 0, rig.walls[wallAt + 2 * k]->position()});
            order.push_back({&rig.wall, 0, rig.walls[wallAt + 2 * k + 1]->position()});
        }
        order.push_back({&rig.doorIn, 3, door->position()});
    };
    guide(rig.roads.size() - 40, rig.walls.size() - 80, rig.doors[0]);
    guide(rig.roads.size() - 20, rig.walls.size() - 40, rig.doors[1]);
    return order;
}

// The very objects of one maze, made in the same order at the same places, with no maze.
void BM_InstantiateSameObjects201(benchmark::State& state) {
    engine::Engine eng;
    MazeRig rig;
    rig.Fresh();
    rig.Generate();
    const std::vector<Made> order = OrderOf(rig);
    MapHelper::NodeList made;
    made.reserve(order.size());
    for (auto _ : state) {
        state.PauseTiming();
        rig.Fresh();
        made.clear();
        state.ResumeTiming();
        for (const Made& m : order) {
            engine::GameObject* go = Vesk::Basic::PrefabSystem::GetInstantiateNoCache(*m.prefab, rig.Parent(m.parent), m.position, m.rotation);
            made.push_back(&go->transform());
        }
    }
    state.counters["objects"] = static_cast<double>(order.size());
}
BENCHMARK(BM_InstantiateSameObjects201)->Unit(benchmark::kMillisecond);

// The carving walk alone, for scale.
void BM_CarveMaze201(benchmark::State& state) {
    engine::Random::InitState(7);
    for (auto _ : state) benchmark::DoNotOptimize(Vesk::Basic::detail::CarveMaze({201, 201}, {1, 0, 1}));
}
BENCHMARK(BM_CarveMaze201)->Unit(benchmark::kMillisecond);

// The walls of a 21 x 21 maze (both kinds, guide roads included) with a cube each and one of
// two 64 x 64 textures, as the world sample has them.
struct WallRig {
    std::vector<engine::Transform*> walls;
    engine::Transform* root = nullptr;

    WallRig() {
        MazeRig maze;
        maze.Fresh();
        engine::Random::InitState(7);
        MapHelper::GenerateRandomMap({21, 21}, {1, 0, 1}, {1, 0, 0}, {19, 0, 20}, maze.wall, maze.Parent(0), maze.walls,
                                     maze.road, 5, maze.Parent(1), maze.roads, maze.wall2, maze.Parent(2), maze.walls2, 15,
                                     maze.doorIn, maze.doorOut, maze.doors, maze.Parent(3));
        const auto material = [](engine::Color32 colour) {
            auto texture = std::make_shared<engine::Texture2D>(64, 64);
            texture->SetPixels32(std::vector<engine::Color32>(64 * 64, colour));
            auto m = std::make_shared<engine::Material>();
            m->SetMainTexture(texture);
            return m;
        };
        const auto brick = material({180, 100, 70, 255}), stone = material({120, 130, 140, 255});
        const auto cube = engine::Mesh::Builtin("Builtin/Cube");
        for (engine::Transform* w : maze.walls) walls.push_back(w);
        for (engine::Transform* w : maze.walls2) walls.push_back(w);
        for (std::size_t i = 0; i < walls.size(); ++i) {
            engine::GameObject& go = walls[i]->gameObject();
            go.AddComponent<engine::MeshFilter>()->SetSharedMesh(cube);
            go.AddComponent<engine::MeshRenderer>()->SetSharedMaterial(i < maze.walls.size() ? brick : stone);
        }
        root = &engine::GameObject::Create("CombinedWalls")->transform();
    }
    void SwitchOn() {
        for (engine::Transform* w : walls) w->gameObject().SetActive(true);
    }
    std::vector<std::shared_ptr<engine::Texture2D>> Textures() const {
        std::vector<std::shared_ptr<engine::Texture2D>> out;
        for (engine::Transform* w : walls)
            out.push_back(std::dynamic_pointer_cast<engine::Texture2D>(
                w->gameObject().GetComponent<engine::MeshRenderer>()->sharedMaterial()->mainTexture()));
        return out;
    }
    std::vector<engine::CombineInstance> Entries() const {
        std::vector<engine::CombineInstance> out;
        for (engine::Transform* w : walls)
            out.push_back({w->gameObject().GetComponent<engine::MeshFilter>()->sharedMesh(), 0, w->localToWorldMatrix()});
        return out;
    }
};

void BM_MeshCombinesMazeWalls(benchmark::State& state) {
    engine::Engine eng;
    WallRig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.SwitchOn();
        state.ResumeTiming();
        MapHelper::MeshCombines(rig.root, rig.walls);
    }
    state.counters["walls"] = static_cast<double>(rig.walls.size());
}
BENCHMARK(BM_MeshCombinesMazeWalls)->Unit(benchmark::kMillisecond);

// Its packing alone: the same textures into a fresh atlas of the same limit.
void BM_PackMazeWallTextures(benchmark::State& state) {
    engine::Engine eng;
    WallRig rig;
    const auto textures = rig.Textures();
    for (auto _ : state) {
        engine::Texture2D atlas(1920, 1920);
        benchmark::DoNotOptimize(atlas.PackTextures(textures, 0, 1920));
    }
}
BENCHMARK(BM_PackMazeWallTextures)->Unit(benchmark::kMillisecond);

// Its merging alone: the same meshes and matrices into one mesh.
void BM_MergeMazeWallMeshes(benchmark::State& state) {
    engine::Engine eng;
    WallRig rig;
    const auto entries = rig.Entries();
    for (auto _ : state) {
        engine::Mesh merged;
        merged.CombineMeshes(entries, true, true);
        benchmark::DoNotOptimize(merged.vertexCount());
    }
}
BENCHMARK(BM_MergeMazeWallMeshes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The pairs compared are close in cost and the machine is shared: interleaved repetitions
    // let both of a pair meet the same load. Flags given on the command line come later and win.
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true", repeat = "--benchmark_repetitions=15",
                aggregates = "--benchmark_report_aggregates_only=true";
    for (std::string* flag : {&interleave, &repeat, &aggregates}) args.push_back(flag->data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench_support::RatioReporter reporter({
        {"BM_GenerateRandomMap201", "BM_InstantiateSameObjects201", "maze 201 x 201 / the same objects alone"},
        {"BM_PackMazeWallTextures", "BM_MeshCombinesMazeWalls", "share of the 21 x 21 wall merge spent packing"},
        {"BM_MergeMazeWallMeshes", "BM_MeshCombinesMazeWalls", "share of the 21 x 21 wall merge spent merging meshes"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
