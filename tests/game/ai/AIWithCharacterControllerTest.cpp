#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <variant>

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimKinds.h"
#include "engine/assets/Template.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationKinds.h"
#include "engine/physics/PhysicsKinds.h"
#include "game/ai/AIWithCharacterController.h"
#include "support/EngineFixture.h"

using engine::Animator;
using engine::GameObject;

namespace {

// A floor whose top is y = 0 and, per test, a rig: an AI standing on it at the origin with a
// character controller two units tall and an animator, plus whatever way points and targets
// the test writes beside it (ids #p0, #p1, ... and #target by convention).
// Field values of the kinds the AI's plain fields hold.
bool Same(const engine::FieldValue& a, const engine::FieldValue& b) {
    if (a.v.index() != b.v.index()) return false;
    if (const auto* i = std::get_if<int>(&a.v)) return *i == b.as<int>();
    if (const auto* f = std::get_if<float>(&a.v)) return *f == b.as<float>();
    if (const auto* x = std::get_if<bool>(&a.v)) return *x == b.as<bool>();
    if (const auto* v = std::get_if<glm::vec2>(&a.v)) return *v == b.as<glm::vec2>();
    return false;
}

class AITest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::RegisterPhysicsKinds();
        engine::RegisterAnimKinds();
        engine::RegisterNavigationKinds();
        AIWithCharacterController::RegisterKind();
        engine::Random::InitState(11);
        Box("Floor", {0, -0.5f, 0}, {60, 1, 60});
    }

    static engine::BoxCollider* Box(const std::string& name, const glm::vec3& position, const glm::vec3& size) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(position);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        return box;
    }

    // `fields` are attributes of the AI component, `lists` its list elements, `others` objects
    // beside the AI. `components` replaces the AI's mover and animator.
    AIWithCharacterController& Make(const std::string& fields, const std::string& lists = "",
                                    const std::string& others = "",
                                    const std::string& components = kMoverAndAnimator) {
        const std::string xml = "<Template><Object name=\"Rig\"><Object name=\"AI\" id=\"ai\" position=\"0 0.05 0\">" + components +
                                "<AIWithCharacterController " + fields + ">" + lists +
                                "</AIWithCharacterController></Object>" + others + "</Object></Template>";
        GameObject* rig = engine::Template::FromText(xml, "Rig.prefab")->Instantiate();
        m_ai = &rig->transform().Find("AI")->gameObject();
        return *m_ai->GetComponent<AIWithCharacterController>();
    }
    static std::string Point(int i, const glm::vec3& p) {
        return "<Object name=\"p" + std::to_string(i) + "\" id=\"p" + std::to_string(i) + "\" position=\"" + Vec(p) +
               "\"/>";
    }
    static std::string Vec(const glm::vec3& p) {
        return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
    }

    GameObject& AI() const { return *m_ai; }
    glm::vec3 Where() const { return m_ai->transform().position(); }
    glm::vec3 Ground(glm::vec3 p) const { return {p.x, 0.0f, p.z}; }
    bool Walking() const { return m_ai->GetComponent<Animator>()->GetBool("walk"); }
    bool Attacked() const { return m_ai->GetComponent<Animator>()->GetTrigger("attack"); }
    float Yaw() const {
        const glm::vec3 f = m_ai->transform().rotation() * glm::vec3(0, 0, 1);
        return glm::degrees(std::atan2(f.x, f.z));
    }

    static constexpr const char* kAnimator =
        "<Animator><bools><Item value=\"walk\"/></bools><triggers><Item value=\"attack\"/></triggers></Animator>";
    static constexpr const char* kMoverAndAnimator =
        "<CharacterController center=\"0 1 0\"/>"
        "<Animator><bools><Item value=\"walk\"/></bools><triggers><Item value=\"attack\"/></triggers></Animator>";
    static constexpr const char* kAgentAndAnimator =
        "<NavMeshAgent radius=\"0.4\"/>"
        "<Animator><bools><Item value=\"walk\"/></bools><triggers><Item value=\"attack\"/></triggers></Animator>";

    // A navigation mesh over the floor (baked from its collider).
    static void Bake() {
        engine::Template::FromText(R"(<Template><Object name="Level"><NavMeshSurface agentRadius="0.4" voxelSize="0.2"/>
  <Object name="Ground" position="0 -0.5 0"><BoxCollider size="30 1 30"/></Object></Object></Template>)",
                                   "Level.prefab")
            ->Instantiate();
    }
    engine::NavMeshAgent& Agent() const { return *m_ai->GetComponent<engine::NavMeshAgent>(); }

