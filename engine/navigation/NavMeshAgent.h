#pragma once
#include <string>
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

struct dtCrowdAgentParams;

namespace engine {

class NavMeshData;

// Walks its object along paths on a navigation mesh, steered by the Detour crowd of that mesh
// (other agents are avoided). It stands on the nearest mesh within reach of its position once
// one is baked; every frame the crowd moves it and it sets its transform (feet on the mesh,
// raised by baseOffset) and turns it towards where it goes by at most angularSpeed degrees a
// second.
//
// - SetDestination asks for a path: pathPending is true from then until the path exists, and
//   at least until the next frame; setting the destination it already has asks nothing new.
//   While a path is pending remainingDistance is unknown (infinity); once it exists it is the
//   length of the way left along it; with no path at all it is 0.
// - The agent slows to a stop within stoppingDistance of the end of its path, and while
//   isStopped; hasPath stays true until ResetPath or a destination without a way there.
// - A destination with no mesh within reach of it, or that is not finite, is refused: the call
//   returns false and changes nothing. An agent that stands on no mesh remembers the
//   destination and walks once it is placed.
class NavMeshAgent : public Component {
public:
    ~NavMeshAgent() override;

    bool SetDestination(const glm::vec3& target);
    const glm::vec3& destination() const { return m_destination; }
    float remainingDistance() const;
    bool pathPending() const;
    bool hasPath() const;
    bool isOnNavMesh() const { return m_data != nullptr; }
    glm::vec3 velocity() const;
    bool isStopped() const { return m_isStopped; }
    void SetIsStopped(bool stopped) { m_isStopped = stopped; }
    // Forgets the destination and the path; the agent slows to a stop.
    void ResetPath();
    // Moves the agent to the mesh point nearest `position` at once; false when none is in reach.
    bool Warp(const glm::vec3& position);

    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f;
    bool updateRotation = true;
    int areaMask = -1;

    static void RegisterKind();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class NavMeshData;
    friend class NavMeshSurface;

    bool Place(const glm::vec3& at);
    // Why the agent's sizes cannot go to Detour, naming the field; empty when they can.
    std::string SettingsFault() const;
    void JoinCrowd(NavMeshData& data);
    void LeaveCrowd();
    void LeaveMesh();
    dtCrowdAgentParams CrowdParams(NavMeshData& data) const;
    void BeforeStep(NavMeshData& data);
    void AfterStep(NavMeshData& data, float dt);
    float PathLength(bool knownEndOnly) const;
    glm::vec3 Reach() const;

    NavMeshData* m_data = nullptr;
    int m_crowdIndex = -1;
    glm::vec3 m_destination{0.0f};
    bool m_wantsPath = false;       // a destination is set
    long long m_requestFrame = -1;  // when it was set, until it goes to the crowd
    bool m_submitted = false;       // the crowd has the request
    bool m_isStopped = false;
    bool m_placementLogged = false;
    glm::vec3 m_written{std::numeric_limits<float>::quiet_NaN()};  // the position last given to the transform
};

}  // namespace engine
