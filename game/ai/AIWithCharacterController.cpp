/*
 * Moves a non-player character by patrol or wander steps, one per Update, with chasing and resting
 * mixed in. Awake settles which mover stays on the object and starts the first rest. Each step
 * runs the rest countdown, then the chase test, and goes on to its own way point or heading only
 * when neither ends the step. Resting and attacking share the isResting flag. Movement goes
 * through SteerTowards or through destinations given to the navigation agent, and a missing
 * component raises an error naming the step.
 */
#include "game/ai/AIWithCharacterController.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"

namespace {

using engine::Quaternion;
using engine::Random;

constexpr float kArrived = 0.3f;         // a way point counts as reached this near
constexpr float kNavMeshReach = 2.0f;    // how far from a wanted point the navigation mesh is searched
constexpr float kWanderSpread = 5.0f;    // how far a navigation wanderer looks for its next point
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);
const glm::vec3 kForward(0.0f, 0.0f, 1.0f);

// The unit vector along v, or zero for a vector too short to have a direction.
glm::vec3 Normalized(const glm::vec3& v) {
    // A goal straight overhead has no flat direction left once its height is dropped; dividing by
    // that length would give NaN.
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

glm::vec3 TurnedForward(int degrees) {
    return Quaternion::Euler(glm::vec3(0.0f, static_cast<float>(degrees), 0.0f)) * kForward;
}

// The nearest point of the navigation mesh within reach of `near`, or what the query reports
// when there is none.
glm::vec3 OnNavMesh(const glm::vec3& near) {
    engine::NavMeshHit hit;
    engine::NavMesh::SamplePosition(near, hit, kNavMeshReach, engine::NavMesh::AllAreas);
    return hit.position;
}

}  // namespace

// Leaves only the chosen mover on the object, adding it if the scene forgot it. StartReset comes
// last because it already uses the animator and, for a navigation mover, the agent.
void AIWithCharacterController::Awake() {
    if (ByCharacterController()) {
        if (auto* agent = gameObject().GetComponent<engine::NavMeshAgent>()) engine::Object::Destroy(agent);
        navmeshAgent = nullptr;
        characterController = gameObject().GetComponent<engine::CharacterController>();
        if (!characterController) {
            engine::Log::Error("AI忘记挂载CharacterController组件!建议手动挂载");
            characterController = gameObject().AddComponent<engine::CharacterController>();
        }
    } else if (ByNavmeshAgent()) {
        if (auto* controller = gameObject().GetComponent<engine::CharacterController>())
            engine::Object::Destroy(controller);
        characterController = nullptr;
        navmeshAgent = gameObject().GetComponent<engine::NavMeshAgent>();
        if (!navmeshAgent) {
            engine::Log::Error("AI忘记挂载NavMeshAgent组件!建议手动挂载");
            navmeshAgent = gameObject().AddComponent<engine::NavMeshAgent>();
        }
    }
    animator = gameObject().GetComponent<engine::Animator>();
    StartReset();
}

void AIWithCharacterController::Update() {
    switch (AIBehaviourType) {
    case ::AIBehaviourType::PATROL: Patrol(); break;
    case ::AIBehaviourType::WANDER: Wander(); break;
    }
}

// True only in the step in which a rest runs out: with 0.01 s left and a frame of 0.02 s the timer
// falls to -0.01, the walk animation comes on and the caller ends its step.
bool AIWithCharacterController::RestCountdownEnds() {
    if (!isResting) return false;
    resetTimer -= engine::Time::deltaTime();
    if (resetTimer > 0.0f) return false;
    isResting = false;
    RequireAnimator("RestCountdown()").SetBool("walk", true);
    return true;
}

// With the default radius of 8, a target at 7.9 is chased and one at exactly 8 is not. True means
// that Chase has already done this step's movement.
bool AIWithCharacterController::ChaseTestChases() {
    if (!enableChaseFunc || !chaseTarget) return false;
    if (glm::distance(transform().position(), chaseTarget->transform().position()) >= chaseRadius) return false;
    Chase();
    return true;
}