private:
    GameObject* m_ai = nullptr;
};

TEST_F(AITest, FieldsKeepTheirDefaultsAndEditorDecoration) {
    const engine::ComponentKind* kind = engine::TypeRegistry::Instance().Find("AIWithCharacterController");
    ASSERT_NE(kind, nullptr);
    GameObject* go = GameObject::Create("Bare");
    go->SetActive(false);  // no set-up: only the constructor's values
    auto* ai = go->AddComponent<AIWithCharacterController>();
    struct Case {
        const char* field;
        engine::FieldValue value;
    };
    const Case cases[] = {
        {"AIBehaviourType", 0},       {"AIControllerType", 0},        {"walkSpeed", 3.0f},
        {"rotationSpeed", 20.0f},     {"resetTimeRange", glm::vec2(0)}, {"wanderRandom", 0.3f},
        {"wanderRaycastDistance", 0.5f}, {"wanderTimeRange", glm::vec2(0)}, {"enableChaseFunc", false},
        {"chaseRadius", 8.0f},        {"attackinterval", 1.0f},       {"attackRadius", 1.0f},
    };
    for (const Case& c : cases) {
        const engine::FieldInfo* f = kind->FindField(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_TRUE(Same(f->get(*ai), c.value)) << c.field;
    }
    EXPECT_TRUE(kind->FindField("patrolWayPoints")->get(*ai).as<engine::FieldList>().empty());
    EXPECT_EQ(kind->FindField("chaseTarget")->get(*ai).as<GameObject*>(), nullptr);
    EXPECT_EQ(kind->FindField("AIBehaviourType")->meta.header, "决定ai在场景中的行为类型: 路径巡逻/随意漫游");
    EXPECT_EQ(kind->FindField("AIControllerType")->meta.header, "决定ai挂载的操控组件类型: 角色控制器/导航组件");
    const engine::FieldMeta& slider = kind->FindField("wanderRandom")->meta;
    EXPECT_TRUE(slider.hasRange);
    EXPECT_EQ(slider.min, 0.0f);
    EXPECT_EQ(slider.max, 1.0f);
    for (const char* hidden : {"resetTimer", "isResting", "currentWaypointIndex", "wanderDirection", "wanderTimer",
                               "wanderPos", "characterController", "navmeshAgent", "animator"})
        EXPECT_EQ(kind->FindField(hidden), nullptr) << hidden;
}

TEST_F(AITest, SetUpAddsAMissingCharacterControllerWithAnErrorAndBeginsResting) {
    engine::LogCapture log;
    Make("resetTimeRange=\"5 5\"", "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>", Point(0, {0, 0, 5}),
         "<Animator><bools><Item value=\"walk\"/></bools><triggers><Item value=\"attack\"/></triggers></Animator>");
    EXPECT_NE(AI().GetComponent<engine::CharacterController>(), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0].level, engine::Log::Level::Error);
    EXPECT_EQ(log.Lines()[0].text, "AI忘记挂载CharacterController组件!建议手动挂载");
    const auto& ai = *AI().GetComponent<AIWithCharacterController>();
    EXPECT_TRUE(ai.resting());
    EXPECT_FLOAT_EQ(ai.restTimeLeft(), 5.0f);
    EXPECT_FALSE(Walking());
}

TEST_F(AITest, SetUpKeepsOnlyTheChosenMoverAndAddsItWithAnErrorWhenMissing) {
    struct Case {
        const char* mover;
        const char* components;
        const char* error;  // logged when the chosen mover was missing, or ""
        bool controllerAfter, agentAfter;
    };
    const std::string both = std::string("<CharacterController center=\"0 1 0\"/><NavMeshAgent/>") + kAnimator;
    const Case cases[] = {
        {"CharacterController", kAnimator, "AI忘记挂载CharacterController组件!建议手动挂载", true, false},
        {"CharacterController", both.c_str(), "", true, false},
        {"NavmeshAgent", kAnimator, "AI忘记挂载NavMeshAgent组件!建议手动挂载", false, true},
        {"NavmeshAgent", both.c_str(), "", false, true},
    };
    Bake();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mover) + (std::string(c.components) == kAnimator ? " alone" : " with both"));
        engine::LogCapture log;
        Make(std::string("AIControllerType=\"") + c.mover + "\"", "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>",
             Point(0, {0, 0, 5}), c.components);
        Frame();  // the other mover goes at the end of the frame
        EXPECT_EQ(AI().GetComponent<engine::CharacterController>() != nullptr, c.controllerAfter);
        EXPECT_EQ(AI().GetComponent<engine::NavMeshAgent>() != nullptr, c.agentAfter);
        bool logged = false;
        for (const auto& line : log.Lines())
            logged = logged || (line.level == engine::Log::Level::Error && line.text == c.error);
        EXPECT_EQ(logged, std::string(c.error) != "");
        engine::Object::DestroyImmediate(&AI().transform().parent()->gameObject());
    }
}

