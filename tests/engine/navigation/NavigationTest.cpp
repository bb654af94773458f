/*
 * Bakes navigation meshes from colliders described in small template documents, then queries them
 * and walks agents over them. The fixture loads a floor with a wall, which is baked while it
 * loads, so a test can place agents or sample points at once. A destination set on an agent is
 * only a request: the path exists after the next frame, and further frames move the agent along
 * it. Other tests load surfaces or agents with bad settings and read the log for the fault, or
 * compare a bake done in steps with one done in a single call.
 */
#include <cmath>
#include <string>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuild.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationKinds.h"
#include "engine/physics/Collider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace {

// The distance across the floor (the mesh lies up to a voxel above the colliders' surface).
float Across(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

using engine::GameObject;
using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshHit;
using engine::NavMeshSurface;

// A 20 × 20 floor (top at y = 0) with a wall across its middle from x = -10 to x = 6, so the
// way from one side to the other goes round the wall's open end at x > 6.
class NavigationTestF : public physics_test::PhysicsTest {
protected:
    // The base class registers the mesh and physics kinds and this adds the navigation ones. All
    // of that has to come before FromDocument, which needs the kinds to build the elements it
    // reads.
    void SetUp() override {
        PhysicsTest::SetUp();
        engine::RegisterNavigationKinds();
        // The wall is 1 thick around z = 0. With an agent radius of 0.4 the mesh starts about 0.9
        // from the wall's middle line and ends about 9.6 from the floor's centre; several expected
        // values below rest on these two numbers.
        level = FromDocument(R"(<Object name="Level">
  <NavMeshSurface agentRadius="0.4" voxelSize="0.2"/>
  <Object name="Floor" position="0 -0.5 0"><BoxCollider size="20 1 20"/></Object>
  <Object name="Wall" position="-2 1 0"><BoxCollider size="16 2 1"/></Object>
</Object>)");
    }

    // The object is put in its place before the component is added, so the agent starts from that
    // spot on the mesh. Its radius is that of the baked surface.
    NavMeshAgent* Agent(const glm::vec3& at) {
        GameObject* go = GameObject::Create("Agent");
        go->transform().SetPosition(at);
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->radius = 0.4f;
        return agent;
    }

    // The root that holds the surface, the floor and the wall. Tests reach through it to remove
    // the wall and bake again.
    GameObject* level = nullptr;
};

TEST_F(NavigationTestF, AnAgentWalksRoundAWallToItsDestination) {
    NavMeshAgent* agent = Agent({-5, 0, -4});
    // No frame has run yet, so the agent must find the mesh as soon as it is made.
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->pathPending());
    // Without a path the distance is 0, but while a request is pending it is infinite. Code that
    // waits for a small distance therefore does not take a pending path for an arrival.
    EXPECT_EQ(agent->remainingDistance(), 0.0f);

    const glm::vec3 goal(-5, 0, 4);
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    Frame();  // the request goes out at the next frame's step
    EXPECT_FALSE(agent->pathPending());
    ASSERT_TRUE(agent->hasPath());
    // Round the wall's end at x = 6 and back: far longer than the 8 straight across.
    const float first = agent->remainingDistance();
    // The corners lie near (6.4, ±0.9). Each slanted leg is about sqrt(11.4² + 3.1²) = 11.8 long
    // and the stretch between the corners 1.8, together about 25.4, which falls between 22 and 26.
    EXPECT_GT(first, 2 * 11.0f);
    EXPECT_LT(first, 2 * 13.0f);

    float last = first;
    bool shrank = true;
    // The limit of 1200 frames ends the loop even if the agent gets stuck; the checks after it
    // then report where it stands.
    for (int i = 0; i < 60 * 20 && glm::length(agent->transform().position() - goal) > 0.05f; ++i) {
        Frame();
        // Gathered into one flag so that a path that grows is reported once and not at each frame.
        // The small allowance is for rounding.
        shrank = shrank && agent->remainingDistance() <= last + 1e-3f;
        last = agent->remainingDistance();
        // Never through the wall: the agent stays clear of it while it is on the wall's side.
        const glm::vec3 p = agent->transform().position();
        // The wall ends at x = 6, so beyond that the agent may cross z = 0. Before it, anything
        // within 0.5 of the middle line would be inside the wall.
        if (p.x < 6.0f) {
            EXPECT_GT(std::fabs(p.z), 0.5f) << "at " << i;
        }
    }
    EXPECT_TRUE(shrank);
    EXPECT_NEAR(agent->transform().position().x, goal.x, 0.05f);
    EXPECT_NEAR(agent->transform().position().z, goal.z, 0.05f);
    EXPECT_NEAR(agent->remainingDistance(), 0.0f, 0.05f);
    EXPECT_NEAR(glm::length(agent->velocity()), 0.0f, 0.1f);
}