void AIWithCharacterController::Patrol() {
    if (RestCountdownEnds() || ChaseTestChases()) return;

    // Scenes set the list, so it is checked on each step: an empty one fails here with index 0,
    // before the modulo below could divide by zero.
    if (currentWaypointIndex < 0 || static_cast<std::size_t>(currentWaypointIndex) >= patrolWayPoints.size())
        throw std::out_of_range("Patrol() is error! currentWaypointIndex=" + std::to_string(currentWaypointIndex) +
                                " is outside patrolWayPoints of " + std::to_string(patrolWayPoints.size()));
    const engine::GameObject* point = patrolWayPoints[static_cast<std::size_t>(currentWaypointIndex)].get();
    if (!point)
        throw std::runtime_error("Patrol() is error! patrolWayPoints[" + std::to_string(currentWaypointIndex) +
                                 "] is none");
    const glm::vec3 w = point->transform().position();

    float d = 0.0f;
    if (ByNavmeshAgent()) {
        RequireAgent("Patrol()").SetDestination(OnNavMesh(w));
        d = glm::distance(transform().position(), w);
    } else if (ByCharacterController()) {
        SteerTowards(w);
        d = glm::distance(transform().position(), w);
    }
    // Height counts in d for both movers, so a way point has to sit near the height the
    // character's position takes there. The modulo closes the circuit: with 3 points, index 2 goes
    // on to 0.
    if (d < kArrived) {
        currentWaypointIndex = (currentWaypointIndex + 1) % static_cast<int>(patrolWayPoints.size());
        StartReset();
    }
}

void AIWithCharacterController::SteerTowards(const glm::vec3& goal) {
    const float dt = engine::Time::deltaTime();
    glm::vec3 h = goal - transform().position();
    h.y = 0.0f;
    h = Normalized(h);
    // The last argument is the share of the remaining turn made this frame: 0.02 s at the default
    // 20 covers 0.4 of it, so the turn slows as it nears the goal's direction.
    transform().SetRotation(Quaternion::Slerp(transform().rotation(), Quaternion::LookRotation(h), dt * rotationSpeed));
    // The downward part joins a flat direction of length 1, so the move points 45 degrees down and
    // walkSpeed is split evenly: at 3, about 2.12 along the ground and 2.12 downwards.
    h.y = -1.0f;
    h = Normalized(h);
    RequireController("Move()").Move(h * walkSpeed * dt);
}

void AIWithCharacterController::Wander() {
    if (RestCountdownEnds() || ChaseTestChases()) return;
    const float dt = engine::Time::deltaTime();
    // Only steps that get past the rest and chase tests use up wander time. The timer starts at 0,
    // so the first such step already decides what comes next.
    wanderTimer -= dt;

    if (ByCharacterController()) {
        RequireController("Wander()").Move(wanderDirection * walkSpeed * dt);
        transform().SetRotation(Quaternion::RotateTowards(transform().rotation(),
                                                          Quaternion::LookRotation(wanderDirection),
                                                          rotationSpeed * dt));
        // A blocked heading is swapped without touching wanderTimer, so the leg keeps its
        // remaining time in the new direction.
        if (CheckForObstacle()) wanderDirection = TurnedForward(Random::Range(0, 359));
        if (wanderTimer > 0.0f) return;
        // With wanderRandom at 0.3, about 3 rolls in 10 start a new leg and the others start a
        // rest; at 0 every roll rests.
        if (wanderRandom > Random::Range(0.0f, 1.0f)) {
            wanderDirection = TurnedForward(Random::Range(0, 359));
            wanderTimer = Random::Range(wanderTimeRange.x, wanderTimeRange.y);
        } else {
            StartReset();
        }
    } else if (ByNavmeshAgent()) {
        engine::NavMeshAgent& agent = RequireAgent("Wander()");
        agent.SetDestination(wanderPos);
        const bool arrived = agent.remainingDistance() <= agent.stoppingDistance && !agent.pathPending();
        // A leg also ends when its time runs out, so a point the agent cannot reach does not hold
        // it for good.
        if (!arrived && wanderTimer > 0.0f) return;
        wanderPos = RandomWanderPointByNavMesh();
        wanderTimer = Random::Range(wanderTimeRange.x, wanderTimeRange.y);
        // The same odds as above, seen from the other side: at 0.3 about 7 rolls in 10 rest. The
        // next point and leg time are already set by then.
        if (wanderRandom < Random::Range(0.0f, 1.0f)) StartReset();
    }
}

// The draw lies within 5 of the character and the mesh search may shift it by up to 2, so a point
// that is found is at most 7 away.
glm::vec3 AIWithCharacterController::RandomWanderPointByNavMesh() {
    return OnNavMesh(Random::insideUnitSphere() * kWanderSpread + transform().position());
}

// Casts a ray along wanderDirection from half the controller's height above the object's position.
// Only colliders taller than the character count: at height 2, a box 1.5 tall is ignored and a
// wall 3 tall is an obstacle.
bool AIWithCharacterController::CheckForObstacle() {
    const float height = RequireController("CheckForObstacle()").height();
    const glm::vec3 origin = transform().position() + kUp * (height * 0.5f);
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, wanderDirection, hit, wanderRaycastDistance)) return false;
    if (hit.collider->bounds().size().y <= height) return false;
    engine::Log::Info("检测到障碍物：" + hit.collider->gameObject().name());
    return true;
}

