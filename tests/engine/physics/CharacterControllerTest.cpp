/*
 * Drives a capsule-shaped walker through small scenes of boxes and checks where it ends up and
 * which sides it reports touching. SetUp lays a floor and builds the walker from a template; each
 * test adds its obstacles, then calls Move directly or through Walk, which runs a frame after
 * every move. Positions are those of the feet, and the expected ones follow from a radius of 0.5
 * and a height of 2. Resting positions are given as ranges, because the walker may stop up to its
 * skin width away from a surface.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace {

using engine::CharacterController;
using engine::CollisionFlags;
using engine::GameObject;
using physics_test::PhysicsTest;

// A floor whose top is y = 0, and a walker standing on it at the origin.
class CharacterControllerTestF : public PhysicsTest {
protected:
    // The base SetUp must come first: it registers the physics kinds that the template's
    // CharacterController element relies on.
    void SetUp() override {
        PhysicsTest::SetUp();
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        GameObject* go = FromDocument(R"(<Object name="Walker" position="0 0.05 0"><CharacterController center="0 1 0"/></Object>)");
        walker = go->GetComponent<CharacterController>();
    }

    // Walks for n frames, each frame moving by `step` across and as far down, as a walking AI does.
    CollisionFlags Walk(const glm::vec3& step, int n, CollisionFlags* seen = nullptr) {
        // The downward part equals the length of the step, which keeps the walker pressed to the
        // floor: (0.05, 0, 0.05) moves it down by about 0.071 a frame. The result covers the last
        // frame only, while `seen` gathers the flags of all frames.
        CollisionFlags last = CollisionFlags::None;
        for (int i = 0; i < n; ++i) {
            last = walker->Move(step + glm::vec3(0, -glm::length(step), 0));
            if (seen) *seen = *seen | last;
            Frame();
        }
        return last;
    }
    glm::vec3 Feet() const { return walker->transform().position(); }

    CharacterController* walker = nullptr;
};

TEST_F(CharacterControllerTestF, ItStandsOnTheFloorAndMovesFreelyAcrossIt) {
    // 20 frames of 0.05 make 1.0 along x. Comparing with Below exactly also rules out any side
    // contact in the last frame.
    const CollisionFlags flags = Walk({0.05f, 0, 0}, 20);
    EXPECT_EQ(flags, CollisionFlags::Below);
    EXPECT_TRUE(walker->isGrounded());
    EXPECT_NEAR(Feet().x, 1.0f, 1e-3f);
    EXPECT_NEAR(Feet().z, 0.0f, 1e-3f);
    // Pressed down to the floor, it keeps no more than its skin above it.
    EXPECT_GE(Feet().y, 0.0f);
    EXPECT_LE(Feet().y, walker->skinWidth() + 1e-3f);
}

TEST_F(CharacterControllerTestF, ItSlidesAlongAWallItWalksIntoAtAnAngle) {
    Box("Wall", {0, 1, 2.5f}, {20, 2, 1});  // its face at z = 2
    CollisionFlags seen = CollisionFlags::None;
    // Unhindered, 60 frames would bring it to 3.0 on both axes. The wall holds z at 2 - 0.5 = 1.5,
    // while x must still pass 2.5, so the contact may cost only a little of the sideways motion.
    Walk({0.05f, 0, 0.05f}, 60, &seen);
    EXPECT_TRUE(engine::Has(seen, CollisionFlags::Sides));
    EXPECT_TRUE(walker->isGrounded());
    // Held off by its radius (and at most its skin more), it keeps moving along x.
    EXPECT_LE(Feet().z, 1.5f + 1e-3f);
    EXPECT_GE(Feet().z, 1.5f - walker->skinWidth() - 1e-3f);
    EXPECT_GT(Feet().x, 2.5f);
    EXPECT_LE(Feet().x, 3.0f + 1e-3f);
}

TEST_F(CharacterControllerTestF, ItClimbsAStepUpToItsStepOffsetAndNoHigher) {
    struct Case {
        const char* name;
        float stepHeight;
        bool climbs;
    };
    const Case cases[] = {{"a kerb below the step offset", 0.25f, true}, {"a ledge above it", 0.45f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same walker, so it goes back to the start, and the step is destroyed
        // at the end of the loop before the next one is built in its place.
        walker->transform().SetPosition({0, 0.05f, 0});
        engine::BoxCollider* step = Box("Step", {0, c.stepHeight / 2, 3}, {4, c.stepHeight, 2});  // from z = 2 to 4
        // The full 3.0 ends in the middle of the step; a walker that can't climb stops at 2 - 0.5
        // = 1.5.
        Walk({0, 0, 0.05f}, 60);
        if (c.climbs) {
            EXPECT_NEAR(Feet().z, 3.0f, 1e-3f);
            EXPECT_GE(Feet().y, c.stepHeight - 1e-3f);
            EXPECT_LE(Feet().y, c.stepHeight + walker->skinWidth() + 1e-3f);
        } else {
            EXPECT_LE(Feet().z, 1.5f + 1e-3f);
            EXPECT_LE(Feet().y, walker->skinWidth() + 1e-3f);
        }
        EXPECT_TRUE(walker->isGrounded());
        engine::Object::DestroyImmediate(&step->gameObject());
    }
}

// A zero motion leaves it hanging at 3, so Move adds no fall of its own. Then -1 brings it to 2
// exactly, and -5 is cut short by the floor.
TEST_F(CharacterControllerTestF, ItFallsOnlyByTheDownwardPartOfItsMotion) {
    walker->transform().SetPosition({0, 3, 0});
    EXPECT_EQ(walker->Move({0, 0, 0}), CollisionFlags::None);
    EXPECT_FALSE(walker->isGrounded());
    EXPECT_NEAR(Feet().y, 3.0f, 1e-4f);
    EXPECT_EQ(walker->Move({0, -1, 0}), CollisionFlags::None);
    EXPECT_NEAR(Feet().y, 2.0f, 1e-4f);
    EXPECT_EQ(walker->Move({0, -5, 0}), CollisionFlags::Below);
    EXPECT_TRUE(walker->isGrounded());
    EXPECT_LE(Feet().y, walker->skinWidth() + 1e-3f);
}

TEST_F(CharacterControllerTestF, ACeilingStopsItGoingUp) {
    Box("Ceiling", {0, 3.5f, 0}, {4, 1, 4});  // underside at y = 3
    // The head starts at 2.05, so a rise of 2 would take it to 4.05; the ceiling cuts the move
    // short with the head just under 3.
    EXPECT_EQ(walker->Move({0, 2, 0}), CollisionFlags::Above);
    EXPECT_LE(Feet().y + 2.0f, 3.0f);
    EXPECT_GE(Feet().y + 2.0f, 3.0f - walker->skinWidth() - 1e-3f);
}

TEST_F(CharacterControllerTestF, ItIsPushedOutOfAColliderItWasPlacedInside) {
    Box("Crate", {0.6f, 1, 0}, {1, 2, 1});  // overlaps the capsule by 0.4 along x
    // The motion has no sideways part, so any change in x comes from the push out. The crate's
    // near face is at x = 0.1, which puts the centre at -0.4 or less.
    walker->Move({0, -0.1f, 0});
    EXPECT_LE(Feet().x, 0.1f - 0.5f + 1e-2f);
}

TEST_F(CharacterControllerTestF, AMotionThatIsNoNumberOrAControllerNotLiveMovesNothingAndSaysSo) {
    engine::LogCapture log;
    const glm::vec3 before = Feet();
    EXPECT_EQ(walker->Move({std::nanf(""), 0, 1}), CollisionFlags::None);
    EXPECT_EQ(walker->Move({0, INFINITY, 0}), CollisionFlags::None);
    // Compared exactly: a refused motion must not even apply its finite components, such as the 1
    // along z.
    EXPECT_EQ(Feet(), before);
    EXPECT_TRUE(log.Contains("CharacterController.Move: the motion (nan, 0.000000, 1.000000) of Walker is not finite"));
    walker->SetEnabled(false);
    EXPECT_EQ(walker->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Feet(), before);
    EXPECT_TRUE(log.Contains("CharacterController.Move: Walker is not active and enabled"));
}

TEST_F(CharacterControllerTestF, OtherControllersAreInTheWayButTriggersAreNot) {
    // The zone spans z = 1 to 2 and would stop the walker at 0.5 if it were solid. Reaching about
    // 2.0, which is 3 less two radii, shows that it was passed through.
    Box("Zone", {0, 1, 1.5f}, {4, 2, 1})->SetIsTrigger(true);
    FromDocument(R"(<Object name="Other" position="0 0.05 3"><CharacterController center="0 1 0"/></Object>)");
    Walk({0, 0, 0.05f}, 60);
    // Stopped by the other capsule: two radii apart, at most a skin more.
    EXPECT_LE(Feet().z, 2.0f + 1e-3f);
    EXPECT_GE(Feet().z, 2.0f - walker->skinWidth() - 1e-3f);
}

}  // namespace
