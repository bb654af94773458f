/*
 * Drives a component that walks its object over a baked mesh by way of a Detour crowd. Place puts
 * the agent into the nearest mesh's crowd, and SetDestination only records a target. BeforeStep
 * later hands that target and the current settings to the crowd, and AfterStep copies the crowd's
 * result back to the transform. m_wantsPath and m_submitted together say how far a request has
 * come, and the path queries read them before they touch the crowd. m_written holds the last
 * position known here, so that a move made by other code can be told from the crowd's own.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/navigation/NavMeshBuild.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSurface.h"

namespace engine {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A NaN or an infinity in one coordinate is enough to refuse the whole point before it reaches a
// mesh search.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
glm::vec3 Vec(const float* v) { return glm::vec3(v[0], v[1], v[2]); }

// The sizes an agent may have: they become search boxes and crowd ranges that Detour turns into
// whole tiles and grid cells, which a size past these would overflow.
constexpr float kMaxRadius = 100.0f, kMaxHeight = 1000.0f, kMaxSpeed = 10000.0f;

}  // namespace

// Returns the first fault in the order listed, so a message names one field even when several are
// wrong. NaN fails the range checks too. baseOffset has no range because it only shifts the
// transform and never goes to Detour; it just has to be finite.
std::string NavMeshAgent::SettingsFault() const {
    for (std::string fault : {SettingOutOfRange("radius", radius, 0.0f, kMaxRadius),
                              SettingOutOfRange("height", height, 0.0f, kMaxHeight),
                              SettingOutOfRange("speed", speed, 0.0f, kMaxSpeed),
                              SettingOutOfRange("acceleration", acceleration, 0.0f, kMaxSpeed * 100.0f),
                              SettingOutOfRange("stoppingDistance", stoppingDistance, 0.0f, kMaxSpeed)})
        if (!fault.empty()) return fault;
    if (!std::isfinite(baseOffset)) return "baseOffset: " + SettingText(baseOffset) + " is not a finite number";
    return {};
}

// After OnDisable this does nothing more, since m_data is already null.
NavMeshAgent::~NavMeshAgent() { LeaveMesh(); }

// The transform is baseOffset above the feet, so the offset is taken off before searching the
// mesh. A failure here is silent; Update tries again each frame.
void NavMeshAgent::OnEnable() { Place(transform().position() - glm::vec3(0, baseOffset, 0)); }

void NavMeshAgent::OnDisable() { LeaveMesh(); }

void NavMeshAgent::Update() {
    if (!m_data && !Place(transform().position() - glm::vec3(0, baseOffset, 0))) {
        if (NavMeshSurface::AnyBakePending()) return;  // the mesh it may stand on is still to come
        // Logged once for a run of failed frames; a successful Place clears the flag, so a later
        // loss of the mesh is reported again.
        if (!m_placementLogged) {
            const std::string fault = SettingsFault();
            Log::Error("NavMeshAgent: " + gameObject().Path() +
                       (fault.empty() ? " is not close enough to a navigation mesh to stand on it"
                                      : ": " + fault + "; it stands on no navigation mesh"));
        }
        m_placementLogged = true;
        return;
    }
    m_data->StepOnce();
}

// Half extents of the search box. The floor of 1 lets a thin or flat agent still find ground:
// radius 0.5 and height 2 give (1, 2, 1), and radius 0 gives the same width.
glm::vec3 NavMeshAgent::Reach() const {
    const float across = std::max(2.0f * radius, 1.0f);
    return glm::vec3(across, std::max(height, 1.0f), across);
}

bool NavMeshAgent::Place(const glm::vec3& at) {
    if (!SettingsFault().empty() || !Finite(at)) return false;
    glm::vec3 point;
    NavMeshData* data = NavMeshSurface::NearestData(at, Reach(), areaMask, point);
    if (!data || !data->Add(*this, point)) return false;
    m_data = data;
    // A destination may have been set before the agent had a mesh; clearing this makes BeforeStep
    // ask the new crowd for it.
    m_submitted = false;
    m_placementLogged = false;
    // Recorded as well as applied, or BeforeStep would take this placement for a move by other
    // code.
    m_written = point + glm::vec3(0, baseOffset, 0);
    transform().SetPosition(m_written);
    return true;
}

// The destination survives a change of crowd: m_wantsPath is untouched and m_submitted is cleared,
// so the next BeforeStep requests the path again.
void NavMeshAgent::JoinCrowd(NavMeshData& data) {
    glm::vec3 point = transform().position() - glm::vec3(0, baseOffset, 0);
    data.Nearest(point, Reach(), areaMask, point);
    data.Add(*this, point);
    m_submitted = false;
}

// Gives up the crowd slot but keeps m_data, unlike LeaveMesh, so the agent still counts as being
// on the mesh.
void NavMeshAgent::LeaveCrowd() {
    m_crowdIndex = -1;
    m_submitted = false;
}

void NavMeshAgent::LeaveMesh() {
    if (m_data) m_data->Remove(*this);
    m_data = nullptr;
    m_crowdIndex = -1;
    m_submitted = false;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!Finite(target)) return false;
    if (m_wantsPath && glm::length(target - m_destination) < 1e-4f) return true;
    if (!m_data) Place(transform().position() - glm::vec3(0, baseOffset, 0));
    glm::vec3 onMesh;
    // Checked before any request state changes, so a refused target leaves the old path running.
    // The target itself is stored, not the mesh point; BeforeStep looks the point up again when it
    // submits.
    if (m_data && !m_data->Nearest(target, Reach(), areaMask, onMesh)) return false;
    m_destination = target;
    m_wantsPath = true;
    m_submitted = false;
    m_requestFrame = Time::frameCount();
    return true;
}

void NavMeshAgent::ResetPath() {
    m_wantsPath = false;
    m_submitted = false;
    if (m_data && m_crowdIndex >= 0) m_data->crowd().resetMoveTarget(m_crowdIndex);
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    glm::vec3 point;
    // The search runs before LeaveMesh, so a target out of reach leaves the agent where it is. The
    // destination is kept and is asked for again from the new place.
    if (!Finite(position) || !NavMeshSurface::NearestData(position, Reach(), areaMask, point)) return false;
    LeaveMesh();
    return Place(position);
}

bool NavMeshAgent::pathPending() const {
    if (!m_wantsPath) return false;
    // LeaveCrowd and LeaveMesh clear m_submitted along with the index, so past this line there is
    // a crowd entry to ask.
    if (!m_submitted) return true;
    const int state = m_data->crowd().getAgent(m_crowdIndex)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::hasPath() const {
    if (!m_wantsPath || !m_submitted) return false;
    const dtCrowdAgent* ag = m_data->crowd().getAgent(m_crowdIndex);
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

float NavMeshAgent::remainingDistance() const {
    if (!m_wantsPath) return 0.0f;
    // Also infinite when the crowd has the request but found no valid path.
    if (pathPending() || !hasPath()) return kInfinity;
    return PathLength(false);
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!m_data || m_crowdIndex < 0) return glm::vec3(0.0f);
    return Vec(m_data->crowd().getAgent(m_crowdIndex)->vel);
}

// Needs a submitted path. With knownEndOnly it sums the corners the crowd already holds, which is
// cheap enough for each step, and gives infinity while the end is not among them. From (0,0,0) by
// (3,0,0) to an end at (3,0,4) it returns 3 + 4 = 7. Otherwise it runs a straight path search over
// the whole corridor.
float NavMeshAgent::PathLength(bool knownEndOnly) const {
    const dtCrowdAgent* ag = m_data->crowd().getAgent(m_crowdIndex);
    if (knownEndOnly) {
        // The crowd keeps the next few corners; the end is among them when it is near.
        if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) return kInfinity;
        float length = 0.0f;
        glm::vec3 from = Vec(ag->npos);
        for (int i = 0; i < ag->ncorners; ++i) {
            const glm::vec3 corner = Vec(&ag->cornerVerts[i * 3]);
            length += glm::length(corner - from);
            from = corner;
        }
        return length;
    }
    const int polys = ag->corridor.getPathCount();
    // A straight path through n polygons has at most n - 1 turns, one per shared edge, plus its
    // start and end.
    std::vector<float> points(static_cast<std::size_t>(polys + 1) * 3);
    int count = 0;
    m_data->query().findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), polys, points.data(),
                                     nullptr, nullptr, &count, polys + 1);
    float length = 0.0f;
    for (int i = 1; i < count; ++i) length += glm::length(Vec(&points[static_cast<std::size_t>(i) * 3]) - Vec(&points[static_cast<std::size_t>(i - 1) * 3]));
    return length;
}

dtCrowdAgentParams NavMeshAgent::CrowdParams(NavMeshData& data) const {
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = height;
    p.maxAcceleration = acceleration;
    p.maxSpeed = speed;
    // Both ranges grow with the agent: radius 0.5 looks 6 units around for neighbours and 15 along
    // the path for shortcuts.
    p.collisionQueryRange = radius * 12.0f;
    p.pathOptimizationRange = radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 3;
    p.separationWeight = 2.0f;
    p.queryFilterType = static_cast<unsigned char>(data.FilterFor(areaMask));
    return p;
}

void NavMeshAgent::BeforeStep(NavMeshData& data) {
    dtCrowd& crowd = data.crowd();
    // Moved by someone else since the last step: stand where it was put.
    const glm::vec3 now = transform().position();
    // m_written starts as NaN, and a comparison with NaN is false, so no move is seen before the
    // first placement.
    if (glm::length(now - m_written) > 1e-4f) {
        glm::vec3 point;
        if (data.Nearest(now - glm::vec3(0, baseOffset, 0), Reach(), areaMask, point)) {
            data.Remove(*this);
            data.Add(*this, point);
            m_submitted = false;
            m_written = point + glm::vec3(0, baseOffset, 0);
        }
    }
    // A destination set in an earlier frame goes to the crowd now.
    if (m_wantsPath && !m_submitted && m_requestFrame < Time::frameCount()) {
        // The strict frame test above holds a target set in frame 10 until frame 11, which keeps
        // pathPending true for at least that long.
        glm::vec3 point;
        const dtPolyRef ref = data.Nearest(m_destination, Reach(), areaMask, point);
        if (ref) {
            crowd.requestMoveTarget(m_crowdIndex, ref, &point.x);
            m_submitted = true;
        } else {
            // This mesh has nothing near the destination, so the request is dropped and
            // remainingDistance becomes 0.
            m_wantsPath = false;
        }
    }
    dtCrowdAgentParams params = CrowdParams(data);
    const bool arrived = stoppingDistance > 0.0f && hasPath() && PathLength(true) <= stoppingDistance;
    // Only the top speed is cut: the crowd brakes within the acceleration limit and the path
    // stays, so clearing isStopped resumes it.
    if (m_isStopped || arrived) params.maxSpeed = 0.0f;
    crowd.updateAgentParameters(m_crowdIndex, &params);
}

void NavMeshAgent::AfterStep(NavMeshData& data, float dt) {
    const dtCrowdAgent* ag = data.crowd().getAgent(m_crowdIndex);
    m_written = Vec(ag->npos) + glm::vec3(0, baseOffset, 0);
    transform().SetPosition(m_written);
    // Height is left out so that the agent turns about the vertical on slopes. Below the small
    // speed limit the direction means little, and the rotation is kept. At 120 degrees a second
    // and dt 0.02 it turns at most 2.4 degrees.
    const glm::vec3 heading(ag->vel[0], 0.0f, ag->vel[2]);
    if (updateRotation && dt > 0.0f && glm::length(heading) > 1e-3f)
        transform().SetRotation(Quaternion::RotateTowards(transform().rotation(), Quaternion::LookRotation(heading), angularSpeed * dt));
}

void NavMeshAgent::RegisterKind() {
    TypeRegistry::Instance()
        .Register<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("areaMask", &NavMeshAgent::areaMask);
}

}  // namespace engine
