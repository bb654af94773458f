/*
 * Builds the maze in a single pass through Awake: seed, generate, count, merge, report. The
 * generator fills four lists of objects, and the later steps work from those lists alone. A
 * standard exception from generation is held back until the merge and the label are done, then
 * thrown on to the caller.
 */
#include "game/worldsample/WorldMaze.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/assets/AssetField.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "framework/world/MapHelper.h"

namespace {

// An unset reference becomes a null parent here instead of being dereferenced.
engine::Transform* Node(const engine::Ref<engine::GameObject>& object) {
    return object ? &object->transform() : nullptr;
}

// Rounding comes before the conversion because a plain cast cuts off the fraction: 18.9999 would
// land in cell 18 instead of 19.
glm::ivec3 Cell(const glm::vec3& v) { return glm::ivec3(glm::round(v)); }

}  // namespace

void WorldMaze::Awake() {
    using Vesk::Basic::MapHelper;
    // The generator can only be repeatable if the seed is set before it runs; a negative seed
    // leaves the random state as it was.
    if (seed >= 0) engine::Random::InitState(static_cast<std::uint32_t>(seed));

    MapHelper::NodeList walls, roads, walls2, doors;
    std::exception_ptr failed;
    try {
        MapHelper::GenerateRandomMap(glm::ivec2(glm::round(size)), Cell(startPos), Cell(inPos), Cell(outPos), wallPrefab,
                                     Node(wallParent), walls, roadPrefab, roadRandom, Node(roadParent), roads,
                                     wall2Prefab, Node(wall2Parent), walls2, wall2Random, doorEnter, doorExit, doors,
                                     Node(doorParent));
    } catch (const std::exception&) {
        failed = std::current_exception();  // reported once the rest of the world stands
    }
    // Each guide road: a road and two walls per step, and its door.
    const std::size_t perGuide = 3 * static_cast<std::size_t>(MapHelper::kGuideRoadLength) + 1;
    // Has to be counted before walls2 is appended to walls below, or the second kind of wall would
    // count twice.
    const std::size_t made = roads.size() + walls.size() + walls2.size() + doors.size();
    // What is left after both guide roads is the maze itself. If the guide length were 5, perGuide
    // would be 16, so 473 objects would give 441 cells. After a failed build there may be fewer
    // objects than the guides need, and the unsigned subtraction would wrap, hence the 0.
    const std::size_t cells = made >= 2 * perGuide ? made - 2 * perGuide : 0;
    walls.insert(walls.end(), walls2.begin(), walls2.end());
    if (walls.empty() || !combinedWalls) {
        engine::Log::Error("WorldMaze: no walls to combine");
    } else {
        MapHelper::MeshCombines(Node(combinedWalls), walls);
    }
    if (auto* text = countsLabel ? countsLabel->GetComponent<engine::Text>() : nullptr)
        text->SetText("迷宫 " + std::to_string(cells) + " 格 · 引路 2 × " + std::to_string(perGuide) +
                      " · " + std::to_string(walls.size()) + " 面墙合成一次绘制");
    // Rethrows the same exception object, so its type and message survive the delay.
    if (failed) std::rethrow_exception(failed);
}

void WorldMaze::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldMaze>("WorldMaze")
        .Field("wallPrefab", &WorldMaze::wallPrefab)
        .Field("roadPrefab", &WorldMaze::roadPrefab)
        .Field("wall2Prefab", &WorldMaze::wall2Prefab)
        .Field("doorEnter", &WorldMaze::doorEnter)
        .Field("doorExit", &WorldMaze::doorExit)
        .Field("size", &WorldMaze::size)
        .Field("startPos", &WorldMaze::startPos)
        .Field("inPos", &WorldMaze::inPos)
        .Field("outPos", &WorldMaze::outPos)
        .Field("roadRandom", &WorldMaze::roadRandom)
        .Field("wall2Random", &WorldMaze::wall2Random)
        .Field("seed", &WorldMaze::seed)
        .Field("wallParent", &WorldMaze::wallParent)
        .Field("roadParent", &WorldMaze::roadParent)
        .Field("wall2Parent", &WorldMaze::wall2Parent)
        .Field("doorParent", &WorldMaze::doorParent)
        .Field("combinedWalls", &WorldMaze::combinedWalls)
        .Field("countsLabel", &WorldMaze::countsLabel);
}
