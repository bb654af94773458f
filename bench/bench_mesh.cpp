// The 3-D world's costs: combining 10,000 cube meshes against a plain loop that transforms and
// copies the same vertices, and drawing a 21 x 21 maze at 1920 x 1080 in SDL's software
// renderer (headless), with one renderer per wall and with the walls combined into one mesh;
// reading glTF files of 60,000 nodes and of 50,000 primitives, each placing one triangle.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include <unistd.h>

#include "RatioReporter.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/Texture2D.h"
#include "engine/render/3d/Light.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/view/Camera.h"

namespace {

constexpr int kCubes = 10000;

std::vector<engine::CombineInstance> CubeEntries() {
    std::vector<engine::CombineInstance> entries;
    const auto cube = engine::Mesh::Builtin("Builtin/Cube");
    for (int i = 0; i < kCubes; ++i) {
        const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(i % 100, 0, i / 100)),
                                        glm::radians(static_cast<float>(i % 4) * 90.0f), glm::vec3(0, 1, 0));
        entries.push_back({cube, 0, m});
    }
    return entries;
}

void BM_CombineCubes(benchmark::State& state) {
    const auto entries = CubeEntries();
    engine::Mesh merged;
    for (auto _ : state) {
        merged.CombineMeshes(entries, true, true);
        benchmark::DoNotOptimize(merged.vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * kCubes);
}
BENCHMARK(BM_CombineCubes)->Unit(benchmark::kMillisecond);

// The same vertices moved and copied by hand into new arrays of the right size, as a combined
// mesh needs: positions by the matrix, normals by its rotation, texture coordinates and offset
// indices as they are.
void BM_PlainTransformCopy(benchmark::State& state) {
    const auto entries = CubeEntries();
    const engine::Mesh& cube = *entries[0].mesh;
    const auto& indices = cube.GetTriangles(0);
    const std::size_t vertexCount = entries.size() * cube.vertices().size();
    for (auto _ : state) {
        std::vector<glm::vec3> positions, normals;
        std::vector<glm::vec2> uv;
        std::vector<int> triangles;
        positions.reserve(vertexCount), normals.reserve(vertexCount), uv.reserve(vertexCount);
        triangles.reserve(entries.size() * indices.size());
        for (const engine::CombineInstance& e : entries) {
            const int base = static_cast<int>(positions.size());
            const glm::mat3 turn(e.transform);
            for (const glm::vec3& p : e.mesh->vertices()) positions.emplace_back(e.transform * glm::vec4(p, 1.0f));
            for (const glm::vec3& n : e.mesh->normals()) normals.push_back(turn * n);
            uv.insert(uv.end(), e.mesh->uv().begin(), e.mesh->uv().end());
            for (int i : indices) triangles.push_back(base + i);
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(triangles.data());
    }
    state.SetItemsProcessed(state.iterations() * kCubes);
}
BENCHMARK(BM_PlainTransformCopy)->Unit(benchmark::kMillisecond);

// A 21 x 21 maze carved by a seeded depth-first walk: true for a wall.
std::vector<bool> Maze(int n) {
    std::vector<bool> wall(static_cast<std::size_t>(n * n), true);
    std::mt19937 random(5);
    std::vector<std::pair<int, int>> stack{{1, 1}};
    wall[static_cast<std::size_t>(n + 1)] = false;
    while (!stack.empty()) {
        const auto [x, z] = stack.back();
        std::vector<std::pair<int, int>> next;
        for (const auto& [dx, dz] : {std::pair{2, 0}, std::pair{-2, 0}, std::pair{0, 2}, std::pair{0, -2}}) {
            const int nx = x + dx, nz = z + dz;
            if (nx > 0 && nz > 0 && nx < n - 1 && nz < n - 1 && wall[static_cast<std::size_t>(nz * n + nx)]) next.push_back({nx, nz});
        }
        if (next.empty()) {
            stack.pop_back();
            continue;
        }
        const auto [nx, nz] = next[random() % next.size()];
        wall[static_cast<std::size_t>(nz * n + nx)] = false;
        wall[static_cast<std::size_t>((z + nz) / 2 * n + (x + nx) / 2)] = false;
        stack.push_back({nx, nz});
    }
    return wall;
}

std::shared_ptr<engine::Texture2D> Checker(int size, engine::Color32 a, engine::Color32 b) {
    auto t = std::make_shared<engine::Texture2D>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x / 8 + y / 8) % 2) ? a : b);
    return t;
}

std::shared_ptr<engine::Material> Textured(std::shared_ptr<engine::Texture2D> texture) {
    auto m = std::make_shared<engine::Material>();
    m->SetMainTexture(std::move(texture));
    return m;
}

// The maze seen from above and behind, as a game would show it: a wall cube or a road tile per
// cell, under a sun.
struct MazeScene {
    static constexpr int kSize = 21;
    engine::Engine engine;
    std::unique_ptr<engine::SdlPresenter> presenter = engine::SdlPresenter::Headless(1920, 1080);
    engine::CanvasRenderer renderer{*presenter};
    engine::Camera* camera = nullptr;

