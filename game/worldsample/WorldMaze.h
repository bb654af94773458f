#pragma once
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// The world sample's maze ("WorldMaze"): when its object is created it builds a random maze
// from its templates and merges the walls of both kinds into one mesh on `combinedWalls`. A
// template that fails costs what it would have made: the rest of the world is still put
// together, and then the error goes on.
class WorldMaze : public engine::Component {
public:
    std::shared_ptr<engine::Template> wallPrefab, roadPrefab, wall2Prefab, doorEnter, doorExit;
    glm::vec2 size{21.0f, 21.0f};
    glm::vec3 startPos{1.0f, 0.0f, 1.0f};
    glm::vec3 inPos{1.0f, 0.0f, 0.0f};
    glm::vec3 outPos{19.0f, 0.0f, 20.0f};
    int roadRandom = 5;
    int wall2Random = 15;
    int seed = -1;  // a seed of 0 or more makes the same maze every run
    engine::Ref<engine::GameObject> wallParent, roadParent, wall2Parent, doorParent, combinedWalls;
    // A Text that is told what was built: the cells of the maze, the objects of each guide road
    // and how many walls now draw as one mesh.
    engine::Ref<engine::GameObject> countsLabel;

    static void RegisterKind();

protected:
    void Awake() override;
};