TEST_F(NavigationTestF, ANewDestinationIsPendingAtLeastUntilTheNextFrameAndTheSameOneAsksNothingNew) {
    NavMeshAgent* agent = Agent({5, 0, -5});
    // Lets a frame pass first, so the request below is made between two frames and not before the
    // first one.
    Frame();
    ASSERT_TRUE(agent->SetDestination({5, 0, 5}));
    EXPECT_TRUE(agent->pathPending());
    Frame();
    ASSERT_FALSE(agent->pathPending());
    // The AI sets its destination every frame: the same point keeps the path it has.
    ASSERT_TRUE(agent->SetDestination({5, 0, 5}));
    // If the repeated call started a new request, an agent given its target each frame would be
    // pending again and again.
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
}

TEST_F(NavigationTestF, AnAgentPutElsewhereByHandGoesOnFromThere) {
    NavMeshAgent* first = Agent({-8, 0, -5});
    NavMeshAgent* moved = Agent({8, 0, -5});
    // The first agent has an errand of its own, to show that moving the other by hand does not
    // disturb it.
    ASSERT_TRUE(first->SetDestination({-8, 0, -8}));
    ASSERT_TRUE(moved->SetDestination({8, 0, 5}));
    Frames(30);
    // Writes the transform directly, without telling the agent. The next frame has to take this as
    // the new starting point and not pull the object back to its old path.
    moved->transform().SetPosition({-4, 0, 4});
    Frame();
    // The allowance of 0.2 covers the step the agent may already have taken in that frame and a
    // small shift on to the mesh.
    EXPECT_LT(Across(moved->transform().position(), {-4, 0, 4}), 0.2f);
    ASSERT_TRUE(moved->hasPath());
    // From the wall's far side now: the way to (8, 0, 5) no longer goes round the wall.
    EXPECT_LT(moved->remainingDistance(), 13.0f);
    Frames(60 * 6);
    EXPECT_LT(Across(moved->transform().position(), {8, 0, 5}), 0.05f);
    EXPECT_LT(Across(first->transform().position(), {-8, 0, -8}), 0.05f);

    // Warp puts it on the mesh at once, or refuses a place with no mesh near.
    EXPECT_TRUE(moved->Warp({2, 0.5f, -6}));
    // Across the floor Warp keeps the point asked for almost exactly; only the height, given as
    // 0.5, is brought down to the mesh.
    EXPECT_LT(Across(moved->transform().position(), {2, 0, -6}), 1e-3f);
    // Accepts a height from 0 to 0.2, which is one voxel above the floor.
    EXPECT_NEAR(moved->transform().position().y, 0.1f, 0.1f);
    EXPECT_FALSE(moved->Warp({60, 0, 0}));
    // The refused Warp must leave the agent on the mesh where it was.
    EXPECT_TRUE(moved->isOnNavMesh());
}

