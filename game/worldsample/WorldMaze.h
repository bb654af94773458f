#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "framework/world/MapHelper.h"
#include "game/worldsample/WorldRoute.h"

// The world sample's maze ("WorldMaze"): when its object is created it builds a random maze
// from its templates and merges the walls of both kinds into one mesh on `combinedWalls`; a
// large one is built over frames (see kAtOnceCells), and built() says when it stands. A
// template that fails costs what it would have made: the rest of the world is still put
// together, and then the error goes on. What it built (cells, guide roads, walls merged) goes to
// the log; the game reads its roads through route().
class WorldMaze : public engine::Component {
public:
    // Resource paths of the templates; one that names no template is an error naming the field.
    std::string wallPrefab, roadPrefab, wall2Prefab, doorEnter, doorExit;
    // Whole cells. Each side 0 to kMaxSide; cells within kMaxCell of the origin. A value out
    // of range, or not a number, is an error naming the field, and nothing is built.
    glm::vec2 size{21.0f, 21.0f};
    glm::vec3 startPos{1.0f, 0.0f, 1.0f};
    glm::vec3 inPos{1.0f, 0.0f, 0.0f};
    glm::vec3 outPos{19.0f, 0.0f, 20.0f};
    int roadRandom = 5;
    int wall2Random = 15;
    // 0 or more: this maze every run; below 0: the round's seed (see WorldGame::RoundSeed).
    int seed = -1;
    engine::Ref<engine::GameObject> wallParent, roadParent, wall2Parent, doorParent, combinedWalls;
    // Shown while a large maze is built over frames, hidden once it stands; the label (a Text)
    // says how far the building has come.
    engine::Ref<engine::GameObject> buildingPanel, buildingLabel;
    // Switched off while a maze is built over frames, on again once it stands: the camera, so
    // the world is not drawn half made, frame after frame, behind the panel.
    engine::Ref<engine::GameObject> hideWhileBuilding;

    // True once the maze, its merged walls and the navigation mesh on its object stand.
    bool built() const { return m_phase == Phase::Done; }

    // The seed the maze was built from.
    std::uint32_t builtSeed() const { return m_builtSeed; }
    // The roads inside the grid, as built (openings included).
    const WorldRoute& route() const { return m_route; }
    glm::ivec2 entranceCell() const;
    glm::ivec2 exitCell() const;
    // Where the exit door stands across its guide road, on the road's axis.
    glm::vec3 exitDoorPosition() const;

    // A maze of up to kAtOnceCells cells is made in the frame the scene starts, as fast as it
    // can be; a larger one is made over frames, with the building panel shown, and the
    // navigation surface on the maze's object baked after it. Each frame gives the build
    // kFrameBudgetMs, or as long as the rest of its last frame took when that is longer (up to
    // kMaxBudget), so the build keeps half of a frame that grows with the world. The time
    // grows with the cells, so a maze past kMaxSide is refused.
    static constexpr int kMaxSide = 601;
    static constexpr long long kAtOnceCells = 101 * 101;
    static constexpr int kFrameBudgetMs = 12;
    static constexpr int kMaxCell = 1'000'000;

    static void RegisterKind();

protected:
    void Awake() override;
    void Update() override;

private:
    enum class Phase { Cells, Combine, Gather, Bake, Done };
    void Combine();
    void ShowProgress(double share);

    std::uint32_t m_builtSeed = 0;
    Phase m_phase = Phase::Done;
    std::unique_ptr<Vesk::Basic::MapHelper::MazeBuild> m_build;
    Vesk::Basic::MapHelper::NodeList m_walls, m_roads, m_walls2, m_doors;
    glm::ivec2 m_grid{0, 0};
    std::exception_ptr m_failed;
    std::string m_shown;
    std::chrono::steady_clock::time_point m_lastStepEnd{};
    static constexpr std::chrono::milliseconds kMaxBudget{250};
    WorldRoute m_route{0, 0};
};