TEST_F(AITest, WithoutAnAnimatorEveryParameterChangeFails) {
    Make("", "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>", Point(0, {0, 0, 5}),
         "<CharacterController center=\"0 1 0\"/>");
    EXPECT_GE(engine::CaughtErrors::Count(), 1);  // the set-up's rest could not set "walk"
    const int before = engine::CaughtErrors::Count();
    Frame();  // the rest of (0, 0) runs out and wants "walk" on
    EXPECT_EQ(engine::CaughtErrors::Count(), before + 1);
}

TEST_F(AITest, ARestOfNoTimeEndsOnTheFirstFrameWhichDoesNothingElse) {
    auto& ai = Make("", "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>", Point(0, {0, 0, 5}));
    EXPECT_FALSE(Walking());
    const glm::vec3 at = Where();
    Frame();
    EXPECT_TRUE(Walking());
    EXPECT_FALSE(ai.resting());
    EXPECT_EQ(Where(), at);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
    Frame();
    EXPECT_GT(Where().z, at.z);  // from now on it walks
}

TEST_F(AITest, WhileTheRestRunsItPatrolsWithWalkOffAndTheLastFrameOfRestStandsStill) {
    // 0.09 s of rest: five frames of 1/60 s leave some, the sixth ends it.
    auto& ai = Make("resetTimeRange=\"0.09 0.09\" rotationSpeed=\"1000\"",
                    "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>", Point(0, {5, 0, 0}));
    glm::vec3 last = Where();
    for (int i = 1; i <= 5; ++i) {
        Frame();
        EXPECT_TRUE(ai.resting()) << i;
        EXPECT_FALSE(Walking()) << i;
        EXPECT_GT(Where().x, last.x) << "frame " << i << " moves";
        last = Where();
    }
    const float yaw = Yaw();
    Frame();
    EXPECT_FALSE(ai.resting());
    EXPECT_TRUE(Walking());
    EXPECT_EQ(Where(), last);
    EXPECT_NEAR(Yaw(), yaw, 1e-4f);
}

TEST_F(AITest, TheControllerMovesDownAsMuchAsAcrossSoOnLevelGroundItCoversWalkSpeedOverRootTwo) {
    Make("walkSpeed=\"3\" rotationSpeed=\"1000\"", "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>",
         Point(0, {0, 0, 40}));
    Frame();  // the rest of no time ends
    const glm::vec3 from = Where();
    Frames(60);
    const glm::vec3 to = Where();
    EXPECT_NEAR(to.z - from.z, 3.0f / std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(to.x, from.x, 1e-3f);
    // Pressed to the ground: never higher than the skin the controller keeps above it.
    EXPECT_LE(to.y, AI().GetComponent<engine::CharacterController>()->skinWidth() + 1e-3f);
    EXPECT_TRUE(AI().GetComponent<engine::CharacterController>()->isGrounded());
}

TEST_F(AITest, TheTurnIsASlerpByFrameTimeTimesRotationSpeedCappedAtAWholeTurn) {
    struct Case {
        float rotationSpeed;
        float yawAfterOneStep;  // way point straight along +x: 90 degrees away
    };
    const Case cases[] = {{6.0f, 90.0f * 6.0f / 60.0f}, {60.0f, 90.0f}, {600.0f, 90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotationSpeed);
        Make("rotationSpeed=\"" + std::to_string(c.rotationSpeed) + "\"",
             "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>", Point(0, {20, 0, 0}));
        Frame();  // rest ends
        Frame();
        EXPECT_NEAR(Yaw(), c.yawAfterOneStep, 0.05f);
        engine::Object::DestroyImmediate(&AI().transform().parent()->gameObject());
    }
}

TEST_F(AITest, AtAWayPointItMovesToTheNextRoundTheCircuitAndRests) {
    auto& ai = Make("walkSpeed=\"6\" rotationSpeed=\"1000\" resetTimeRange=\"0.5 1.5\"",
                    "<patrolWayPoints><Item value=\"#p0\"/><Item value=\"#p1\"/></patrolWayPoints>",
                    Point(0, {0, 0, 2}) + Point(1, {2, 0, 2}));
    std::set<int> visited;
    int arrivals = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        const int index = ai.waypointIndex();
        Frame();
        if (ai.waypointIndex() != index) {
            const glm::vec3 reached = index == 0 ? glm::vec3(0, 0, 2) : glm::vec3(2, 0, 2);
            EXPECT_LT(glm::distance(Where(), reached), 0.3f + 0.05f);
            EXPECT_EQ(ai.waypointIndex(), (index + 1) % 2);
            EXPECT_TRUE(ai.resting());
            EXPECT_GE(ai.restTimeLeft(), 0.5f);
            EXPECT_LE(ai.restTimeLeft(), 1.5f);
            EXPECT_FALSE(Walking());
            visited.insert(index);
            ++arrivals;
        }
    }
    EXPECT_EQ(visited, (std::set<int>{0, 1}));
    EXPECT_GE(arrivals, 4);
}