TEST_F(NavigationTestF, AStoppingDistanceStopsTheAgentShortOfTheEnd) {
    // At x = 8 the way is a straight line of 10 past the wall's end, so no corner affects where
    // the agent stops.
    NavMeshAgent* agent = Agent({8, 0, -5});
    agent->stoppingDistance = 2.0f;
    ASSERT_TRUE(agent->SetDestination({8, 0, 5}));
    Frames(60 * 8);
    const float left = agent->remainingDistance();
    // The agent should halt with at most 2 left, and the lower bound shows that it did not simply
    // run on to the end. The path is kept although the agent has stopped.
    EXPECT_LE(left, 2.0f);
    EXPECT_GT(left, 1.0f);
    EXPECT_TRUE(agent->hasPath());
}

TEST_F(NavigationTestF, SamplePositionFindsTheNearestMeshPointWithinReachOnly) {
    struct Case {
        const char* name;
        glm::vec3 source;
        float maxDistance;
        bool found;
        glm::vec3 near;
    };
    // The expected points follow from the layout: 9.6 is the floor's edge at 10 less the agent
    // radius of 0.4, and 0.9 is half the wall's thickness plus that radius. The two cases 1.5
    // above the floor differ only in their reach, 2 against 1.
    const Case cases[] = {
        {"on the floor", {3, 0, 3}, 0.5f, true, {3, 0, 3}},
        {"above the floor", {3, 1.5f, 3}, 2.0f, true, {3, 0, 3}},
        {"above the floor, out of reach", {3, 1.5f, 3}, 1.0f, false, {}},
        {"beside the floor's edge", {11, 0, 0}, 2.0f, true, {9.6f, 0, 0}},
        {"far off", {40, 0, 0}, 2.0f, false, {}},
        {"inside the wall", {0, 0, 0}, 2.0f, true, {0, 0, 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.source, hit, c.maxDistance, NavMesh::AllAreas), c.found);
        // The hit carries the same answer as the return value.
        EXPECT_EQ(hit.hit, c.found);
        if (!c.found) {
            // A miss writes an infinite position, so a caller who ignores the result does not
            // mistake it for a real point.
            EXPECT_TRUE(std::isinf(hit.position.x));
            continue;
        }
        // The allowance of 0.25 is a little more than one voxel of 0.2, the grain of the baked
        // mesh.
        EXPECT_NEAR(hit.position.x, c.near.x, 0.25f);
        EXPECT_NEAR(hit.position.y, c.near.y, 0.15f);
        // From the middle of the wall both sides are equally near, so either sign of z is right.
        // The other expected z values are not negative either.
        EXPECT_NEAR(std::fabs(hit.position.z), c.near.z, 0.25f);
        EXPECT_NEAR(hit.distance, glm::length(hit.position - c.source), 1e-4f);
    }
    NavMeshHit hit;
    // Input that is no proper query, here a NaN coordinate, a negative reach and an empty area
    // mask, is answered with false and not with an error.
    EXPECT_FALSE(NavMesh::SamplePosition({std::nanf(""), 0, 0}, hit, 2, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({3, 0, 3}, hit, -1, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({3, 0, 3}, hit, 2, 0));  // no area at all
}

TEST_F(NavigationTestF, ADestinationOffTheMeshIsRefusedAndChangesNothing) {
    NavMeshAgent* agent = Agent({5, 0, -5});
    ASSERT_TRUE(agent->SetDestination({5, 0, 5}));
    // Lets the first request become a path, so the refusals below have something they could spoil.
    Frame();
    EXPECT_FALSE(agent->SetDestination({50, 0, 50}));
    EXPECT_FALSE(agent->SetDestination({std::nanf(""), 0, 0}));
    EXPECT_EQ(agent->destination(), glm::vec3(5, 0, 5));
    EXPECT_TRUE(agent->hasPath());
}

TEST_F(NavigationTestF, ARebakeAtRunTimeCarriesTheAgentsOnToTheNewMesh) {
    NavMeshAgent* agent = Agent({-5, 0, -4});
    ASSERT_TRUE(agent->SetDestination({-5, 0, 4}));
    // The agent is already under way when its mesh is replaced, so both its place and its
    // destination have to be carried over.
    Frames(10);
    // The wall goes: the new mesh has the straight way.
    engine::Object::DestroyImmediate(&level->transform().Find("Wall")->gameObject());
    ASSERT_TRUE(level->GetComponent<NavMeshSurface>()->BuildNavMesh());
    // Baking takes the old mesh away at once, and the agent finds its place on the new one only
    // when frames run again.
    EXPECT_FALSE(agent->isOnNavMesh());
    Frames(2);
    EXPECT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->hasPath());
    // With the wall gone the way is about 8 long, against about 25 round the wall. A path kept
    // from the old mesh would fail here.
    EXPECT_LT(agent->remainingDistance(), 8.5f);
}

TEST_F(NavigationTestF, ABakeWithNothingToBakeFromSaysSoAndLeavesNoMesh) {
    engine::LogCapture log;
    GameObject* empty = FromDocument(R"(<Object name="Empty"><NavMeshSurface/></Object>)");
    // The bake ran while the document was loaded, so its result and its log line are there without
    // a frame.
    EXPECT_FALSE(empty->GetComponent<NavMeshSurface>()->hasNavMesh());
    EXPECT_TRUE(log.Contains("NavMeshSurface.BuildNavMesh: Empty: no collider under it to bake from; it has no navigation mesh"));

    // Here there is a collider, but it is tilted by 80 degrees, so the bake gets triangles and
    // still finds no floor in them. This takes a different message from the case before.
    GameObject* steep = FromDocument(R"(<Object name="Steep"><NavMeshSurface/><Object euler="80 0 0"><BoxCollider size="4 0.1 4"/></Object></Object>)");
    EXPECT_FALSE(steep->GetComponent<NavMeshSurface>()->hasNavMesh());
    EXPECT_TRUE(log.Contains("Steep: nothing in the geometry is walkable for this agent"));
    // The level's own mesh is untouched.
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({3, 0, 3}, hit, 0.5f, NavMesh::AllAreas));
}

