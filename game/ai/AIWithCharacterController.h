#pragma once
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class CharacterController;
class NavMeshAgent;
}  // namespace engine

enum class AIBehaviourType : int { PATROL = 0, WANDER = 1 };
enum class AIControllerType : int { CharacterController = 0, NavmeshAgent = 1 };

// A non-player character that patrols a circuit of way points or wanders, resting between
// legs, and, with chasing on, follows a target that comes within `chaseRadius` and attacks it
// at close range ("AIWithCharacterController"). It moves through one of two movers: a
// character controller it steers itself, or a navigation agent it gives destinations. It
// drives its object's Animator through the bool "walk" and the trigger "attack", which the
// Animator must declare. Scenes place it and set its public fields.
class AIWithCharacterController : public engine::Component {
public:
    ::AIBehaviourType AIBehaviourType = ::AIBehaviourType::PATROL;
    ::AIControllerType AIControllerType = ::AIControllerType::CharacterController;
    float walkSpeed = 3.0f;
    float rotationSpeed = 20.0f;
    glm::vec2 resetTimeRange{0.0f, 0.0f};  // rest durations, (min, max) seconds
    std::vector<engine::Ref<engine::GameObject>> patrolWayPoints;
    float wanderRandom = 0.3f;
    float wanderRaycastDistance = 0.5f;
    glm::vec2 wanderTimeRange{0.0f, 0.0f};  // wander leg durations, (min, max) seconds
    bool enableChaseFunc = false;
    engine::Ref<engine::GameObject> chaseTarget;
    float chaseRadius = 8.0f;
    float attackinterval = 1.0f;
    float attackRadius = 1.0f;

    // What the AI is at, for labels and tests.
    bool resting() const { return isResting; }
    float restTimeLeft() const { return resetTimer; }
    int waypointIndex() const { return currentWaypointIndex; }
    const glm::vec3& wanderHeading() const { return wanderDirection; }
    float wanderTimeLeft() const { return wanderTimer; }
    const glm::vec3& wanderDestination() const { return wanderPos; }

    static void RegisterKind();

protected:
    void Awake() override;
    void Update() override;

private:
    void Patrol();
    void Wander();
    void Chase();
    void StartAttack();
    void EndAttack();
    void StartReset();
    bool CheckForObstacle();
    glm::vec3 RandomWanderPointByNavMesh();

    // The first two parts of every patrol and wander step; true when they end the step.
    bool RestCountdownEnds();
    bool ChaseTestChases();
    // Turns towards `goal` on the ground plane and walks at it, pressed to the ground.
    void SteerTowards(const glm::vec3& goal);
    // The components the steps use; each throws, naming the step, when its component is none.
    engine::Animator& RequireAnimator(const char* operation) const;
    engine::CharacterController& RequireController(const char* operation) const;
    engine::NavMeshAgent& RequireAgent(const char* operation) const;
    bool ByCharacterController() const { return AIControllerType == ::AIControllerType::CharacterController; }
    bool ByNavmeshAgent() const { return AIControllerType == ::AIControllerType::NavmeshAgent; }

    float resetTimer = 0.0f;
    bool isResting = false;
    int currentWaypointIndex = 0;
    glm::vec3 wanderDirection{0.0f};
    float wanderTimer = 0.0f;
    glm::vec3 wanderPos{0.0f};
    engine::Ref<engine::CharacterController> characterController;
    engine::Ref<engine::NavMeshAgent> navmeshAgent;
    engine::Ref<engine::Animator> animator;
};
