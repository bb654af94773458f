#include "game/worldsample/WorldMaze.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Template.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/ui/Text.h"
#include "framework/world/MapHelper.h"
#include "game/worldsample/WorldGame.h"

namespace {

// An unset reference becomes a null parent here instead of being dereferenced.
engine::Transform* Node(const engine::Ref<engine::GameObject>& object) {
    return object ? &object->transform() : nullptr;
}

std::string Shown(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A float field read as a whole number of cells, checked before it is converted: a value an
// int cannot hold would be undefined, and one past the range would build for minutes.
int Whole(const char* field, float v, int lo, int hi) {
    const float rounded = std::round(v);
    if (!(rounded >= static_cast<float>(lo) && rounded <= static_cast<float>(hi)))
        throw std::out_of_range(std::string("WorldMaze: ") + field + " " + Shown(v) + " is not " + std::to_string(lo) +
                                " to " + std::to_string(hi));
    return static_cast<int>(rounded);
}

glm::ivec3 Cell(const char* field, const glm::vec3& v) {
    const int far = WorldMaze::kMaxCell;
    return {Whole(field, v.x, -far, far), Whole(field, v.y, -far, far), Whole(field, v.z, -far, far)};
}

// The template a field names, or none after an error that says which field and path, recorded
// as a caught error so the player's error echo and the tests see it.
std::shared_ptr<const engine::Template> Named(const char* field, const std::string& path) {
    std::string fault;
    try {
        if (auto found = path.empty() ? nullptr : engine::ResourcesStore::Instance().Load<engine::Template>(path))
            return found;
        fault = " names no template";
    } catch (const std::exception& e) {
        fault = std::string(" cannot be read: ") + e.what();
    }
    const std::string message = std::string("WorldMaze: ") + field + " \"" + path + "\"" + fault;
    engine::CaughtErrors::Record("WorldMaze", message);
    return nullptr;
}

}  // namespace

glm::ivec2 WorldMaze::entranceCell() const {
    const glm::ivec3 in = Cell("inPos", inPos);
    return {in.x, in.z};
}

glm::ivec2 WorldMaze::exitCell() const {
    const glm::ivec3 out = Cell("outPos", outPos);
    return {out.x, out.z};
}

glm::vec3 WorldMaze::exitDoorPosition() const {
    const glm::ivec3 out = Cell("outPos", outPos);
    return glm::vec3(out.x, out.y, out.z + Vesk::Basic::MapHelper::kGuideRoadLength);
}

void WorldMaze::Awake() {
    using Vesk::Basic::MapHelper;
    m_builtSeed = seed >= 0 ? static_cast<std::uint32_t>(seed) : WorldGame::RoundSeed();
    engine::Random::InitState(m_builtSeed);
    if (buildingPanel) buildingPanel->SetActive(false);

    const auto wall = Named("wallPrefab", wallPrefab), road = Named("roadPrefab", roadPrefab),
               wall2 = Named("wall2Prefab", wall2Prefab), in = Named("doorEnter", doorEnter),
               out = Named("doorExit", doorExit);
    m_phase = Phase::Combine;
    try {
        const glm::ivec3 start = Cell("startPos", startPos), inCell = Cell("inPos", inPos),
                         outCell = Cell("outPos", outPos);
        m_grid = {Whole("size", size.x, 0, kMaxSide), Whole("size", size.y, 0, kMaxSide)};
        m_build = std::make_unique<MapHelper::MazeBuild>(m_grid, start, inCell, outCell, wall, Node(wallParent), m_walls,
                                                         road, roadRandom, Node(roadParent), m_roads, wall2,
                                                         Node(wall2Parent), m_walls2, wall2Random, in, out, m_doors,
                                                         Node(doorParent));
    } catch (const std::exception&) {
        m_failed = std::current_exception();  // reported once the rest of the world stands
        m_grid = {0, 0};
    }
    if (m_build && !m_build->done() && static_cast<long long>(m_grid.x) * m_grid.y > kAtOnceCells) {
        // The navigation surface beside the maze would bake in its own Awake, before the maze
        // stands; the maze bakes it once its walls are merged.
        if (auto* surface = gameObject().GetComponent<engine::NavMeshSurface>()) surface->DeferBake();
        m_phase = Phase::Cells;
        if (hideWhileBuilding) hideWhileBuilding->SetActive(false);
        ShowProgress(0.0);
        return;
    }
    if (m_build) {
        try {
            m_build->Step(MapHelper::MazeBuild::Clock::time_point::max());
        } catch (const std::exception&) {
            m_failed = std::current_exception();
        }
        // As the one-call build leaves it: what draws next goes on from the maze's draws.
        engine::Random::SetState(m_build->random());
    }
    m_phase = Phase::Done;
    Combine();
    if (m_failed) std::rethrow_exception(std::exchange(m_failed, nullptr));
}

void WorldMaze::Update() {
    using Clock = Vesk::Basic::MapHelper::MazeBuild::Clock;
    if (m_phase == Phase::Done) return;
    // At least kFrameBudgetMs, and at least what the rest of the last frame took: in a world of
    // many objects the frame's own walks grow with it, and the build keeps half of the frame.
    const Clock::time_point now = Clock::now();
    std::chrono::duration<double> budget = std::chrono::milliseconds(kFrameBudgetMs);
    if (m_lastStepEnd != Clock::time_point{})
        budget = std::max(budget, std::min<std::chrono::duration<double>>(now - m_lastStepEnd, kMaxBudget));
    const Clock::time_point until = now + std::chrono::duration_cast<Clock::duration>(budget);
    struct NoteEnd {
        Clock::time_point& end;
        ~NoteEnd() { end = Clock::now(); }
    } noteEnd{m_lastStepEnd};
    auto* surface = gameObject().GetComponent<engine::NavMeshSurface>();
    // Shares of the whole, as the parts take on a desktop: the objects half, the bake the rest.
    constexpr double kCells = 0.5, kCombine = 0.05;
    switch (m_phase) {
    case Phase::Cells:
        try {
            if (!m_build->Step(until)) {
                ShowProgress(kCells * m_build->progress());
                return;
            }
        } catch (const std::exception&) {
            m_failed = std::current_exception();
        }
        m_phase = Phase::Combine;
        ShowProgress(kCells);
        return;
    case Phase::Combine:
        m_phase = Phase::Bake;
        try {
            Combine();
        } catch (const std::exception&) {
            if (!m_failed) m_failed = std::current_exception();  // the roads still get their mesh
        }
        ShowProgress(kCells + kCombine / 2.0);
        m_phase = Phase::Gather;
        return;
    case Phase::Gather:
        // In a frame of its own: gathering the colliders' triangles costs about what merging did.
        if (surface) surface->StartBake();
        m_phase = Phase::Bake;
        ShowProgress(kCells + kCombine);
        return;
    case Phase::Bake:
        if (surface && !surface->ContinueBake(until)) {
            ShowProgress(kCells + kCombine + (1.0 - kCells - kCombine) * surface->bakeProgress());
            return;
        }
        m_phase = Phase::Done;
        m_build.reset();
        if (buildingPanel) buildingPanel->SetActive(false);
        if (hideWhileBuilding) hideWhileBuilding->SetActive(true);
        if (m_failed) std::rethrow_exception(std::exchange(m_failed, nullptr));
        return;
    case Phase::Done:
        return;
    }
}

void WorldMaze::ShowProgress(double share) {
    if (buildingPanel && !buildingPanel->activeSelf()) buildingPanel->SetActive(true);
    auto* text = buildingLabel ? buildingLabel->GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    const std::string shown = "正在建造迷宫 " + std::to_string(static_cast<int>(share * 100.0)) + "%";
    if (shown != m_shown) text->SetText(m_shown = shown);
}

void WorldMaze::Combine() {
    using Vesk::Basic::MapHelper;
    m_route = WorldRoute(m_grid.x, m_grid.y);
    for (const engine::Transform* r : m_roads) {
        const glm::vec3 p = r->position();
        m_route.MarkRoad({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.z))});
    }
    // What stands outside the grid belongs to the guide roads.
    std::size_t inGrid = 0, guide = 0;
    for (const MapHelper::NodeList* list : {&m_roads, &m_walls, &m_walls2, &m_doors})
        for (const engine::Transform* t : *list) {
            const glm::vec3 p = t->position();
            const bool inside = p.x >= 0.0f && p.z >= 0.0f && p.x < static_cast<float>(m_grid.x) && p.z < static_cast<float>(m_grid.y);
            ++(inside ? inGrid : guide);
        }
    MapHelper::NodeList walls = std::move(m_walls);
    walls.insert(walls.end(), m_walls2.begin(), m_walls2.end());
    if (!combinedWalls) {
        engine::Log::Error("WorldMaze: combinedWalls names no object to merge the walls on");
    } else if (walls.empty()) {
        engine::Log::Error("WorldMaze: no walls to combine");
    } else {
        MapHelper::MeshCombines(Node(combinedWalls), walls);
    }
    engine::Log::Info("WorldMaze: seed " + std::to_string(m_builtSeed) + ", " + std::to_string(inGrid) +
                      " objects in the maze, " + std::to_string(guide) + " along the guide roads, " +
                      std::to_string(walls.size()) + " walls drawn as one mesh");
    m_walls.clear(), m_roads.clear(), m_walls2.clear(), m_doors.clear();
    m_walls.shrink_to_fit(), m_roads.shrink_to_fit(), m_walls2.shrink_to_fit(), m_doors.shrink_to_fit();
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
        .Field("buildingPanel", &WorldMaze::buildingPanel)
        .Field("buildingLabel", &WorldMaze::buildingLabel)
        .Field("hideWhileBuilding", &WorldMaze::hideWhileBuilding);
}