TEST_F(NavigationTestF, SettingsPastTheirRangeAreRefusedNamingTheFieldAndLeaveNoMesh) {
    struct Case {
        const char* surface;  // the NavMeshSurface's attributes
        const char* floor;    // the floor's size
        const char* fault;
    };
    // Limits given in voxels depend on the voxel size: 255 * 0.1 = 25.5 for the radius, while
    // heights count in steps of half a voxel, 255 * 0.05 = 12.75. The last case has valid settings
    // but a floor of 1e6 units, which is 1e7 voxels of 0.1. Some texts stop before the upper limit
    // because they are matched as part of a log line.
    const Case cases[] = {
        {R"(agentRadius="1e30")", "4 1 4", "agentRadius: 1e+30 is not 0 to 200 (with voxelSize 0)"},
        {R"(agentRadius="30" voxelSize="0.1")", "4 1 4", "agentRadius: 30 is not 0 to 25.5 (255 voxels of 0.1)"},
        {R"(agentHeight="0")", "4 1 4", "agentHeight: 0 is not above 0"},
        {R"(agentHeight="1e30" voxelSize="0.1")", "4 1 4", "agentHeight: 1e+30 is not 0 to 12.75 (255 voxels of 0.05)"},
        {R"(agentClimb="-1")", "4 1 4", "agentClimb: -1 is not 0 to"},
        {R"(voxelSize="-1")", "4 1 4", "voxelSize: -1 is not 0.01 to 100"},
        {R"(voxelSize="1e30")", "4 1 4", "voxelSize: 1e+30 is not 0.01 to 100"},
        {R"(minRegionArea="1e30")", "4 1 4", "minRegionArea: 1e+30 is not 0 to"},
        {R"(tileSize="100000")", "4 1 4", "tileSize: 100000 is not 16 to 1024 voxels"},
        {R"(voxelSize="0.1")", "1e6 1 4", "the geometry is 1e+06 units across, more than 1e+06 voxels of 0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        engine::LogCapture log;
        GameObject* bad = FromDocument(std::string(R"(<Object name="Bad"><NavMeshSurface )") + c.surface +
                                       R"(/><Object position="0 -0.5 0"><BoxCollider size=")" + c.floor +
                                       R"("/></Object></Object>)");
        EXPECT_FALSE(bad->GetComponent<NavMeshSurface>()->hasNavMesh());
        EXPECT_TRUE(log.Contains(std::string("Bad: ") + c.fault)) << c.fault << "\n" << (log.Lines().empty() ? "" : log.Lines().back().text);
        // Removes the object before the next case, so each one is loaded beside the level alone.
        engine::Object::DestroyImmediate(bad);
    }
}

