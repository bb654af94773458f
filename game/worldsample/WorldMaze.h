#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/worldsample/WorldRoute.h"

// The world sample's maze ("WorldMaze"): when its object is created it builds a random maze
// from its templates and merges the walls of both kinds into one mesh on `combinedWalls`. A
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

    // The seed the maze was built from.
    std::uint32_t builtSeed() const { return m_builtSeed; }
    // The roads inside the grid, as built (openings included).
    const WorldRoute& route() const { return m_route; }
    glm::ivec2 entranceCell() const;
    glm::ivec2 exitCell() const;
    // Where the exit door stands across its guide road, on the road's axis.
    glm::vec3 exitDoorPosition() const;

    // The maze, its merged walls and the navigation mesh baked over it are all made in the
    // frame the scene starts: 201 cells a side takes about 1 s on a desktop, and the time grows
    // with the cells, so a larger maze is refused rather than freezing the window for longer.
    static constexpr int kMaxSide = 201;
    static constexpr int kMaxCell = 1'000'000;

    static void RegisterKind();

protected:
    void Awake() override;

private:
    std::uint32_t m_builtSeed = 0;
    WorldRoute m_route{0, 0};
};