TEST_F(AITest, ACircuitOfOnePointKeepsIndexZeroAndRestsAnewEveryStepWhileNear) {
    auto& ai = Make("resetTimeRange=\"1 2\"", "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>",
                    Point(0, {0, 0, 0.1f}));
    Frame();  // set-up's rest (1..2 s) counts down
    std::set<float> drawn;
    for (int i = 0; i < 10; ++i) {
        Frame();
        EXPECT_EQ(ai.waypointIndex(), 0);
        EXPECT_TRUE(ai.resting());
        drawn.insert(ai.restTimeLeft());
    }
    EXPECT_EQ(drawn.size(), 10u);  // a new rest time each frame
}

TEST_F(AITest, APatrolWithoutWayPointsFailsEveryStep) {
    Make("");
    Frame();  // the rest ends: no patrol yet
    const int before = engine::CaughtErrors::Count();
    Frames(3);
    EXPECT_EQ(engine::CaughtErrors::Count(), before + 3);
}

TEST_F(AITest, ItChasesOnlyATargetStrictlyInsideTheChaseRadius) {
    struct Case {
        float targetZ;
        bool chased;
    };
    const Case cases[] = {{8.0f, false}, {7.9f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetZ);
        // The way point lies the other way, so any step towards +z is the chase.
        // The target at the AI's height: the distance is along z alone.
        Make("enableChaseFunc=\"true\" chaseTarget=\"#target\" rotationSpeed=\"1000\" resetTimeRange=\"5 5\"",
             "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>",
             Point(0, {0, 0, -20}) + "<Object name=\"Target\" id=\"target\" position=\"0 0.05 " +
                 std::to_string(c.targetZ) + "\"/>");
        Frame();  // still resting, so the chase test decides this frame's step
        EXPECT_EQ(Where().z > 0.0f, c.chased);
        engine::Object::DestroyImmediate(&AI().transform().parent()->gameObject());
    }
}

TEST_F(AITest, CloseToItsTargetItAttacksAndTheAttackEndsAfterTheIntervalOfGameTime) {
    // A long rest, so that only the attack's end can end it.
    auto& ai = Make("enableChaseFunc=\"true\" chaseTarget=\"#target\" attackRadius=\"1.5\" attackinterval=\"0.5\" "
                    "resetTimeRange=\"10 10\"",
                    "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>",
                    Point(0, {0, 0, -20}) + "<Object name=\"Target\" id=\"target\" position=\"0 0 1\"/>");
    Frame();  // the chase test comes before the patrol even while resting; one step is within 1.5
    EXPECT_TRUE(Attacked());
    EXPECT_FALSE(Walking());
    EXPECT_TRUE(ai.resting());
    engine::GameObject::Find("Target")->transform().SetPosition({0, 0, 30});  // out of reach
    engine::Time::SetTimeScale(0.0f);
    Frames(60);  // game time stands still: the attack goes on
    EXPECT_TRUE(ai.resting());
    engine::Time::SetTimeScale(1.0f);
    Frames(29);
    EXPECT_TRUE(ai.resting());
    Frames(2);
    EXPECT_FALSE(ai.resting());
}