TEST_F(NavigationTestF, MeshCollidersAndRoundCollidersAreBakedToo) {
    // The island lies at x = 40, far from the level's floor, so the queries below can only be
    // answered by its own mesh. The ball's top just touches the plane from below. Scaling makes
    // the pillar 0.25 in radius and 2 high, standing on the plane.
    FromDocument(R"(<Object name="Island" position="40 0 0">
  <NavMeshSurface agentRadius="0.4" voxelSize="0.2"/>
  <Object><MeshCollider sharedMesh="Builtin/Plane"/></Object>
  <Object position="0 -2 0"><SphereCollider radius="2"/></Object>
  <Object position="2 1 2" scale="0.5 2 0.5" layer="9"><CapsuleCollider radius="0.5" height="1"/></Object>
</Object>)");
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({43, 0, 3}, hit, 0.3f, NavMesh::AllAreas));  // on the plane
    EXPECT_FALSE(NavMesh::SamplePosition({46, 0, 0}, hit, 0.5f, NavMesh::AllAreas));  // past its edge
    // The ball under the plane takes nothing away; the pillar cuts a hole round itself, as wide
    // as its radius and the agent's.
    EXPECT_TRUE(NavMesh::SamplePosition({40, 0, 0}, hit, 0.3f, NavMesh::AllAreas));
    // The hole reaches about 0.25 + 0.4 = 0.65 from the pillar's axis, so a reach of 0.3 finds
    // nothing there, while the reach of 2 below gets to its rim.
    EXPECT_FALSE(NavMesh::SamplePosition({42, 0, 2}, hit, 0.3f, NavMesh::AllAreas));
    ASSERT_TRUE(NavMesh::SamplePosition({42, 0, 2}, hit, 2.0f, NavMesh::AllAreas));
    EXPECT_NEAR(glm::length(glm::vec2(hit.position.x - 42, hit.position.z - 2)), 0.25f + 0.4f, 0.25f);
}

TEST_F(NavigationTestF, AnAgentFarFromAnyMeshStandsOnNothingAndSaysSoOnce) {
    engine::LogCapture log;
    NavMeshAgent* agent = Agent({100, 0, 100});
    EXPECT_FALSE(agent->isOnNavMesh());
    Frames(3);
    int lines = 0;
    // Each line that contains the text adds 1, because the comparison yields a bool.
    for (const auto& l : log.Lines()) lines += l.text.find("is not close enough to a navigation mesh") != std::string::npos;
    // Creation and three frames together give one line, so an agent left without a mesh does not
    // fill the log.
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(agent->transform().position(), glm::vec3(100, 0, 100));
}

