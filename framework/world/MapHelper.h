#pragma once
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/Template.h"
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

// World building for game code: random mazes made of template objects.
class MapHelper {
public:
    using Prefab = std::shared_ptr<const engine::Template>;
    using NodeList = std::vector<engine::Transform*>;

    // Carves a perfect maze over every second cell of a `size.x` × `size.y` grid in the x-z
    // plane, starting at `startPos`, then places one object per cell at (x, 0, z): roads,
    // border walls, and inner walls that become road (a draw 0..99 at most `roadRandom`), a
    // second wall kind turned by 0/90/180/270 degrees (a draw at most `wall2Random`) or a
    // wall. Outside the maze two guide roads lined with walls run 20 cells from the entrance
    // towards -z and from the exit towards +z, each ending in a door. Every object made is
    // appended to its list; what the lists held before stays in front.
    //
    // Returns without doing anything when a road or wall template is missing, `size` is
    // (0, 0), or `startPos` is (0, 0, 0) or equals `outPos`. A start cell outside the grid
    // throws std::out_of_range before anything is made; an entrance or exit outside it throws
    // after the carving. A missing second-wall or door template fails at its first use, with
    // the objects before it already made.
    static void GenerateRandomMap(glm::ivec2 size, glm::ivec3 startPos, glm::ivec3 inPos, glm::ivec3 outPos,
                                  const Prefab& wallPrefab, engine::Transform* wallParent, NodeList& wallList,
                                  const Prefab& roadPrefab, int roadRandom, engine::Transform* roadParent,
                                  NodeList& roadList, const Prefab& wall2Prefab, engine::Transform* wall2Parent,
                                  NodeList& wall2List, int wall2Random, const Prefab& doorEnter,
                                  const Prefab& doorExit, NodeList& doorList, engine::Transform* doorParent);

private:
    friend MazeGrid detail::CarveMaze(glm::ivec2 size, glm::ivec3 startPos);

    struct Placing;

    static MazeGrid GenerateMaze(glm::ivec2 size, glm::ivec3 startPos);
    static void CreateMazeInScene(MazeGrid& maze, glm::ivec3 inPos, glm::ivec3 outPos, const Placing& walls,
                                  const Placing& roads, int roadRandom, const Placing& walls2, int wall2Random);
    static void CreateGuidRoad(glm::ivec3 inPos, glm::ivec3 outPos, const Placing& walls, const Placing& roads,
                               const Prefab& doorEnter, const Prefab& doorExit, engine::Transform* doorParent,
                               NodeList& doorList);
    static void Place(const Placing& kind, const glm::vec3& position);
    static void Place(const Placing& kind, const glm::vec3& position, const glm::quat& rotation);
};

}  // namespace Vesk::Basic
