#include "engine/core/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

glm::quat Quaternion::LookRotation(const glm::vec3& forward, const glm::vec3& upwards) {
    const float length = glm::length(forward);
    if (!Finite(forward) || !(length > 1e-6f)) return glm::quat(1, 0, 0, 0);
    const glm::vec3 z = forward / length;
    glm::vec3 x = glm::cross(upwards, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight along the up axis: any perpendicular up will do; take the one that
        // keeps the turn smallest from the world's +z.
        x = glm::cross(std::fabs(z.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0), z);
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat Quaternion::Slerp(const glm::quat& from, const glm::quat& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // glm's slerp takes the shorter way already; normalising keeps rounding from building up
    // over many frames of small steps.
    return glm::normalize(glm::slerp(from, to, t));
}

float Quaternion::Angle(const glm::quat& a, const glm::quat& b) {
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

glm::quat Quaternion::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle < 1e-4f) return glm::normalize(to);
    const float t = std::min(1.0f, maxDegrees / angle);
    // Beyond the far side (t < -something) would wrap round; stop at the opposite rotation.
    return glm::normalize(glm::slerp(from, to, std::max(t, -(180.0f - angle) / angle)));
}

glm::quat Quaternion::Euler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.z, glm::vec3(0, 0, 1)) * glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
           glm::angleAxis(r.x, glm::vec3(1, 0, 0));
}

}  // namespace engine