TEST_F(AITest, ATargetOutOfReachIsGivenUpAndThePatrolGoesOn) {
    auto& ai = Make("enableChaseFunc=\"true\" chaseTarget=\"#target\" chaseRadius=\"4\" rotationSpeed=\"1000\"",
                    "<patrolWayPoints><Item value=\"#p0\"/></patrolWayPoints>",
                    Point(0, {0, 0, -20}) + "<Object name=\"Target\" id=\"target\" position=\"0 0 3\"/>");
    Frame();
    Frames(10);
    EXPECT_GT(Where().z, 0.0f);  // chasing
    engine::GameObject::Find("Target")->transform().SetPosition({0, 0, 20});
    const float z = Where().z;
    Frames(10);
    EXPECT_LT(Where().z, z);  // back towards its way point
    EXPECT_EQ(ai.waypointIndex(), 0);
}

TEST_F(AITest, BeforeTheFirstWanderLegTheControllerStandsStill) {
    auto& ai = Make("AIBehaviourType=\"WANDER\" wanderRandom=\"0\"");
    Frame();  // rest ends
    const glm::vec3 at = Where();
    Frame();  // a wander step with no direction, whose leg is over: wanderRandom 0 rests
    EXPECT_EQ(ai.wanderHeading(), glm::vec3(0.0f));
    EXPECT_NEAR(glm::distance(Ground(Where()), Ground(at)), 0.0f, 1e-4f);
    EXPECT_TRUE(ai.resting());
}

TEST_F(AITest, AWanderLegThatEndsGoesOnOrRestsByWanderRandom) {
    struct Case {
        float wanderRandom;
        bool goesOn;
    };
    const Case cases[] = {{1.0f, true}, {0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanderRandom);
        auto& ai = Make("AIBehaviourType=\"WANDER\" wanderTimeRange=\"2 3\" wanderRandom=\"" +
                        std::to_string(c.wanderRandom) + "\"");
        Frame();
        Frame();
        EXPECT_EQ(ai.resting(), !c.goesOn);
        if (c.goesOn) {
            EXPECT_NEAR(glm::length(ai.wanderHeading()), 1.0f, 1e-4f);
            EXPECT_NEAR(ai.wanderHeading().y, 0.0f, 1e-6f);
            EXPECT_GE(ai.wanderTimeLeft(), 2.0f);
            EXPECT_LE(ai.wanderTimeLeft(), 3.0f);
            const glm::vec3 at = Where();
            Frames(30);
            EXPECT_NEAR(glm::distance(Ground(Where()), Ground(at)), 3.0f * 0.5f, 0.05f);
        }
        engine::Object::DestroyImmediate(&AI().transform().parent()->gameObject());
    }
}

