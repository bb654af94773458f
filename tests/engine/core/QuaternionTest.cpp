#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Quaternion.h"

namespace {

using engine::Quaternion;

void ExpectVec(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(QuaternionTest, LookRotationTurnsForwardOntoTheDirectionKeepingUpUp) {
    const struct {
        const char* name;
        glm::vec3 forward, up, right;  // where +z, +y and +x end up
    } cases[] = {
        {"ahead", {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"right (a positive turn about +y)", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"behind", {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        {"down a slope", {0, -1, 1}, {0, 1, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::quat q = Quaternion::LookRotation(c.forward * 3.0f);
        ExpectVec(q * glm::vec3(0, 0, 1), glm::normalize(c.forward));
        ExpectVec(q * glm::vec3(0, 1, 0), glm::normalize(c.up));
        ExpectVec(q * glm::vec3(1, 0, 0), c.right);
    }
    ExpectVec(Quaternion::LookRotation({1, 0, 0}) * glm::vec3(0, 0, 1), Quaternion::Euler({0, 90, 0}) * glm::vec3(0, 0, 1));
    // No direction is no rotation; straight up still looks up.
    for (const glm::vec3& none : {glm::vec3(0), glm::vec3(NAN, 0, 1)}) EXPECT_EQ(Quaternion::LookRotation(none), glm::quat(1, 0, 0, 0));
    ExpectVec(Quaternion::LookRotation({0, 1, 0}) * glm::vec3(0, 0, 1), {0, 1, 0});
}

TEST(QuaternionTest, SlerpAndRotateTowardsTurnByTheFractionOrAtMostTheAngle) {
    const glm::quat from(1, 0, 0, 0), to = Quaternion::Euler({0, 90, 0});
    const struct {
        const char* name;
        glm::quat got;
        float degrees;  // the turn about +y from `from`
    } cases[] = {
        {"slerp halfway", Quaternion::Slerp(from, to, 0.5f), 45},
        {"slerp past the end is the end", Quaternion::Slerp(from, to, 3.0f), 90},
        {"slerp before the start is the start", Quaternion::Slerp(from, to, -1.0f), 0},
        {"rotate towards by 30", Quaternion::RotateTowards(from, to, 30), 30},
        {"rotate towards by more than the angle", Quaternion::RotateTowards(from, to, 200), 90},
        {"rotate away by 30", Quaternion::RotateTowards(from, to, -30), -30},
        {"rotate towards by 0", Quaternion::RotateTowards(from, to, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVec(c.got * glm::vec3(0, 0, 1), Quaternion::Euler({0, c.degrees, 0}) * glm::vec3(0, 0, 1));
    }
    EXPECT_NEAR(Quaternion::Angle(from, to), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(to, -to), 0.0f, 1e-2f);  // q and -q are one rotation
}

}  // namespace