    explicit MazeScene(bool combined) {
        auto* cam = engine::GameObject::Create("Camera");
        camera = cam->AddComponent<engine::Camera>();
        camera->SetOrthographic(false);
        camera->SetFieldOfView(60.0f);
        cam->transform().SetPosition({10, 18, -6});
        cam->transform().SetRotation(glm::quat(glm::radians(glm::vec3(55, 0, 0))));
        engine::GameObject::Create("Sun")->AddComponent<engine::Light>()->transform().SetRotation(
            glm::quat(glm::radians(glm::vec3(50, -30, 0))));

        const auto wallMaterial = Textured(Checker(64, {200, 170, 130, 255}, {170, 140, 100, 255}));
        const auto roadMaterial = Textured(Checker(64, {90, 140, 90, 255}, {70, 120, 70, 255}));
        const auto cube = engine::Mesh::Builtin("Builtin/Cube");
        const auto tile = engine::Mesh::Builtin("Builtin/Quad");
        const std::vector<bool> wall = Maze(kSize);
        std::vector<engine::CombineInstance> entries;
        for (int z = 0; z < kSize; ++z)
            for (int x = 0; x < kSize; ++x) {
                const glm::vec3 at(x, 0, z);
                if (!wall[static_cast<std::size_t>(z * kSize + x)]) {
                    // A road cell: a tile of the ground, as the maze builder lays one per cell.
                    auto* road = engine::GameObject::Create("Road");
                    road->transform().SetPosition(at - glm::vec3(0, 0.5f, 0));
                    road->transform().SetRotation(glm::quat(glm::radians(glm::vec3(90, 0, 0))));
                    road->AddComponent<engine::MeshFilter>()->SetSharedMesh(tile);
                    road->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(roadMaterial);
                    continue;
                }
                if (combined) {
                    entries.push_back({cube, 0, glm::translate(glm::mat4(1.0f), at)});
                    continue;
                }
                auto* go = engine::GameObject::Create("Wall");
                go->transform().SetPosition(at);
                go->AddComponent<engine::MeshFilter>()->SetSharedMesh(cube);
                go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(wallMaterial);
            }
        if (combined) {
            auto* walls = engine::GameObject::Create("Walls");
            walls->AddComponent<engine::MeshFilter>()->mesh()->CombineMeshes(entries);
            walls->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(wallMaterial);
        }
    }
};

// One frame each round, the camera nudged so that every frame is new and presented.
void DrawMaze(benchmark::State& state, bool combined) {
    MazeScene scene(combined);
    float sway = 0.0f;
    for (auto _ : state) {
        sway = sway > 0.5f ? 0.0f : sway + 0.01f;
        scene.camera->transform().SetPosition({10 + sway, 18, -6});
        scene.renderer.Draw();
    }
    state.counters["frames presented"] = static_cast<double>(scene.renderer.framesPresented());
    // To see what was measured: VESK_BENCH_SHOTS=folder writes the last frame there.
    if (const char* folder = std::getenv("VESK_BENCH_SHOTS"))
        scene.presenter->SaveScreenshot(std::string(folder) + (combined ? "/maze-combined.png" : "/maze-separate.png"));
}

void BM_DrawMaze21Separate(benchmark::State& state) { DrawMaze(state, false); }
void BM_DrawMaze21Combined(benchmark::State& state) { DrawMaze(state, true); }
BENCHMARK(BM_DrawMaze21Separate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMaze21Combined)->Unit(benchmark::kMillisecond);

// What an unchanged frame costs: working the view out, to learn that nothing changed.
void BM_DescribeMaze21(benchmark::State& state) {
    MazeScene scene(false);
    for (auto _ : state) benchmark::DoNotOptimize(scene.renderer.Describe());
}
BENCHMARK(BM_DescribeMaze21)->Unit(benchmark::kMillisecond);

// A glTF file of one triangle (positions and three 16-bit indices, as a data URI) in a mesh of
// `primitives` parts, placed by `nodes` root nodes.
std::string TriangleFile(int nodes, int primitives) {
    // The 44 bytes of the buffer: (0 0 0) (1 0 0) (0 1 0) as floats, then indices 0 1 2 and padding.
    const std::string buffer = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA=";
    std::string text = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [)";
    for (int i = 0; i < nodes; ++i) text += (i ? "," : "") + std::to_string(i);
    text += R"(]}], "nodes": [)";
    for (int i = 0; i < nodes; ++i) text += i ? R"(,{"mesh": 0})" : R"({"mesh": 0})";
    text += R"(], "meshes": [{"primitives": [)";
    for (int i = 0; i < primitives; ++i) text += i ? R"(,{"attributes": {"POSITION": 0}, "indices": 1})" : R"({"attributes": {"POSITION": 0}, "indices": 1})";
    text += R"(]}], "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,)" + buffer + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 8}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0,0,0], "max": [1,1,0]},
                    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]})";
    return text;
}

void LoadMeshFile(benchmark::State& state, int nodes, int primitives) {
    namespace fs = std::filesystem;
    const fs::path temp = fs::temp_directory_path() / ("vesk-bench-gltf-" + std::to_string(::getpid()));
    fs::create_directories(temp / "Models");
    std::ofstream(temp / "Models" / "Many.gltf") << TriangleFile(nodes, primitives);
    auto& store = engine::ResourcesStore::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        store.Reset();
        store.SetRoot(temp);
        state.ResumeTiming();
        const auto mesh = store.Load<engine::Mesh>("Models/Many");
        if (!mesh) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(mesh.get());
    }
    store.Reset();
    fs::remove_all(temp);
}

void BM_LoadGltf60000Nodes(benchmark::State& state) { LoadMeshFile(state, 60000, 1); }
BENCHMARK(BM_LoadGltf60000Nodes)->Unit(benchmark::kMillisecond);
void BM_LoadGltf50000Primitives(benchmark::State& state) { LoadMeshFile(state, 1, 50000); }
BENCHMARK(BM_LoadGltf50000Primitives)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench_support::RatioReporter reporter({{"BM_CombineCubes", "BM_PlainTransformCopy", "combine / plain loop"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
