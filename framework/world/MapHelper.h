#pragma once
#include <chrono>
#include <memory>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/Template.h"
#include "engine/core/Random.h"
#include "framework/world/MazeGrid.h"

namespace engine {
class Transform;
}  // namespace engine

namespace Vesk::Basic {

class MapHelper;

namespace detail {
// The carving walk alone, for tests and benchmarks of grids too large to build objects for.
MazeGrid CarveMaze(glm::ivec2 size, glm::ivec3 startPos);
}  // namespace detail

// World building for game code: random mazes made of template objects, and many meshes
// merged into one that draws with one material.
class MapHelper {
public:
    using Prefab = std::shared_ptr<const engine::Template>;
    using NodeList = std::vector<engine::Transform*>;
    // How many cells each guide road runs out from the maze.
    static constexpr int kGuideRoadLength = 20;
    // The longest side a maze may have: every cell is an object made in the one call, so a
    // million cells is as far as one call goes.
    static constexpr int kMaxSide = 1001;

    // Carves a perfect maze over every second cell of a `size.x` × `size.y` grid in the x-z
    // plane, starting at `startPos`, then places one object per cell at (x, 0, z): roads,
    // border walls, and inner walls that become road (a draw 0..99 at most `roadRandom`), a
    // second wall kind turned by 0/90/180/270 degrees (a draw at most `wall2Random`) or a
    // wall. Outside the maze two guide roads lined with walls run 20 cells from the entrance
    // towards -z and from the exit towards +z, each ending in a door. Every object made is
    // appended to its list; what the lists held before stays in front.
    //
    // Returns without doing anything when a road or wall template is missing, `size` is
    // (0, 0), or `startPos` is (0, 0, 0) or equals `outPos`. A side of `size` outside 0 to
    // kMaxSide, or a start cell outside the grid, throws std::out_of_range before anything is
    // made; an entrance or exit outside it throws after the carving. A missing second-wall or door template fails at its first use, with
    // the objects before it already made.
    static void GenerateRandomMap(glm::ivec2 size, glm::ivec3 startPos, glm::ivec3 inPos, glm::ivec3 outPos,
                                  const Prefab& wallPrefab, engine::Transform* wallParent, NodeList& wallList,
                                  const Prefab& roadPrefab, int roadRandom, engine::Transform* roadParent,
                                  NodeList& roadList, const Prefab& wall2Prefab, engine::Transform* wall2Parent,
                                  NodeList& wall2List, int wall2Random, const Prefab& doorEnter,
                                  const Prefab& doorExit, NodeList& doorList, engine::Transform* doorParent);

    // GenerateRandomMap spread over calls: the same checks and errors, the same objects in the
    // same order with the same draws, but each Step makes objects only until its deadline, so
    // a large maze can be built over frames. The draws come from the engine's generator as it
    // stood when the build was made, kept apart from it between steps: what else draws in
    // between changes nothing in the maze, and the engine's generator is left as it was. The
    // lists must outlive the build.
    class MazeBuild {
    public:
        using Clock = std::chrono::steady_clock;
        MazeBuild(glm::ivec2 size, glm::ivec3 startPos, glm::ivec3 inPos, glm::ivec3 outPos, Prefab wallPrefab,
                  engine::Transform* wallParent, NodeList& wallList, Prefab roadPrefab, int roadRandom,
                  engine::Transform* roadParent, NodeList& roadList, Prefab wall2Prefab, engine::Transform* wall2Parent,
                  NodeList& wall2List, int wall2Random, Prefab doorEnter, Prefab doorExit, NodeList& doorList,
                  engine::Transform* doorParent);
        MazeBuild(const MazeBuild&) = delete;
        MazeBuild& operator=(const MazeBuild&) = delete;

        // Makes objects until `until` (at least one cell's worth); true once all are made.
        bool Step(Clock::time_point until);
        bool done() const { return m_phase == Phase::Done; }
        // The share of the cells made, 0 to 1.
        double progress() const;
        // The generator as the build has left it: where the one-call build leaves the engine's.
        const engine::Random::State& random() const { return m_random; }

    private:
        enum class Phase { Cells, GuideRoads, Done };
        Prefab m_wall, m_road, m_wall2, m_doorEnter, m_doorExit;
        engine::Transform *m_wallParent, *m_roadParent, *m_wall2Parent, *m_doorParent;
        NodeList &m_walls, &m_roads, &m_walls2, &m_doors;
        int m_roadRandom, m_wall2Random;
        glm::ivec3 m_in, m_out;
        MazeGrid m_maze{glm::ivec2(0, 0)};
        engine::Random::State m_random;
        Phase m_phase = Phase::Done;
        long long m_next = 0;  // the next cell, x outer and z inner
    };

    // Merges the meshes of `childs` into one mesh on `root`, drawn with one material: the
    // children's main textures are packed without gaps into an atlas of at most 1920 x 1920,
    // each child's texture coordinates (clamped to 0..1) move into its rectangle, the meshes
    // merge in world coordinates (so the root's own placement moves them again), the root's
    // renderer gets a copy of the first child's material with the atlas, and the objects of
    // the children's mesh filters are switched off. Each child's renderer and filter are its
    // own or those of its first active descendant that has one (depth first). Logs
    // "网格合并启动! 父物体=<root>,子物体数目=<count>" first.
    //
    // Throws, naming the child, for a child without renderer, filter, material or mesh, and
    // for a main texture that is not 2-D; with no children it throws after the root has been
    // given its filter, renderer and an empty mesh. What is switched off stays off.
    static void MeshCombines(engine::Transform* root, std::span<engine::Transform* const> childs);

private:
    friend MazeGrid detail::CarveMaze(glm::ivec2 size, glm::ivec3 startPos);

    struct Placing;

    static MazeGrid GenerateMaze(glm::ivec2 size, glm::ivec3 startPos);
    static void PlaceCell(const MazeGrid& maze, int x, int z, const Placing& walls, const Placing& roads,
                          int roadRandom, const Placing& walls2, int wall2Random);
    static void CreateGuidRoad(glm::ivec3 inPos, glm::ivec3 outPos, const Placing& walls, const Placing& roads,
                               const Prefab& doorEnter, const Prefab& doorExit, engine::Transform* doorParent,
                               NodeList& doorList);
    static void Place(const Placing& kind, const glm::vec3& position);
    static void Place(const Placing& kind, const glm::vec3& position, const glm::quat& rotation);
};

}  // namespace Vesk::Basic