TEST_F(NavigationTestF, AnAgentOfASizePastItsRangeStandsOnNothingAndNamesTheField) {
    struct Case {
        const char* fields;
        const char* fault;
    };
    const Case cases[] = {
        {R"(radius="1e30")", "radius: 1e+30 is not 0 to 100"},
        {R"(height="-1")", "height: -1 is not 0 to 1000"},
        {R"(speed="1e30")", "speed: 1e+30 is not 0 to 10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        engine::LogCapture log;
        // The place is on the level's floor, where an ordinary agent would find the mesh. Only the
        // bad field can keep this one off it.
        GameObject* go = FromDocument(std::string(R"(<Object name="Odd" position="3 0 3"><NavMeshAgent )") + c.fields + "/></Object>");
        Frames(2);
        EXPECT_FALSE(go->GetComponent<NavMeshAgent>()->isOnNavMesh());
        EXPECT_TRUE(log.Contains(std::string("NavMeshAgent: Odd: ") + c.fault + "; it stands on no navigation mesh"));
        engine::Object::DestroyImmediate(go);
    }
}

// Baked in steps on the calling thread alone (as where no thread can be made), with each
// step's deadline already past, the mesh is tile for tile the one the single call bakes; and
// a surface baking over frames keeps its old mesh until the new one is done.
TEST_F(NavigationTestF, ABakeInStepsWithoutThreadsIsTheMeshOfTheSingleCall) {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    // Collects the triangles of the floor and the wall once, so that both bakes start from
    // identical input.
    for (engine::Collider* c : level->GetComponentsInChildren<engine::Collider>()) c->AppendTriangles(vertices, indices);
    engine::NavMeshBuildSettings s;
    s.agentRadius = 0.4f;
    s.voxelSize = 0.2f;
    // Tiles of 16 voxels are 3.2 units wide, about seven to a side of the floor, which gives the
    // bake in steps many places to stop.
    s.tileSize = 16;
    std::string error;
    engine::NavMeshPtr once = engine::BakeNavMesh(vertices, indices, s, error);
    ASSERT_TRUE(once) << error;

    engine::NavMeshBake bake(vertices, indices, s, 0);
    int steps = 0;
    double last = 0.0;
    // The deadline is the present moment, so it has passed by the time Step looks at it. Step must
    // still get some work done in each call, or this loop would never end.
    while (!bake.Step(engine::NavMeshBake::Clock::now())) {
        ++steps;
        EXPECT_GE(bake.progress(), last);
        last = bake.progress();
    }
    // Had the bake ignored its deadlines, the first call would have finished it and left steps at
    // 0.
    EXPECT_GT(steps, 10) << "the bake did not stop at its deadlines";
    engine::NavMeshPtr stepped = bake.Finish(error);
    ASSERT_TRUE(stepped) << error;
    // The same polygons answer every point of the floor alike.
    const engine::NavMeshData a(engine::NavMeshPtr(once.release()), 0.8f), b(engine::NavMeshPtr(stepped.release()), 0.8f);
    int found = 0;
    // Samples a grid of 40 by 40 points, 0.5 apart, that stays 0.25 inside the floor's edges.
    for (float x = -9.75f; x < 10.0f; x += 0.5f)
        for (float z = -9.75f; z < 10.0f; z += 0.5f) {
            // Both points start at zero, so they also compare equal where neither mesh has
            // anything near.
            glm::vec3 pa(0.0f), pb(0.0f);
            const std::uint32_t ra = a.Nearest({x, 0, z}, {0.3f, 1, 0.3f}, -1, pa);
            const std::uint32_t rb = b.Nearest({x, 0, z}, {0.3f, 1, 0.3f}, -1, pb);
            // Compares the polygon references themselves, so the tiles and the polygons within
            // them must be numbered alike, not just cover the same ground.
            ASSERT_EQ(ra, rb) << x << ", " << z;
            EXPECT_EQ(pa, pb) << x << ", " << z;
            found += ra != 0;
        }
    // Two empty meshes would agree at every point, so most of the 1600 samples have to find a
    // polygon.
    EXPECT_GT(found, 1000);

    auto* surface = level->GetComponent<NavMeshSurface>();
    // The wall goes before the bake starts, so the old and the new mesh differ at the spot tested
    // at the end.
    engine::Object::DestroyImmediate(&level->transform().Find("Wall")->gameObject());
    surface->StartBake();
    EXPECT_TRUE(surface->baking());
    EXPECT_TRUE(surface->hasNavMesh()) << "the old mesh serves while the new one bakes";
    while (!surface->ContinueBake(engine::NavMeshBake::Clock::now())) EXPECT_TRUE(surface->hasNavMesh());
    // Once ContinueBake has returned true the new mesh is in use, with no frame needed in between.
    EXPECT_FALSE(surface->baking());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({-2, 0, 0}, hit, 0.3f, NavMesh::AllAreas)) << "where the wall stood is walkable now";
}

}  // namespace
