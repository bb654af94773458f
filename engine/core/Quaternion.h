#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Rotation helpers on glm quaternions, in the engine's axes: +z is forward, +y is up, and a
// positive turn about +y takes +z towards +x.
class Quaternion {
public:
    // The rotation that takes +z to `forward` and keeps +y as close to `upwards` as it can.
    // A zero or non-finite forward gives no rotation (identity); a forward along `upwards`
    // keeps +z's turn but chooses its own up.
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& upwards = glm::vec3(0, 1, 0));
    // Spherical interpolation along the shorter arc; t is clamped to 0..1.
    static glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t);
    // Turns `from` towards `to` by at most maxDegrees (reaching it when it is nearer); a
    // negative maxDegrees turns away, never past the opposite rotation.
    static glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
    // The angle in degrees between two rotations, 0 to 180.
    static float Angle(const glm::quat& a, const glm::quat& b);
    // Degrees about x, then y, then z (parent axes), as documents write `euler`.
    static glm::quat Euler(const glm::vec3& degrees);
};

}  // namespace engine