void AIWithCharacterController::Chase() {
    const glm::vec3 target = chaseTarget->transform().position();
    if (ByNavmeshAgent()) RequireAgent("Chase()").SetDestination(target);
    if (!ByCharacterController()) return;
    SteerTowards(target);
    const float d = glm::distance(transform().position(), target);
    if (d < attackRadius) {
        StartAttack();
    } else if (d > chaseRadius) {
        StartReset();
    }
}

void AIWithCharacterController::StartAttack() {
    if (ByNavmeshAgent()) RequireAgent("StartAttack()").SetDestination(transform().position());
    isResting = true;
    engine::Animator& anim = RequireAnimator("StartAttack()");
    anim.SetBool("walk", false);
    anim.SetTrigger("attack");
    // The method is looked up by name, so renaming EndAttack means changing this string and its
    // entry in RegisterKind together.
    Invoke("EndAttack", attackinterval);
}

void AIWithCharacterController::EndAttack() { isResting = false; }

void AIWithCharacterController::StartReset() {
    // Making the agent's own position its goal replaces the path it was following.
    if (ByNavmeshAgent()) RequireAgent("StartReset()").SetDestination(transform().position());
    isResting = true;
    resetTimer = Random::Range(resetTimeRange.x, resetTimeRange.y);
    RequireAnimator("StartReset()").SetBool("walk", false);
}

namespace {

// The component a mover step needs, or an error naming the step, the component and the object.
template <class C>
C& Require(const engine::Ref<C>& component, const char* operation, const char* kind, const engine::GameObject& on) {
    // Turns a null component into a readable error, such as "Patrol() is error! no NavMeshAgent on
    // Guard", where the caller would otherwise dereference null.
    C* found = component.get();
    if (!found) throw std::runtime_error(std::string(operation) + " is error! no " + kind + " on " + on.name());
    return *found;
}

}  // namespace

engine::Animator& AIWithCharacterController::RequireAnimator(const char* operation) const {
    return Require(animator, operation, "Animator", gameObject());
}

engine::CharacterController& AIWithCharacterController::RequireController(const char* operation) const {
    return Require(characterController, operation, "CharacterController", gameObject());
}

engine::NavMeshAgent& AIWithCharacterController::RequireAgent(const char* operation) const {
    return Require(navmeshAgent, operation, "NavMeshAgent", gameObject());
}

void AIWithCharacterController::RegisterKind() {
    // Names are listed in the order of the enum values, PATROL for 0 and WANDER for 1; a new value
    // needs the same place in both.
    engine::EnumNames::Register<::AIBehaviourType>({"PATROL", "WANDER"});
    engine::EnumNames::Register<::AIControllerType>({"CharacterController", "NavmeshAgent"});
    engine::FieldMeta behaviourHeader, controllerHeader, slider;
    behaviourHeader.header = "决定ai在场景中的行为类型: 路径巡逻/随意漫游";
    controllerHeader.header = "决定ai挂载的操控组件类型: 角色控制器/导航组件";
    slider.hasRange = true;
    slider.min = 0.0f;
    slider.max = 1.0f;
    engine::TypeRegistry::Instance()
        .Register<AIWithCharacterController>("AIWithCharacterController")
        .Field("AIBehaviourType", &AIWithCharacterController::AIBehaviourType, behaviourHeader)
        .Field("AIControllerType", &AIWithCharacterController::AIControllerType, controllerHeader)
        .Field("walkSpeed", &AIWithCharacterController::walkSpeed)
        .Field("rotationSpeed", &AIWithCharacterController::rotationSpeed)
        .Field("resetTimeRange", &AIWithCharacterController::resetTimeRange)
        .Field("patrolWayPoints", &AIWithCharacterController::patrolWayPoints)
        .Field("wanderRandom", &AIWithCharacterController::wanderRandom, slider)
        .Field("wanderRaycastDistance", &AIWithCharacterController::wanderRaycastDistance)
        .Field("wanderTimeRange", &AIWithCharacterController::wanderTimeRange)
        .Field("enableChaseFunc", &AIWithCharacterController::enableChaseFunc)
        .Field("chaseTarget", &AIWithCharacterController::chaseTarget)
        .Field("chaseRadius", &AIWithCharacterController::chaseRadius)
        .Field("attackinterval", &AIWithCharacterController::attackinterval)
        .Field("attackRadius", &AIWithCharacterController::attackRadius)
        .Method("EndAttack", &AIWithCharacterController::EndAttack);
}
