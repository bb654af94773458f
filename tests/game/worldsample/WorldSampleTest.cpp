/*
 * Checks the world sample in two ways. The first tests call the route, stick, camera and clock
 * functions directly, on small drawn grids and plain numbers. The later ones register the sample's
 * kinds, instantiate a template written as text, and then read components, positions and the list
 * of caught errors; some also turn the frame loop. Registration has to come before the
 * instantiation, because the template text names the sample's components. The large maze test ties
 * both halves together: it builds the same maze twice from one seed and compares the two as
 * WorldRoute grids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/mesh/MeshKinds.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationKinds.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIKinds.h"
#include "framework/world/MapHelper.h"
#include "engine/core/ErrorBoundary.h"
#include "game/worldsample/WorldFollowCamera.h"
#include "game/worldsample/WorldGame.h"
#include "game/worldsample/WorldMaze.h"
#include "game/worldsample/WorldRoute.h"
#include "game/worldsample/WorldSample.h"
#include "game/worldsample/WorldStick.h"
#include "support/EngineFixture.h"

namespace {

// A grid drawn row by row from the top (the highest z) down: '.' road, '#' wall.
WorldRoute Drawn(const std::vector<std::string>& rows) {
    // The width comes from the first row, so there must be at least one row and no row may be
    // shorter than the first.
    const int depth = static_cast<int>(rows.size()), width = static_cast<int>(rows[0].size());
    WorldRoute route(width, depth);
    // Row r becomes y = depth - 1 - r, so the drawing reads like a map with north at the top. With
    // five rows, the top row is y = 4 and the bottom row is y = 0.
    for (int r = 0; r < depth; ++r)
        for (int x = 0; x < width; ++x)
            if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] == '.') route.MarkRoad({x, depth - 1 - r});
    return route;
}

// The drawn roads form a loop with two ways round. Straight up x = 1 takes 5 cells, while the
// detour through x = 3 takes 9, so the size check alone tells the shortest way from just any way.
// Both ends count as cells of the way.
TEST(WorldRoute, WayIsTheShortestRoadFromEndToEndOrNone) {
    const WorldRoute route = Drawn({
        "#.###",  // the exit at (1, 4)
        "#...#",
        "#.#.#",
        "#...#",
        "#.#.#",
    });
    const auto way = route.Way({1, 0}, {1, 4});
    // Stops the test here on a wrong size, since front() and back() below need a way that is not
    // empty.
    ASSERT_EQ(way.size(), 5u);
    EXPECT_EQ(way.front(), glm::ivec2(1, 0));
    EXPECT_EQ(way.back(), glm::ivec2(1, 4));
    for (std::size_t i = 1; i < way.size(); ++i) {
        const glm::ivec2 step = way[i] - way[i - 1];
        EXPECT_EQ(std::abs(step.x) + std::abs(step.y), 1) << "a step between neighbours";
        EXPECT_TRUE(route.IsRoad(way[i]));
    }
    EXPECT_TRUE(route.Way({1, 0}, {2, 0}).empty()) << "a wall cell is no end";
    EXPECT_TRUE(Drawn({".#."}).Way({0, 0}, {2, 0}).empty()) << "ends that no road joins";
}

// Each grid has its way running up x = 1, and the post is looked for on the roads that branch off
// it. The way itself comes from Way(), so a fault there shows up here too.
TEST(WorldRoute, GuardPostIsTheSideRoadNearestTheExit) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        glm::ivec2 from, to;
        bool found;
        glm::ivec2 near, far;
    };
    // In the first grid the side road at y = 3 covers x = 2 to 6, five cells, yet far is (5, 3):
    // the post spans four cells at most. A side road of one cell gives near equal to far. Where
    // nothing is found, near and far are only fillers and are not compared.
    const std::vector<Case> cases = {
        {"the side road nearest the exit wins, up to its reach",
         {"#.######",
          "#......#",  // a side road east off (1, 3), four cells straight
          "#.######",
          "#...####",  // a shorter one east off (1, 1), nearer the entrance
          "#.######"},
         {1, 0}, {1, 4}, true, {2, 3}, {5, 3}},
        {"a side road of one cell is taken alone when no longer one is near",
         {"#.#",
          "#..",
          "#.#"},
         {1, 0}, {1, 2}, true, {2, 1}, {2, 1}},
        {"the exit's own neighbours beyond the way do not count",
         {"...",
          "#.#",
          "#.#"},
         {1, 0}, {1, 2}, false, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const WorldRoute route = Drawn(c.rows);
        const auto post = route.GuardPost(route.Way(c.from, c.to));
        ASSERT_EQ(post.has_value(), c.found) << c.what;
        if (!post) continue;
        EXPECT_EQ(post->near, c.near) << c.what;
        EXPECT_EQ(post->far, c.far) << c.what;
    }
}

// Screen y grows downwards while north is +z, so a drag from y 500 to y 400 must give z = +1.
TEST(WorldStick, HeadingFollowsTheDragUpTheScreenAsNorth) {
    struct Case {
        glm::vec2 to;
        glm::vec3 heading;
    };
    const glm::vec2 at(500.0f, 500.0f);
    // With a radius of 100 and a dead zone of 0.15, drags shorter than 15 give no heading. Past
    // that, speed is the drag over the full radius, not rescaled from the edge of the dead zone:
    // 50 down gives exactly 0.5, where rescaling would give about 0.41.
    const std::vector<Case> cases = {
        {{500, 500}, {0, 0, 0}},        // no drag
        {{505, 500}, {0, 0, 0}},        // inside the dead zone
        {{500, 400}, {0, 0, 1}},        // up the screen: north, at full speed
        {{600, 500}, {1, 0, 0}},        // right: east
        {{500, 550}, {0, 0, -0.5f}},    // half way down: south at half speed
        {{500, 900}, {0, 0, -1}},       // beyond the radius: full speed, no more
    };
    for (const Case& c : cases) {
        const glm::vec3 h = WorldStick::Heading(at, c.to, 100.0f, 0.15f);
        EXPECT_NEAR(glm::distance(h, c.heading), 0.0f, 1e-5f) << c.to.x << "," << c.to.y;
    }
}

// Width is height times aspect. At 16:9 the height must be 13 and the width about 23.1; at 9:16
// the height grows to about 23.1 so that the width is still 13.
TEST(WorldFollowCamera, TheShorterSideShowsTheSpanAtEveryShape) {
    for (const float aspect : {21.0f / 9.0f, 16.0f / 9.0f, 1.0f, 9.0f / 16.0f, 9.0f / 21.0f}) {
        const float height = 2.0f * WorldFollowCamera::HalfHeight(13.0f, aspect);
        EXPECT_NEAR(std::min(height, height * aspect), 13.0f, 1e-4f) << aspect;
    }
}

// The last argument is the lag. Starting 10 away with a lag of 1, one short step must already land
// on x = 9. Starting 1 away, the lag does not bind and the point only eases closer. The last check
// uses exact equality, so a tiny remainder has to snap to the goal rather than shrink for ever.
TEST(WorldFollowCamera, TheFollowedPointTrailsByAtMostTheLagAndSettles) {
    const glm::vec3 goal(10.0f, 0.0f, 0.0f);
    const glm::vec3 close = WorldFollowCamera::Follow(glm::vec3(9.0f, 0, 0), goal, 0.1f, 0.25f, 1.0f);
    EXPECT_GT(close.x, 9.0f);
    EXPECT_LT(close.x, 10.0f);
    EXPECT_FLOAT_EQ(WorldFollowCamera::Follow(glm::vec3(0.0f), goal, 0.016f, 0.25f, 1.0f).x, 9.0f) << "held to the lag";
    EXPECT_EQ(WorldFollowCamera::Follow(goal + glm::vec3(1e-4f), goal, 0.016f, 0.25f, 1.0f), goal) << "settles exactly";
}

// Tenths are cut off, not rounded: 59.99 reads 59.9, so the clock cannot show 60.0 seconds before
// it changes to minutes. From then on the seconds are padded to two digits, as in 05.0.
TEST(WorldGame, ClockReadsTenthsThenMinutes) {
    EXPECT_EQ(WorldGame::Clock(0.0), "0.0 秒");
    EXPECT_EQ(WorldGame::Clock(12.34), "12.3 秒");
    EXPECT_EQ(WorldGame::Clock(59.99), "59.9 秒");
    EXPECT_EQ(WorldGame::Clock(125.0), "2 分 05.0 秒");
}

class WorldMazeTest : public testing_support::EngineTest {};

// Both bad fields are expected from a single instantiation, so reporting the first must not keep
// the second from being reported. The messages are compared whole, not searched.
TEST_F(WorldMazeTest, ATemplatePathThatNamesNothingIsAnErrorNamingFieldAndPath) {
    RegisterWorldSample();
    engine::Template::FromText(R"(<Template><Object name="M">
        <WorldMaze wallPrefab="Maze/NoSuchWall" roadPrefab="" seed="1"/></Object></Template>)",
                               "M.prefab")
        ->Instantiate();
    std::vector<std::string> messages;
    for (const auto& e : engine::CaughtErrors::Since(0)) messages.push_back(e.message);
    {
        const auto has = [&](const std::string& text) {
            for (const auto& m : messages)
                if (m == text) return true;
            return false;
        };
        EXPECT_TRUE(has("WorldMaze: wallPrefab \"Maze/NoSuchWall\" names no template"));
        EXPECT_TRUE(has("WorldMaze: roadPrefab \"\" names no template"));
    }
}

// The faults sit in different components, such as the second number of size and the y of outPos,
// so checking only the first number would not pass. The size limit of 601 is itself allowed, and
// 602 is the first value past it.
TEST_F(WorldMazeTest, NumbersOutsideTheirRangeAreErrorsNamingTheFieldBeforeAnythingIsBuilt) {
    RegisterWorldSample();
    struct Case {
        const char* fields;
        const char* fault;
    };
    const Case cases[] = {
        {R"(size="1e30 1e30")", "WorldMaze: size 1e+30 is not 0 to 601"},
        {R"(size="21 602")", "WorldMaze: size 602 is not 0 to 601"},
        {R"(size="-1 21")", "WorldMaze: size -1 is not 0 to 601"},
        {R"(startPos="1e30 0 1")", "WorldMaze: startPos 1e+30 is not -1000000 to 1000000"},
        {R"(outPos="19 -3e9 20")", "WorldMaze: outPos -3e+09 is not -1000000 to 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Errors pile up over the cases, so only those added after this count belong to the
        // current maze.
        const std::size_t before = engine::CaughtErrors::Since(0).size();
        engine::GameObject* maze = engine::Template::FromText(std::string(R"(<Template><Object name="M"><WorldMaze wallPrefab="Maze/Wall" roadPrefab="Maze/Road" seed="1" )") +
                                                                  c.fields + "/></Object></Template>",
                                                              "M.prefab")
                                       ->Instantiate();
        bool named = false;
        const auto errors = engine::CaughtErrors::Since(0);
        for (std::size_t i = before; i < errors.size(); ++i) named = named || errors[i].message.find(c.fault) != std::string::npos;
        EXPECT_TRUE(named) << c.fault;
        EXPECT_EQ(maze->GetComponent<WorldMaze>()->route().width(), 0) << "nothing was built";
        engine::Object::DestroyImmediate(maze);
    }
}

// A maze past the size built at once is built over frames from the sample's own templates:
// the frame loop keeps turning while the building panel shows how far it has come, the round
// waits with nothing moving, and what stands at the end is the maze the single call builds
// from the same seed, its navigation mesh baked.
TEST_F(WorldMazeTest, ALargeMazeIsBuiltOverFramesAsTheSingleCallBuildsIt) {
    engine::ResourcesStore::Instance().Reset();
    engine::ResourcesStore::Instance().SetRoot(VESK_SOURCE_DIR "/samples/world/Resources");
    engine::RegisterUIKinds();
    engine::RegisterMeshKinds();
    engine::RegisterPhysicsKinds();
    engine::RegisterNavigationKinds();
    RegisterWorldSample();
    // The side must give more cells than the maze builds in one go, here 121 * 121 = 14641. The
    // assertion below breaks the compile if that limit is ever raised past it, since the test
    // would then no longer cover the build over frames.
    constexpr int kSide = 121;
    static_assert(kSide * kSide > WorldMaze::kAtOnceCells);
    engine::GameObject* rig = engine::Template::FromText(R"(<Template><Object name="Rig">
        <Object name="Maze" id="m">
          <WorldMaze wallPrefab="Maze/Wall" roadPrefab="Maze/Road" wall2Prefab="Maze/Wall2" doorEnter="Maze/DoorIn"
                     doorExit="Maze/DoorOut" size="121 121" startPos="1 0 1" inPos="1 0 0" outPos="119 0 120"
                     seed="77" wallParent="#w" roadParent="#r" wall2Parent="#w2" doorParent="#d" combinedWalls="#c"
                     buildingPanel="#panel" buildingLabel="#label" hideWhileBuilding="#view"/>
          <NavMeshSurface agentRadius="0.3" agentHeight="1.2" voxelSize="0.1"/>
          <Object name="W" id="w"/><Object name="R" id="r"/><Object name="W2" id="w2"/><Object name="D" id="d"/>
          <Object name="C" id="c"/>
        </Object>
        <Object name="Game"><WorldGame maze="#m"/></Object>
        <Object name="Panel" id="panel" active="false"><Object name="Label" id="label"><Text text=""/></Object></Object>
        <Object name="View" id="view"/>
        <Object name="Walker" position="1 0 1"><NavMeshAgent radius="0.3" height="1.2"/></Object>
      </Object></Template>)",
                                                         "Rig.prefab")
                                   ->Instantiate();
    auto* maze = rig->transform().Find("Maze")->gameObject().GetComponent<WorldMaze>();
    auto* surface = maze->gameObject().GetComponent<engine::NavMeshSurface>();
    engine::GameObject& panel = rig->transform().Find("Panel")->gameObject();
    const auto* label = rig->transform().Find("Panel/Label")->gameObject().GetComponent<engine::Text>();
    engine::GameObject& view = rig->transform().Find("View")->gameObject();
    ASSERT_FALSE(maze->built());
    EXPECT_FALSE(surface->hasNavMesh()) << "the surface waits for the maze";
    engine::LogCapture log;

    int frames = 0;
    int lastShare = -1;
    bool rising = true;
    // The frame limit turns a build that never ends into a failed assertion instead of a hang.
    // Time scale is 0 throughout, so the build must advance by frames and not by game time.
    while (!maze->built() && frames < 100000) {
        Frame();
        ++frames;
        // The checks below hold only while building, so the frame that finishes the maze is left
        // out.
        if (maze->built()) break;
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_FALSE(view.activeSelf());
        EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "nothing moves while the maze is built";
        const std::string shown = label->text();
        ASSERT_EQ(shown.rfind("正在建造迷宫 ", 0), 0u) << shown;
        const int share = std::stoi(shown.substr(std::string("正在建造迷宫 ").size()));
        rising = rising && share >= lastShare && share <= 100;
        lastShare = share;
    }
    ASSERT_TRUE(maze->built());
    EXPECT_GT(frames, 3) << "the frame loop turned while the maze was built";
    EXPECT_TRUE(rising) << "the share shown went back";
    EXPECT_GT(lastShare, 50);
    Frame();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_TRUE(view.activeSelf());
    EXPECT_FALSE(log.Contains("not close enough to a navigation mesh")) << "the agent waited for the mesh to come";
    EXPECT_TRUE(rig->transform().Find("Walker")->gameObject().GetComponent<engine::NavMeshAgent>()->isOnNavMesh());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the round starts once the maze stands";
    EXPECT_TRUE(surface->hasNavMesh());
    EXPECT_TRUE(engine::CaughtErrors::Since(0).empty());

    using Vesk::Basic::MapHelper;
    MapHelper::NodeList walls, roads, walls2, doors;
    engine::GameObject* parent = engine::GameObject::Create("Again");
    auto& store = engine::ResourcesStore::Instance();
    // Seeded with the rig's seed right before generating, so that the random draws follow the same
    // sequence. The two random settings are taken from the maze for the same reason, and the size
    // and door positions repeat the template's: 119 is kSide - 2 and 120 is kSide - 1.
    engine::Random::InitState(77);
    MapHelper::GenerateRandomMap({kSide, kSide}, {1, 0, 1}, {1, 0, 0}, {kSide - 2, 0, kSide - 1},
                                 store.Load<engine::Template>("Maze/Wall"), &parent->transform(), walls,
                                 store.Load<engine::Template>("Maze/Road"), maze->roadRandom, &parent->transform(), roads,
                                 store.Load<engine::Template>("Maze/Wall2"), &parent->transform(), walls2, maze->wall2Random,
                                 store.Load<engine::Template>("Maze/DoorIn"), store.Load<engine::Template>("Maze/DoorOut"),
                                 doors, &parent->transform());
    // Road positions are turned back into cells by rounding x and z, one unit to a cell, so the
    // two builds can be compared cell by cell.
    WorldRoute once(kSide, kSide);
    for (const engine::Transform* r : roads)
        once.MarkRoad({static_cast<int>(std::lround(r->position().x)), static_cast<int>(std::lround(r->position().z))});
    int differ = 0;
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z) differ += once.IsRoad({x, z}) != maze->route().IsRoad({x, z});
    EXPECT_EQ(differ, 0);
    engine::ResourcesStore::Instance().Reset();
}

}  // namespace

namespace {

class WorldGameTest : public testing_support::EngineTest {
protected:
    // Returns the hunter, placed at the "x y z" text given. It has no component that moves it, so
    // it stands still unless WorldGame moves it. The side road runs from A (1, 0, 1) to B (1, 0,
    // 3). The return type is spelled in full because the alias is declared further down; the body
    // may already use it.
    engine::GameObject* Rig(const char* hunterAt) {
        RegisterWorldSample();
        GameObject* rig = engine::Template::FromText(
                              std::string(R"(<Template><Object name="Rig">
                <Object name="Game"><WorldGame hunter="#h" hunterNear="#a" hunterFar="#b"/></Object>
                <Object name="Hunter" id="h" position=")") + hunterAt + R"("/>
                <Object name="A" id="a" position="1 0 1"/><Object name="B" id="b" position="1 0 3"/>
              </Object></Template>)",
                              "Rig.prefab")
                              ->Instantiate();
        return &rig->transform().Find("Hunter")->gameObject();
    }
    using GameObject = engine::GameObject;
};

// After 180 frames the hunter must not have moved; by 300 it must stand at B. It keeps its own
// height of 0.05 instead of taking the marker's 0.
TEST_F(WorldGameTest, AHunterHeldFastAwayFromItsSideRoadGoesBackToIt) {
    GameObject* hunter = Rig("6 0.05 6");
    Frames(60 * 3);
    EXPECT_EQ(hunter->transform().position(), glm::vec3(6, 0.05f, 6)) << "not before it has stood still for long";
    Frames(60 * 2);
    EXPECT_NEAR(glm::distance(hunter->transform().position(), glm::vec3(1, 0.05f, 3)), 0.0f, 1e-5f);
}

// Half a unit beside A still counts as on the side road. The 360 frames go past the 300 by which
// the stray hunter above has been moved, so staying put here is not just a wait too short.
TEST_F(WorldGameTest, AHunterStandingOnItsSideRoadIsKeepingWatch) {
    GameObject* hunter = Rig("1.5 0.05 1");
    Frames(60 * 6);
    EXPECT_EQ(hunter->transform().position(), glm::vec3(1.5f, 0.05f, 1));
}

}  // namespace