TEST_F(AITest, AWallTallerThanTheControllerTurnsTheWandererAndIsNamedALowOneIsNot) {
    struct Case {
        const char* name;
        float height;
        bool turns;
    };
    // Both stand in the ray's way at y = 1.05: the low one from 0.6 to 1.6, the tall one from 0 to 3.
    const Case cases[] = {{"Low", 1.0f, false}, {"Tall", 3.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        auto& ai = Make("AIBehaviourType=\"WANDER\" wanderRandom=\"1\" wanderTimeRange=\"100 100\" walkSpeed=\"0\" "
                        "wanderRaycastDistance=\"3\"");
        Frame();
        Frame();  // the first leg: some heading
        const glm::vec3 heading = ai.wanderHeading();
        ASSERT_NEAR(glm::length(heading), 1.0f, 1e-4f);
        const float bottom = c.turns ? 0.0f : 0.6f;
        engine::BoxCollider* box = Box(c.name, Ground(Where()) + heading * 2.0f + glm::vec3(0, bottom + c.height / 2, 0),
                                       {0.5f, c.height, 0.5f});
        Frame();
        EXPECT_EQ(ai.wanderHeading() != heading, c.turns);
        EXPECT_EQ(log.Contains(std::string("检测到障碍物：") + c.name), c.turns);
        if (c.turns) {
            const float degrees = glm::degrees(std::atan2(ai.wanderHeading().x, ai.wanderHeading().z));
            EXPECT_NEAR(degrees, std::round(degrees), 1e-2f);  // a whole-degree heading
        }
        engine::Object::DestroyImmediate(&box->gameObject());
        engine::Object::DestroyImmediate(&AI().transform().parent()->gameObject());
    }
}

TEST_F(AITest, TheAgentPatrolsToTheMeshPointNearestEachWayPointAndRestsThere) {
    Bake();
    // The way point floats above the mesh: the destination is the mesh point under it.
    auto& ai = Make("AIControllerType=\"NavmeshAgent\" resetTimeRange=\"0.5 0.5\"",
                    "<patrolWayPoints><Item value=\"#p0\"/><Item value=\"#p1\"/></patrolWayPoints>",
                    Point(0, {4, 1.5f, 0}) + Point(1, {-4, 1.5f, 0}), kAgentAndAnimator);
    EXPECT_NEAR(glm::distance(Agent().destination(), Where()), 0.0f, 1e-4f);  // the set-up's rest stops it
    Frame();
    EXPECT_NEAR(Agent().destination().x, 4.0f, 0.05f);
    EXPECT_NEAR(Agent().destination().y, 0.0f, 0.25f);
    // It never gets within 0.3 of a point 1.5 above the mesh: the index stays.
    Frames(60 * 4);
    EXPECT_NEAR(Where().x, 4.0f, 0.1f);
    EXPECT_EQ(ai.waypointIndex(), 0);
}

TEST_F(AITest, TheAgentArrivesAtAWayPointOnTheMeshAndGoesOnToTheNext) {
    Bake();
    auto& ai = Make("AIControllerType=\"NavmeshAgent\"",
                    "<patrolWayPoints><Item value=\"#p0\"/><Item value=\"#p1\"/></patrolWayPoints>",
                    Point(0, {3, 0, 0}) + Point(1, {-3, 0, 0}), kAgentAndAnimator);
    int arrivals = 0;
    for (int i = 0; i < 60 * 8 && arrivals == 0; ++i) {
        Frame();
        if (ai.waypointIndex() == 1) ++arrivals;
    }
    ASSERT_EQ(arrivals, 1);
    EXPECT_LT(glm::distance(Where(), glm::vec3(3, 0, 0)), 0.3f);
    EXPECT_TRUE(ai.resting());
    EXPECT_NEAR(glm::distance(Agent().destination(), Where()), 0.0f, 1e-3f);  // the rest stops it where it is
    Frames(2);  // the rest of no time ends, then the next way point
    EXPECT_NEAR(Agent().destination().x, -3.0f, 0.05f);
}

TEST_F(AITest, TheAgentWandersToMeshPointsNearItAndChasesByDestinationAlone) {
    Bake();
    auto& ai = Make("AIControllerType=\"NavmeshAgent\" AIBehaviourType=\"WANDER\" wanderRandom=\"1\" "
                    "wanderTimeRange=\"1 2\" enableChaseFunc=\"true\" chaseTarget=\"#target\" chaseRadius=\"3\"",
                    "", "<Object name=\"Target\" id=\"target\" position=\"0 0 20\"/>", kAgentAndAnimator);
    Frame();  // the rest ends
    // With no way left to go it picks a point within 5 and takes the mesh point within 2 of it;
    // a point too far above or below the mesh gives the query's answer for none, infinity,
    // which the agent refuses, so the next frame picks again.
    int picks = 0;
    const auto picked = [&] { return ai.wanderTimeLeft() > 0.0f && std::isfinite(ai.wanderDestination().x); };
    for (; picks < 60 && !picked(); ++picks) Frame();
    const glm::vec3 first = ai.wanderDestination();
    ASSERT_LT(picks, 60);
    EXPECT_LE(glm::distance(first, Where()), 7.0f);
    EXPECT_NEAR(first.y, 0.0f, 0.25f);
    EXPECT_GE(ai.wanderTimeLeft(), 1.0f);
    EXPECT_LE(ai.wanderTimeLeft(), 2.0f);
    EXPECT_FALSE(ai.resting());  // wanderRandom 1 is never below the draw
    Frame();
    EXPECT_EQ(Agent().destination(), first);

    engine::GameObject::Find("Target")->transform().SetPosition(Where() + glm::vec3(2, 0, 0));
    Frame();
    EXPECT_NEAR(glm::distance(Agent().destination(), Where() + glm::vec3(2, 0, 0)), 0.0f, 0.1f);
    Frames(60);
    EXPECT_FALSE(Attacked());  // the agent's chase sets destinations only
}

}  // namespace
