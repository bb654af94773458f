/*
 * Carves a random maze and fills the scene with its road, wall and door objects. The MazeBuild
 * constructor checks the input and has GenerateMaze carve the grid; Step then places the objects
 * cell by cell through PlaceCell, over as many calls as the time limit asks for, and finishes with
 * the two guide roads. GenerateRandomMap runs the same build in a single call. A build keeps its
 * own random state and swaps it with the engine's while it works, so draws made elsewhere between
 * two steps do not change the map.
 */
#include "framework/world/MapHelper.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "framework/assets/PrefabSystem.h"

namespace Vesk::Basic {

namespace {

// A grid position or a step between two. The z axis runs along the second side of the grid, so z
// is compared with size.y throughout.
struct Cell {
    int x;
    int z;
};

// Cell steps by direction code: 1 = +x, 2 = -x, 3 = +z, 4 = -z.
constexpr std::array<Cell, 5> kStep{{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
constexpr std::array<float, 4> kWall2Angles{0.0f, 90.0f, 180.0f, 270.0f};

std::string Shown(glm::ivec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Only x and z decide; y is shown in the message but not checked.
void RequireInGrid(const MazeGrid& maze, glm::ivec3 cell, const char* operation, const char* argument) {
    if (maze.Contains(cell.x, cell.z)) return;
    throw std::out_of_range(std::string(operation) + " is error! " + argument + "=" + Shown(cell) +
                            " lies outside the grid of " + std::to_string(maze.size().x) + " x " +
                            std::to_string(maze.size().y) + " cells");
}

// The walk only ever pushes cells an even number of steps from the start, each once.
std::size_t LatticeCells(glm::ivec2 size) {
    // An upper bound for either parity of the start: a side of 21 gives 11, and a walk from 1 uses
    // the ten cells 1, 3 to 19. Reserving this many means the stack never has to grow.
    return static_cast<std::size_t>(size.x / 2 + 1) * static_cast<std::size_t>(size.y / 2 + 1);
}

}  // namespace

// Where the objects of one kind go: their template, their parent and their list.
struct MapHelper::Placing {
    // Holds references, so it must not outlive the template and the list it was made from.
    const Prefab& prefab;
    engine::Transform* parent;
    NodeList& list;
};

void MapHelper::GenerateRandomMap(glm::ivec2 size, glm::ivec3 startPos, glm::ivec3 inPos, glm::ivec3 outPos,
                                  const Prefab& wallPrefab, engine::Transform* wallParent, NodeList& wallList,
                                  const Prefab& roadPrefab, int roadRandom, engine::Transform* roadParent,
                                  NodeList& roadList, const Prefab& wall2Prefab, engine::Transform* wall2Parent,
                                  NodeList& wall2List, int wall2Random, const Prefab& doorEnter,
                                  const Prefab& doorExit, NodeList& doorList, engine::Transform* doorParent) {
    MazeBuild build(size, startPos, inPos, outPos, wallPrefab, wallParent, wallList, roadPrefab, roadRandom, roadParent,
                    roadList, wall2Prefab, wall2Parent, wall2List, wall2Random, doorEnter, doorExit, doorList, doorParent);
    // A template that fails part way has drawn what it drew: the generator goes on from there.
    struct HandOver {
        const MazeBuild& build;
        // Declared after the build and so destroyed before it, while its random state can still be
        // read. It runs on success too, leaving the engine's generator where the build's draws
        // ended.
        ~HandOver() { engine::Random::SetState(build.random()); }
    } handOver{build};
    // A limit that is never reached makes Step finish everything in this one call.
    build.Step(MazeBuild::Clock::time_point::max());
}

MapHelper::MazeBuild::MazeBuild(glm::ivec2 size, glm::ivec3 startPos, glm::ivec3 inPos, glm::ivec3 outPos,
                                Prefab wallPrefab, engine::Transform* wallParent, NodeList& wallList, Prefab roadPrefab,
                                int roadRandom, engine::Transform* roadParent, NodeList& roadList, Prefab wall2Prefab,
                                engine::Transform* wall2Parent, NodeList& wall2List, int wall2Random, Prefab doorEnter,
                                Prefab doorExit, NodeList& doorList, engine::Transform* doorParent)
    : m_wall(std::move(wallPrefab)),
      m_road(std::move(roadPrefab)),
      m_wall2(std::move(wall2Prefab)),
      m_doorEnter(std::move(doorEnter)),
      m_doorExit(std::move(doorExit)),
      m_wallParent(wallParent),
      m_roadParent(roadParent),
      m_wall2Parent(wall2Parent),
      m_doorParent(doorParent),
      m_walls(wallList),
      m_roads(roadList),
      m_walls2(wall2List),
      m_doors(doorList),
      m_roadRandom(roadRandom),
      m_wall2Random(wall2Random),
      m_in(inPos),
      m_out(outPos),
      m_random(engine::Random::state()) {
    // A missing road or wall template, a zero size, a start equal to the exit or a start at the
    // origin skips the carving: no error is raised and nothing is drawn from the generator.
    if (!m_road || !m_wall) return;
    if (size == glm::ivec2(0, 0) || startPos == outPos || startPos == glm::ivec3(0, 0, 0)) return;

    // Checked before the carving, which takes its sizes from these numbers: a side of -10 would
    // become a huge unsigned count in LatticeCells.
    if (size.x < 0 || size.y < 0 || size.x > kMaxSide || size.y > kMaxSide)
        throw std::out_of_range("GenerateRandomMap() is error! size=(" + std::to_string(size.x) + ", " +
                                std::to_string(size.y) + ") is not 0 to " + std::to_string(kMaxSide) + " cells a side");

    const engine::Random::State outside = engine::Random::state();
    engine::Random::SetState(m_random);
    try {
        m_maze = GenerateMaze(size, startPos);
        RequireInGrid(m_maze, inPos, "CreateMazeInScene()", "inPos");
        RequireInGrid(m_maze, outPos, "CreateMazeInScene()", "outPos");
    } catch (...) {
        throw;  // the engine's generator goes on after the carving's draws, as after the single call
    }
    m_random = engine::Random::state();
    // The carving's draws stay with the build, and the engine's generator goes back to where it
    // stood before them.
    engine::Random::SetState(outside);
    // Opened only after the carving: a cell marked as road beforehand would look visited, and the
    // walk would never enter it.
    m_maze.SetRoad(inPos.x, inPos.z);
    m_maze.SetRoad(outPos.x, outPos.z);
    m_phase = Phase::Cells;
}

// Counts cells only, so it already gives 1 while the guide roads are still to come. For 41 x 41 =
// 1681 cells, one batch of 256 gives about 0.15. A grid without cells counts as complete instead
// of dividing by zero.
double MapHelper::MazeBuild::progress() const {
    if (m_phase == Phase::Done) return 1.0;
    const long long cells = static_cast<long long>(m_maze.size().x) * m_maze.size().y;
    return cells > 0 ? static_cast<double>(m_next) / static_cast<double>(cells) : 1.0;
}

// Gives true once the whole map is placed. The limit is looked at between batches, so a call
// places at least one batch even when the time is already up, and the guide roads follow the last
// batch without another look.
bool MapHelper::MazeBuild::Step(Clock::time_point until) {
    if (m_phase == Phase::Done) return true;
    const engine::Random::State outside = engine::Random::state();
    engine::Random::SetState(m_random);
    // Whatever ends the step, the build keeps its own draws and the engine's generator its own.
    struct Swap {
        MazeBuild& build;
        const engine::Random::State& outside;
        ~Swap() {
            build.m_random = engine::Random::state();
            engine::Random::SetState(outside);
        }
    } swap{*this, outside};

    const Placing walls{m_wall, m_wallParent, m_walls};
    const Placing roads{m_road, m_roadParent, m_roads};
    const Placing walls2{m_wall2, m_wall2Parent, m_walls2};
    if (m_phase == Phase::Cells) {
        const int depth = m_maze.size().y;
        const long long cells = static_cast<long long>(m_maze.size().x) * depth;
        // The clock is read once a batch: reading it for every cell would cost more than a cell.
        constexpr long long kBatch = 256;
        while (m_next < cells) {
            const long long batchEnd = std::min(cells, m_next + kBatch);
            // The index runs through z first, then x: with a depth of 5, index 13 is x 2, z 3. It
            // moves on only after a cell is placed, so a placement that throws leaves the index on
            // that cell.
            for (; m_next < batchEnd; ++m_next)
                PlaceCell(m_maze, static_cast<int>(m_next / depth), static_cast<int>(m_next % depth), walls, roads,
                          m_roadRandom, walls2, m_wall2Random);
            if (m_next < cells && Clock::now() >= until) return false;
        }
        // Set before the guide roads are laid, so a failure there does not send a later Step
        // through the cells again.
        m_phase = Phase::GuideRoads;
    }
    CreateGuidRoad(m_in, m_out, walls, roads, m_doorEnter, m_doorExit, m_doorParent, m_doors);
    m_phase = Phase::Done;
    return true;
}

// A depth-first walk with backtracking over every second cell, kept on an explicit stack so
// that any grid size costs one stack entry per visited cell and no call depth.
MazeGrid MapHelper::GenerateMaze(glm::ivec2 size, glm::ivec3 startPos) {
    MazeGrid maze(size);
    RequireInGrid(maze, startPos, "GenerateMaze()", "startPos");
    std::vector<Cell> walk;
    walk.reserve(LatticeCells(size));
    std::array<int, 4> directions{};

    Cell c{startPos.x, startPos.z};
    maze.SetRoad(c.x, c.z);
    walk.push_back(c);
    for (;;) {
        std::size_t count = 0;
        // A neighbour two cells away qualifies when it is inside the limits and not yet road. An
        // odd start on an odd side keeps the border closed: from 1 on a side of 21 the walk
        // reaches 1 to 19 and leaves 0 and 20 alone.
        if (c.x + 2 < size.x && !maze.IsRoad(c.x + 2, c.z)) directions[count++] = 1;
        if (c.x - 2 >= 1 && !maze.IsRoad(c.x - 2, c.z)) directions[count++] = 2;
        if (c.z + 2 < size.y && !maze.IsRoad(c.x, c.z + 2)) directions[count++] = 3;
        if (c.z - 2 >= 1 && !maze.IsRoad(c.x, c.z - 2)) directions[count++] = 4;

        if (count > 0) {
            // Entries from count onwards are left over from earlier cells, so the draw must stay
            // below count.
            const Cell step = kStep[static_cast<std::size_t>(
                directions[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(count) - 1))])];
            // Opens the cell between as well as the target, which joins the two. From (1, 1) with
            // code 1, cells (2, 1) and (3, 1) become road and the walk goes on from (3, 1).
            maze.SetRoad(c.x + step.x, c.z + step.z);
            c = {c.x + 2 * step.x, c.z + 2 * step.z};
            maze.SetRoad(c.x, c.z);
            walk.push_back(c);
            continue;
        }
        // A dead end: the walk goes back one cell and tries its remaining directions. When even
        // the start has been dropped, no cell on the way has an unvisited neighbour left and the
        // maze is complete.
        walk.pop_back();
        if (walk.empty()) return maze;
        c = walk.back();
    }
}

void MapHelper::Place(const Placing& kind, const glm::vec3& position) {
    // glm takes w first, so this quaternion is no rotation.
    Place(kind, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void MapHelper::Place(const Placing& kind, const glm::vec3& position, const glm::quat& rotation) {
    engine::GameObject* made = PrefabSystem::GetInstantiateNoCache(kind.prefab, kind.parent, position, rotation);
    // Added only after the object has been made, so a template that throws leaves no entry, and
    // the list follows the order of placing.
    kind.list.push_back(&made->transform());
}

// The percentages count the equal draw in: with roadRandom 20 a draw of 20 gives a road and 21
// goes on to the second draw. That one is separate, so wall2Random applies only to the cells the
// first draw left over. A negative value turns its kind off.
void MapHelper::PlaceCell(const MazeGrid& maze, int x, int z, const Placing& walls, const Placing& roads,
                          int roadRandom, const Placing& walls2, int wall2Random) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 p(static_cast<float>(x), 0.0f, static_cast<float>(z));
    // Roads come first so that an entrance or exit on the border stays open, and the border comes
    // before the draws so that it is otherwise plain wall. Only inner cells that are not road use
    // up random numbers, so changing the order of the tests changes the map a given state
    // produces.
    if (maze.IsRoad(x, z)) {
        Place(roads, p);
    } else if (maze.IsBorder(x, z)) {
        Place(walls, p);
    } else if (engine::Random::Range(0, 99) <= roadRandom) {
        Place(roads, p);
    } else if (engine::Random::Range(0, 99) <= wall2Random) {
        // The third draw, made only for this kind of wall, picks one of four quarter turns about
        // the vertical axis.
        const float angle = kWall2Angles[static_cast<std::size_t>(engine::Random::Range(0, 3))];
        Place(walls2, p, glm::angleAxis(glm::radians(angle), up));
    } else {
        Place(walls, p);
    }
}

void MapHelper::CreateGuidRoad(glm::ivec3 inPos, glm::ivec3 outPos, const Placing& walls, const Placing& roads,
                               const Prefab& doorEnter, const Prefab& doorExit, engine::Transform* doorParent,
                               NodeList& doorList) {
    // One guide road: the road tile, then its -x and +x walls, cell by cell away from the maze.
    const auto guide = [&](glm::ivec3 from, int away, const Prefab& door) {
        // For inPos (1, 0, 0) and away -1, the first tile lies at (1, 0, -1) with walls at (0, 0,
        // -1) and (2, 0, -1).
        const glm::vec3 axis(from);
        for (int k = 1; k <= kGuideRoadLength; ++k) {
            const glm::vec3 p = axis + glm::vec3(0.0f, 0.0f, static_cast<float>(away * k));
            Place(roads, p);
            Place(walls, p - glm::vec3(1.0f, 0.0f, 0.0f));
            Place(walls, p + glm::vec3(1.0f, 0.0f, 0.0f));
        }
        // The door stands in the row of the last tile, half a cell towards -x.
        const glm::vec3 doorAt = axis + glm::vec3(-0.5f, 0.0f, static_cast<float>(away * kGuideRoadLength));
        Place({door, doorParent, doorList}, doorAt);
    };
    // The entrance road runs towards -z and the exit road towards +z, so the entrance belongs on
    // the low z side of the maze and the exit on the high one; elsewhere the roads would run
    // across maze cells.
    guide(inPos, -1, doorEnter);
    guide(outPos, +1, doorExit);
}

namespace detail {
// Draws straight from the engine's generator, without the state swap and the size limit of the
// MazeBuild constructor.
MazeGrid CarveMaze(glm::ivec2 size, glm::ivec3 startPos) { return MapHelper::GenerateMaze(size, startPos); }
}  // namespace detail

}  // namespace Vesk::Basic
