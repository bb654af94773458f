/*
 * Tests the random maze builder by fixing the generator's seed and comparing what comes out with
 * counts, positions and draw orders worked out by hand. The fixture owns four parents, five
 * one-object templates and four result lists; a test adjusts a Map, calls Generate, then reads the
 * lists and the parents' children. Some tests call the carving step directly and examine the grid,
 * and the last one builds the same maze in steps. The generator is shared by the whole program, so
 * a test whose result depends on the draws must seed it right before them. The lists are appended
 * to, so a second build in one test needs them cleared or needs lists of its own.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <queue>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "framework/FrameworkFixture.h"
#include "framework/world/MapHelper.h"

using engine::GameObject;
using engine::Random;
using engine::Transform;
using Vesk::Basic::MapHelper;
using Vesk::Basic::MazeGrid;

namespace {

// One seed for every test that compares two runs: replaying from it must give the same draws in
// both.
constexpr std::uint32_t kSeed = 20261224;

// Makes a template of a single bare object. Its instances are told apart by name alone, which is
// how the tests know that a door or wall came from the right template.
MapHelper::Prefab Block(const std::string& name) {
    return engine::Template::FromText("<Template><Object name=\"" + name + "\"/></Template>", name + ".prefab");
}

// How many values of the shared generator `run` used: the sequence after it is found again
// by replaying the seeded sequence one value at a time.
int DrawsMadeBy(const std::function<void()>& run) {
    // Four wide values in a row serve as a fingerprint of the generator's position. A single value
    // could turn up at several positions, four in a row hardly can. Probing itself draws, so the
    // generator must be reseeded afterwards.
    const auto probe = [] {
        std::array<int, 4> next{};
        for (int& n : next) n = Random::Range(0, 1 << 20);
        return next;
    };
    Random::InitState(kSeed);
    run();
    const std::array<int, 4> after = probe();
    // Tries k = 0, 1, 2 and so on, each time reseeding and skipping k values, until the
    // fingerprint matches. This counts correctly only because a Range call uses one value whatever
    // its bounds are. The largest count asserted here is 585, well under the limit of 5000.
    for (int k = 0; k <= 5000; ++k) {
        Random::InitState(kSeed);
        for (int i = 0; i < k; ++i) Random::Range(0, 1);
        if (probe() == after) return k;
    }
    // No position matched, so the result is a count that no expectation of an exact number can
    // equal.
    return -1;
}

// The grid's z comes back in the y of the vector. Rounding to nearest, rather than truncating,
// keeps a position such as 2.9999 in cell 3.
glm::ivec2 CellOf(const Transform* t) {
    return {static_cast<int>(std::lround(t->position().x)), static_cast<int>(std::lround(t->position().z))};
}

// Turns the forward axis by the rotation and measures its angle about y. atan2 gives -180 to 180,
// so a quarter turn to the left, -90, is reported as 270. The limit is -0.5 and not 0 so that an
// unturned object with a rounding error of -0.001 stays near 0 instead of becoming 359.999.
float YawDegrees(const Transform* t) {
    const glm::vec3 forward = t->rotation() * glm::vec3(0, 0, 1);
    float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    if (yaw < -0.5f) yaw += 360.0f;
    return yaw;
}

// Road cells reachable from `from` over road neighbours, and whether they form a tree
// (one path between any two: edges = cells - 1 while connected).
struct Reach {
    int cells = 0;
    int edges = 0;
};
// Breadth-first search from a cell the caller must know to be a road inside the grid, since the
// start is counted unchecked. Comparing the two totals shows the shape: 199 cells with 198 edges
// is a tree, while one more edge would mean a loop.
Reach Explore(const MazeGrid& maze, glm::ivec2 from) {
    Reach reach;
    std::vector<char> seen(static_cast<std::size_t>(maze.size().x * maze.size().y), 0);
    const auto at = [&](glm::ivec2 c) -> char& { return seen[static_cast<std::size_t>(c.y * maze.size().x + c.x)]; };
    std::queue<glm::ivec2> open;
    open.push(from);
    at(from) = 1;
    while (!open.empty()) {
        const glm::ivec2 c = open.front();
        open.pop();
        ++reach.cells;
        // Only the +x and +z neighbours are looked at for edges, so a pair of adjacent roads is
        // counted once, from its lower cell. Looking in all four directions would double the
        // total.
        for (const glm::ivec2 d : {glm::ivec2(1, 0), glm::ivec2(0, 1)}) {
            const glm::ivec2 n = c + d;
            if (maze.Contains(n.x, n.y) && maze.IsRoad(n.x, n.y)) ++reach.edges;
        }
        for (const glm::ivec2 d : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
            const glm::ivec2 n = c + d;
            if (!maze.Contains(n.x, n.y) || !maze.IsRoad(n.x, n.y) || at(n)) continue;
            // Marked when queued, not when taken out, so a cell reachable from two sides cannot
            // enter the queue twice and be counted twice.
            at(n) = 1;
            open.push(n);
        }
    }
    return reach;
}

class MapHelperTest : public framework_test::FrameworkTest {
protected:
    // The defaults form a valid map: the start is an odd cell, and the entrance and exit lie on
    // the opposite borders z = 0 and z = 20.
    struct Map {
        glm::ivec2 size{21, 21};
        glm::ivec3 start{1, 0, 1};
        glm::ivec3 in{1, 0, 0};
        glm::ivec3 out{19, 0, 20};
        // Compared with a draw from 0 to 99 by "less than or equal", so -1 never passes, 99 always
        // does, and 30 passes for 31 of the 100 values. Even at -1 the value is still drawn, which
        // the draw counts below depend on.
        int roadRandom = -1;
        int wall2Random = -1;
    };

    void SetUp() override {
        FrameworkTest::SetUp();
        // The order fixes the indices used with Parent: 0 for walls, 1 for roads, 2 for the second
        // kind of wall and 3 for doors.
        for (const char* name : {"Walls", "Roads", "Walls2", "Doors"}) m_parents.push_back(GameObject::Create(name));
    }

    void Generate(const Map& map) {
        MapHelper::GenerateRandomMap(map.size, map.start, map.in, map.out, wall, Parent(0), walls, road,
                                     map.roadRandom, Parent(1), roads, wall2, Parent(2), walls2, map.wall2Random,
                                     doorEnter, doorExit, doors, Parent(3));
    }
    Transform* Parent(std::size_t i) const { return &m_parents[i]->transform(); }
    // Counts the children under the parents rather than the entries in the lists, so an object
    // that was created but never listed would still show up.
    std::size_t ObjectsMade() const {
        std::size_t n = 0;
        for (const GameObject* p : m_parents) n += p->transform().childCount();
        return n;
    }

    MapHelper::Prefab wall = Block("Wall"), road = Block("Road"), wall2 = Block("Wall2");
    MapHelper::Prefab doorEnter = Block("DoorIn"), doorExit = Block("DoorOut");
    MapHelper::NodeList walls, roads, walls2, doors;

private:
    std::vector<GameObject*> m_parents;
};

TEST_F(MapHelperTest, NothingIsMadeOrDrawnForTheFiveSilentReturns) {
    struct Case {
        const char* what;
        bool noRoad, noWall;
        glm::ivec2 size;
        glm::ivec3 start;
    };
    // Each case spoils one input and leaves the others valid. The fourth start equals the default
    // exit (19, 0, 20).
    const Case cases[] = {
        {"no road template", true, false, {21, 21}, {1, 0, 1}},
        {"no wall template", false, true, {21, 21}, {1, 0, 1}},
        {"size (0, 0)", false, false, {0, 0}, {1, 0, 1}},
        {"start equals exit", false, false, {21, 21}, {19, 0, 20}},
        {"start (0, 0, 0)", false, false, {21, 21}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the templates are kept here and put back at the end of
        // the loop; otherwise a later case would return early for the wrong reason.
        const MapHelper::Prefab keptRoad = road, keptWall = wall;
        if (c.noRoad) road = nullptr;
        if (c.noWall) wall = nullptr;
        Map map;
        map.size = c.size;
        map.start = c.start;
        EXPECT_EQ(DrawsMadeBy([&] { Generate(map); }), 0);
        EXPECT_EQ(ObjectsMade(), 0u);
        EXPECT_TRUE(roads.empty() && walls.empty() && walls2.empty() && doors.empty());
        road = keptRoad;
        wall = keptWall;
    }
}

TEST_F(MapHelperTest, TheWalkCarvesAPerfectMazeOverTheOddCellsAndKeepsTheBorderWall) {
    Random::InitState(kSeed);
    const MazeGrid maze = Vesk::Basic::detail::CarveMaze({21, 21}, {1, 0, 1});
    // The odd cells run from 1 to 19, ten a side, and must all be open. The border stays shut even
    // at the doorways, because carving knows nothing of the entrance and exit.
    for (int x = 0; x < 21; ++x)
        for (int z = 0; z < 21; ++z) {
            if (x % 2 == 1 && z % 2 == 1) {
                EXPECT_TRUE(maze.IsRoad(x, z)) << x << "," << z;
            }
            if (maze.IsBorder(x, z)) {
                EXPECT_FALSE(maze.IsRoad(x, z)) << x << "," << z;
            }
        }
    const Reach reach = Explore(maze, {1, 1});
    EXPECT_EQ(reach.cells, 2 * 100 - 1);  // 100 odd cells and the 99 passages between them
    // Equal totals prove that no road lies cut off from (1, 1), as the search would not have
    // reached it.
    EXPECT_EQ(static_cast<std::size_t>(reach.cells), maze.CountRoads());
    EXPECT_EQ(reach.edges, reach.cells - 1);
}

TEST_F(MapHelperTest, TheDirectionsAreTestedEastWestNorthSouthAndTheDrawPicksOne) {
    // On a 5 x 5 grid the first step's draw decides which one of the four passages between
    // the odd cells stays wall.
    struct Case {
        glm::ivec3 start;
        glm::ivec2 wallIfFirst, wallIfSecond;  // first listed direction taken, or the second
    };
    // From (1, 1), going +x first leads round through (3, 1), (3, 3) and (1, 3), so the passage
    // never opened is (1, 2). Going +z first runs the other way round and leaves (2, 1) shut. The
    // second case mirrors this from (3, 3).
    const Case cases[] = {
        {{1, 0, 1}, {1, 2}, {2, 1}},  // list +x, +z
        {{3, 0, 3}, {3, 2}, {2, 3}},  // list -x, -z
    };
    for (const Case& c : cases) {
        std::set<int> taken;
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            Random::InitState(seed);
            // Reads ahead the value that the walk's first step will draw, then reseeds so the walk
            // draws it again.
            const int k = Random::Range(0, 1);
            taken.insert(k);
            Random::InitState(seed);
            const MazeGrid maze = Vesk::Basic::detail::CarveMaze({5, 5}, c.start);
            const glm::ivec2 shut = k == 0 ? c.wallIfFirst : c.wallIfSecond;
            EXPECT_FALSE(maze.IsRoad(shut.x, shut.y)) << "seed " << seed;
            // Four odd cells and the three passages that join them.
            EXPECT_EQ(maze.CountRoads(), 7u) << "seed " << seed;
        }
        EXPECT_EQ(taken.size(), 2u);  // the seeds took both ways
    }
}

TEST_F(MapHelperTest, EveryStepDrawsOnceAndEveryInnerWallOneTwoOrThreeTimes) {
    struct Case {
        const char* what;
        Map map;
        int draws;
    };
    // 21 x 21 from (1, 1): 99 carving steps; 361 inner cells of which 199 are carved, so 162
    // inner walls.
    const Case cases[] = {
        {"3 x 3: no direction passes, no inner wall", {{3, 3}, {1, 0, 1}, {1, 0, 0}, {1, 0, 2}, -1, -1}, 0},
        {"5 x 3: a single direction still draws", {{5, 3}, {1, 0, 1}, {1, 0, 0}, {3, 0, 2}, -1, -1}, 1},
        {"walls: opening and second-kind draws", {{21, 21}, {1, 0, 1}, {1, 0, 0}, {19, 0, 20}, -1, -1}, 99 + 2 * 162},
        {"all opened: one draw each", {{21, 21}, {1, 0, 1}, {1, 0, 0}, {19, 0, 20}, 99, -1}, 99 + 162},
        {"all second kind: three draws each", {{21, 21}, {1, 0, 1}, {1, 0, 0}, {19, 0, 20}, -1, 99}, 99 + 3 * 162},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DrawsMadeBy([&] { Generate(c.map); }), c.draws);
    }
}

TEST_F(MapHelperTest, TheCellsAreBuiltXOuterZInnerWithTheDrawsInTheirOrder) {
    const Map map{{21, 21}, {1, 0, 1}, {1, 0, 0}, {19, 0, 20}, 30, 50};
    Random::InitState(kSeed);
    MazeGrid expected = Vesk::Basic::detail::CarveMaze(map.size, map.start);
    // The two doorways are opened before the loop, so they count as roads there and use no draw.
    expected.SetRoad(1, 0);
    expected.SetRoad(19, 20);
    // What each cell should become, drawing as the rule says: opening, then second kind, then angle.
    std::vector<glm::ivec2> wantRoads, wantWalls, wantWalls2;
    std::vector<float> wantAngles;
    for (int x = 0; x < 21; ++x)
        for (int z = 0; z < 21; ++z) {
            // The order of this chain is the rule under test: roads and border cells draw nothing,
            // and the second draw happens only when the first did not open the cell. Moving a
            // branch would shift every later draw.
            if (expected.IsRoad(x, z)) wantRoads.push_back({x, z});
            else if (expected.IsBorder(x, z)) wantWalls.push_back({x, z});
            else if (Random::Range(0, 99) <= map.roadRandom) wantRoads.push_back({x, z});
            else if (Random::Range(0, 99) <= map.wall2Random) {
                wantWalls2.push_back({x, z});
                wantAngles.push_back(90.0f * static_cast<float>(Random::Range(0, 3)));
            } else wantWalls.push_back({x, z});
        }

    // Back to the same seed, so that Generate carves and draws from the sequence the expectation
    // has just used.
    Random::InitState(kSeed);
    Generate(map);
    // Beyond the grid come 20 guide roads at each doorway, 40 in all, with a wall on either side
    // of each, 80 in all. They follow the cells in the lists, so the indices below stay aligned.
    ASSERT_EQ(roads.size(), wantRoads.size() + 40);
    ASSERT_EQ(walls.size(), wantWalls.size() + 80);
    ASSERT_EQ(walls2.size(), wantWalls2.size());
    EXPECT_EQ(roads.size() + walls.size() + walls2.size(), 441u + 120u);
    for (std::size_t i = 0; i < wantRoads.size(); ++i) EXPECT_EQ(CellOf(roads[i]), wantRoads[i]) << i;
    for (std::size_t i = 0; i < wantWalls.size(); ++i) EXPECT_EQ(CellOf(walls[i]), wantWalls[i]) << i;
    for (std::size_t i = 0; i < wantWalls2.size(); ++i) {
        EXPECT_EQ(CellOf(walls2[i]), wantWalls2[i]) << i;
        EXPECT_NEAR(YawDegrees(walls2[i]), wantAngles[i], 0.01f) << i;
    }
}

TEST_F(MapHelperTest, APerfectMazeHas441CellsThenSixtyGuideObjectsASideAndTwoDoors) {
    Random::InitState(kSeed);
    Generate({});
    ASSERT_EQ(roads.size(), 199u + 2u + 40u);  // carved, entrance and exit, guide roads
    ASSERT_EQ(walls.size(), 441u - 201u + 80u);
    EXPECT_TRUE(walls2.empty());
    ASSERT_EQ(doors.size(), 2u);

    // Stops before the 40 guide roads, which lie outside the grid. Adding 40 on the left avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + 40 < roads.size(); ++i) {
        const glm::ivec2 c = CellOf(roads[i]);
        const bool border = c.x == 0 || c.y == 0 || c.x == 20 || c.y == 20;
        EXPECT_TRUE(!border || c == glm::ivec2(1, 0) || c == glm::ivec2(19, 20)) << c.x << "," << c.y;
    }
    for (const Transform* t : roads) EXPECT_EQ(t->parent(), Parent(1));
    for (const Transform* t : walls) EXPECT_EQ(t->parent(), Parent(0));
    for (const Transform* t : doors) EXPECT_EQ(t->parent(), Parent(3));
    EXPECT_EQ(doors[0]->gameObject().name(), "DoorIn");
    EXPECT_EQ(doors[1]->gameObject().name(), "DoorOut");
    // A door stands half a unit towards lower x from its doorway and 20 units outwards: 1 - 0.5
    // and 0 - 20 here, 19 - 0.5 and 20 + 20 for the exit.
    EXPECT_EQ(doors[0]->position(), glm::vec3(0.5f, 0.0f, -20.0f));
    EXPECT_EQ(doors[1]->position(), glm::vec3(18.5f, 0.0f, 40.0f));
}

TEST_F(MapHelperTest, GuideRoadsRunAwayFromTheEntranceAndExitAtTheirHeightLinedWithWalls) {
    // The smallest maze keeps the indices easy: one carved cell plus two doorways make 3 roads,
    // and the other 6 cells are walls. The differing heights 5 and -2 show which doorway a guide
    // object took its y from. No seed is needed, as this grid draws nothing.
    const Map map{{3, 3}, {1, 0, 1}, {1, 5, 0}, {1, -2, 2}, -1, -1};
    walls.push_back(Parent(3));  // what a list held before stays in front
    Generate(map);
    ASSERT_EQ(roads.size(), 3u + 40u);
    ASSERT_EQ(walls.size(), 1u + 6u + 80u);
    EXPECT_EQ(walls[0], Parent(3));
    for (int k = 1; k <= 20; ++k) {
        // For k = 1 the first guide road is at 3, after the grid's roads, and its walls are at 7
        // and 8, after the earlier entry and the 6 grid walls. The exit's objects follow 20 roads
        // and 40 walls later.
        const std::size_t r = static_cast<std::size_t>(2 + k), w = static_cast<std::size_t>(7 + 2 * (k - 1));
        const float z = static_cast<float>(k);
        EXPECT_EQ(roads[r]->position(), glm::vec3(1, 5, -z));
        EXPECT_EQ(walls[w]->position(), glm::vec3(0, 5, -z));
        EXPECT_EQ(walls[w + 1]->position(), glm::vec3(2, 5, -z));
        EXPECT_EQ(roads[r + 20]->position(), glm::vec3(1, -2, 2 + z));
        EXPECT_EQ(walls[w + 40]->position(), glm::vec3(0, -2, 2 + z));
        EXPECT_EQ(walls[w + 41]->position(), glm::vec3(2, -2, 2 + z));
    }
    EXPECT_EQ(doors[0]->position(), glm::vec3(0.5f, 5.0f, -20.0f));
    EXPECT_EQ(doors[1]->position(), glm::vec3(0.5f, -2.0f, 22.0f));
}

TEST_F(MapHelperTest, WithWall2Random99EveryInnerWallIsTheSecondKindTurnedByAQuarter) {
    Random::InitState(kSeed);
    Generate({{21, 21}, {1, 0, 1}, {1, 0, 0}, {19, 0, 20}, -1, 99});
    ASSERT_EQ(walls2.size(), 162u);
    // A 21 x 21 grid has 80 border cells, and two of them are doorways.
    EXPECT_EQ(walls.size(), 78u + 80u);  // border cells but the two doorways, then the guide walls
    std::set<int> angles;
    for (const Transform* t : walls2) {
        EXPECT_EQ(t->parent(), Parent(2));
        EXPECT_EQ(t->gameObject().name(), "Wall2");
        const float yaw = YawDegrees(t);
        EXPECT_NEAR(yaw, 90.0f * std::round(yaw / 90.0f), 0.01f);
        // The remainder folds a yaw that rounds to 360 back onto 0, so one direction cannot appear
        // as two angles.
        angles.insert(static_cast<int>(std::lround(yaw)) % 360);
    }
    EXPECT_EQ(angles, (std::set<int>{0, 90, 180, 270}));
}

TEST_F(MapHelperTest, ACellOutsideTheGridIsOutOfRange) {
    struct Case {
        const char* what;
        Map map;
        bool carved;  // the failure comes after the carving
    };
    // A side of 21 allows 0 to 20, so 21 is already outside. A grid of (0, 5) is an error, unlike
    // (0, 0), which returns silently.
    const Case cases[] = {
        {"start beyond x", {{21, 21}, {21, 0, 1}, {1, 0, 0}, {19, 0, 20}, -1, -1}, false},
        {"start below z", {{21, 21}, {1, 0, -1}, {1, 0, 0}, {19, 0, 20}, -1, -1}, false},
        {"a grid with no columns", {{0, 5}, {1, 0, 1}, {1, 0, 0}, {19, 0, 20}, -1, -1}, false},
        {"a grid of a negative side", {{-21, 21}, {1, 0, 1}, {1, 0, 0}, {19, 0, 20}, -1, -1}, false},
        {"a grid past the longest side", {{MapHelper::kMaxSide + 2, 5}, {1, 0, 1}, {1, 0, 0}, {19, 0, 4}, -1, -1}, false},
        {"entrance below z", {{21, 21}, {1, 0, 1}, {1, 0, -1}, {19, 0, 20}, -1, -1}, true},
        {"exit beyond z", {{21, 21}, {1, 0, 1}, {1, 0, 0}, {19, 0, 21}, -1, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        const int draws = DrawsMadeBy([&] {
            // Caught inside the measured call so that the draws made before the failure can still
            // be counted. If nothing is thrown the message stays empty and the search for its text
            // fails.
            try {
                Generate(c.map);
            } catch (const std::out_of_range& e) {
                message = e.what();
            }
        });
        EXPECT_NE(message.find("is error!"), std::string::npos) << message;
        EXPECT_EQ(draws > 0, c.carved) << message;
        // Holds for the late failures too: the entrance and exit are checked after carving but
        // before the first object is made.
        EXPECT_EQ(ObjectsMade(), 0u);
    }
}

TEST_F(MapHelperTest, AMissingSecondWallOrDoorFailsAtItsFirstUseAfterWhatCameBefore) {
    struct Case {
        const char* what;
        int wall2Random;
        MapHelper::Prefab* missing;
        std::size_t roadsAfter, doorsAfter;  // guide roads and doors made before the failure
        bool fails;
    };
    // The counts show the order of building: the cells, the entrance's 20 guide roads, its door,
    // the exit's 20 guide roads, its door. A missing exit door therefore leaves 40 guide roads and
    // one door behind.
    const Case cases[] = {
        {"second wall, used", 99, &wall2, 0, 0, true},
        {"second wall, never used", -1, &wall2, 40, 2, false},
        {"entrance door", -1, &doorEnter, 20, 0, true},
        {"exit door", -1, &doorExit, 40, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapHelper::Prefab kept = *c.missing;
        *c.missing = nullptr;
        // Earlier cases left their objects in these lists, and Generate appends, so the counts
        // would add up without clearing.
        roads.clear(), walls.clear(), walls2.clear(), doors.clear();
        Random::InitState(kSeed);
        Map map;
        map.wall2Random = c.wall2Random;
        if (c.fails) {
            EXPECT_THROW(Generate(map), std::invalid_argument);
        } else {
            EXPECT_NO_THROW(Generate(map));
        }
        EXPECT_EQ(doors.size(), c.doorsAfter);
        if (c.missing == &wall2 && c.fails) {
            EXPECT_TRUE(walls2.empty());
            EXPECT_FALSE(walls.empty());  // the border column x = 0 came first
        } else {
            // The grid is complete by the time a door is needed: 199 carved cells and two
            // doorways, then the guide roads.
            EXPECT_EQ(roads.size(), 201u + c.roadsAfter);
        }
        *c.missing = kept;
    }
}

TEST_F(MapHelperTest, AVeryLargeGridCarvesWithoutRecursion) {
    // Deep enough that a recursive walk would overflow the thread's stack many times over.
    Random::InitState(kSeed);
    const MazeGrid maze = Vesk::Basic::detail::CarveMaze({4001, 4001}, {1, 0, 1});
    // 2000 odd cells a side give 4,000,000 cells and one passage fewer, 7,999,999 roads. The last
    // odd cell is 3999, and 4000 is border.
    EXPECT_EQ(maze.CountRoads(), 2u * 2000u * 2000u - 1u);
    EXPECT_TRUE(maze.IsRoad(3999, 3999));
    EXPECT_FALSE(maze.IsRoad(4000, 3999));
}

TEST_F(MapHelperTest, A501GridCarvesAndBuildsInOneCall) {
    Random::InitState(kSeed);
    Generate({{501, 501}, {1, 0, 1}, {1, 0, 0}, {499, 0, 500}, -1, -1});
    EXPECT_EQ(roads.size() + walls.size() + walls2.size(), 501u * 501u + 120u);
    // 250 odd cells a side give 124,999 carved roads, and the doorways and guide roads bring them
    // to 125,041.
    EXPECT_EQ(roads.size(), 2u * 250u * 250u - 1u + 2u + 40u);
}

// Built over many short steps, with other draws from the engine's generator in between, the
// maze is the one the single call builds: the same objects, in the same order, at the same
// places and turns; and the generator is left to its other users as they had it.
TEST_F(MapHelperTest, AMazeBuiltInStepsIsTheOneTheSingleCallBuilds) {
    const Map map{{41, 31}, {1, 0, 1}, {1, 0, 0}, {39, 0, 30}, 10, 30};
    Random::InitState(kSeed);
    Generate(map);
    // Remembers where the single call left the generator, to compare with the end of the stepped
    // build.
    const int firstDrawAfter = Random::Range(0, 1 << 20);
    struct Placed {
        glm::vec3 position;
        glm::quat rotation;
        // Compares exactly, with no tolerance: the same draws must lead to the same floats.
        bool operator==(const Placed&) const = default;
    };
    const auto placed = [](const MapHelper::NodeList& list) {
        std::vector<Placed> out;
        for (const Transform* t : list) out.push_back({t->position(), t->rotation()});
        return out;
    };
    const auto once = std::array{placed(walls), placed(roads), placed(walls2), placed(doors)};

    MapHelper::NodeList w, r, w2, d;
    Random::InitState(kSeed);
    MapHelper::MazeBuild build(map.size, map.start, map.in, map.out, wall, Parent(0), w, road, map.roadRandom, Parent(1),
                               r, wall2, Parent(2), w2, map.wall2Random, doorEnter, doorExit, d, Parent(3));
    // Reseeding after construction shows that the build carries its own generator state from then
    // on; if it read the shared one, the maze would differ. The first value after seed 99 is
    // noted, then the seed is set again so the loop can look for it.
    Random::InitState(99);
    const int othersFirst = Random::Range(0, 1 << 20);
    Random::InitState(99);
    int steps = 0;
    double lastProgress = 0.0;
    // A deadline already past: each step makes one batch of cells.
    while (!build.Step(MapHelper::MazeBuild::Clock::now())) {
        ++steps;
        EXPECT_GE(build.progress(), lastProgress);
        lastProgress = build.progress();
        // After the first step the shared generator must still be at its start. Later steps draw
        // from it on purpose, to disturb a build that secretly relied on it.
        if (steps == 1) EXPECT_EQ(Random::Range(0, 1 << 20), othersFirst) << "the build drew from the engine's generator";
        else Random::Range(0, 7);
    }
    EXPECT_GT(steps, 2) << "the build did not stop at its deadlines";
    EXPECT_TRUE(build.done());
    EXPECT_EQ(build.progress(), 1.0);
    const auto stepped = std::array{placed(w), placed(r), placed(w2), placed(d)};
    for (std::size_t k = 0; k < once.size(); ++k) EXPECT_TRUE(stepped[k] == once[k]) << "list " << k;
    // Loads the build's final state into the shared generator, so its next value can be compared
    // with the one taken after the single call.
    Random::SetState(build.random());
    EXPECT_EQ(Random::Range(0, 1 << 20), firstDrawAfter) << "the build's own draws end where the single call's do";
}

}  // namespace
