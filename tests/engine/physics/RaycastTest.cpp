/*
 * Casts rays at colliders built from code or from small template documents and compares what they
 * meet with distances worked out by hand. Most rays start at the origin and run along z, so the
 * expected distance is the collider's centre less its half depth. No frame runs between changing
 * an object and casting, so a query must see the objects as they stand at that moment. The last
 * tests turn to the bounds of colliders and to layers read from documents.
 */
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

namespace {

using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using physics_test::PhysicsTest;

// Compares each component by itself, so a failure shows which axis is off. The checks are not
// fatal, and the caller's SCOPED_TRACE tells which case they belong to.
void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

using RaycastTestF = PhysicsTest;

TEST_F(RaycastTestF, ARayMeetsEachColliderKindOnItsSurface) {
    struct Case {
        const char* name;
        // The last case sits at the origin instead, so that the ray begins inside it.
        const char* object;  // a template root at (0, 0, 5)
        float distance;
        glm::vec3 normal;
    };
    const float r3 = std::sqrt(3.0f);
    // A face turned by 30 degrees is met at its half depth divided by cos 30: for a half depth of
    // 1 that is 2 / √3, about 1.155, so the distance is 3.845. The cube of size 1 gives half of
    // that, 1 / √3. The sphere scaled by 1, 3, 1 gets radius 3, hence 5 - 3 = 2. In the last case
    // the cube reaches 3 each way, and the normal faces back along the ray although that side's
    // outside points ahead.
    const Case cases[] = {
        {"box", R"(<Object position="0 0 5"><BoxCollider size="2 2 2"/></Object>)", 4.0f, {0, 0, -1}},
        {"box off centre", R"(<Object position="0 0 5"><BoxCollider center="0 0 1" size="2 2 2"/></Object>)", 5.0f, {0, 0, -1}},
        {"box turned 30 degrees", R"(<Object position="0 0 5" euler="0 30 0"><BoxCollider size="2 2 2"/></Object>)",
         5.0f - 2.0f / r3, {-0.5f, 0, -r3 / 2}},
        {"box scaled by its object", R"(<Object position="0 0 5" scale="4 4 4"><BoxCollider size="1 1 1"/></Object>)", 3.0f, {0, 0, -1}},
        {"sphere", R"(<Object position="0 0 5"><SphereCollider radius="1"/></Object>)", 4.0f, {0, 0, -1}},
        {"sphere scaled by the largest factor", R"(<Object position="0 0 5" scale="1 3 1"><SphereCollider radius="1"/></Object>)",
         2.0f, {0, 0, -1}},
        {"upright capsule", R"(<Object position="0 0 5"><CapsuleCollider radius="0.5" height="2"/></Object>)", 4.5f, {0, 0, -1}},
        {"capsule along z", R"(<Object position="0 0 5"><CapsuleCollider radius="0.5" height="4" direction="2"/></Object>)",
         3.0f, {0, 0, -1}},
        {"character controller", R"(<Object position="0 0 5"><CharacterController radius="0.75"/></Object>)", 4.25f, {0, 0, -1}},
        {"mesh", R"(<Object position="0 0 5" scale="2 2 2"><MeshCollider sharedMesh="Builtin/Cube"/></Object>)", 4.0f, {0, 0, -1}},
        {"mesh of the object's filter",
         R"(<Object position="0 0 5" euler="0 30 0"><MeshFilter sharedMesh="Builtin/Cube"/><MeshCollider/></Object>)",
         5.0f - 1.0f / r3, {-0.5f, 0, -r3 / 2}},
        {"mesh met from inside (two-sided)", R"(<Object position="0 0 0" scale="6 6 6"><MeshCollider sharedMesh="Builtin/Cube"/></Object>)",
         3.0f, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* target = FromDocument(c.object);
        RaycastHit hit;
        // The ray starts at the origin with unit length along z, so the point it meets is (0, 0,
        // distance).
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
        // Compares addresses: the hit must lead back to the very object made for this case.
        EXPECT_EQ(&hit.collider->gameObject(), target);
        EXPECT_EQ(hit.transform(), &target->transform());
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
        ExpectVec(hit.point, {0, 0, c.distance}, 2e-3f);
        // Bullet finds curved surfaces by iteration: their normals are good to about 1e-2.
        ExpectVec(hit.normal, c.normal, 1e-2f);
        // Destroyed at once and not at the end of a frame, or this target would still stand in the
        // next case's ray.
        engine::Object::DestroyImmediate(target);
    }
}

TEST_F(RaycastTestF, LayerMasksChooseTheLayersARayMeets) {
    // The three boxes stand one behind the other, on layer 2, the Water layer and layer 0.
    // Whichever is met is thus the nearest one that the mask lets through.
    Box("Ignored", {0, 0, 3}, {1, 1, 1}, engine::LayerMask::IgnoreRaycast);
    Box("Water", {0, 0, 6}, {1, 1, 1}, engine::LayerMask::NameToLayer("Water"));
    Box("Plain", {0, 0, 9}, {1, 1, 1});
    struct Case {
        const char* name;
        int mask;
        const char* met;  // nullptr: nothing
    };
    // Bit n of a mask stands for layer n, so 1 << 0 lets only the box on layer 0 through, past the
    // two in front of it.
    const Case cases[] = {
        {"the default mask skips Ignore Raycast", Physics::DefaultRaycastLayers, "Water"},
        {"all layers", Physics::AllLayers, "Ignored"},
        {"one layer", 1 << 0, "Plain"},
        {"masks by name", engine::LayerMask::GetMask({"Default", "Ignore Raycast"}), "Ignored"},
        {"a layer nobody is on", 1 << 9, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool met = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::Infinity, c.mask);
        EXPECT_EQ(met, c.met != nullptr);
        // Looks at the collider only if something was met and a name is expected; after a miss the
        // hit has no collider to follow.
        if (met && c.met) {
            EXPECT_EQ(hit.collider->gameObject().name(), c.met);
        }
    }
    // The default ray cast leaves out layer 2 without being asked.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Water");
}

TEST_F(RaycastTestF, TheNearestColliderWithinReachIsMetAndTriggersOnlyWhenAsked) {
    // The far box is made before the near one, so returning the first collider created would not
    // pass.
    Box("Far", {0, 0, 8}, {1, 1, 1});
    Box("Near", {0, 0, 4}, {1, 1, 1});
    Box("Trigger", {0, 0, 2}, {1, 1, 1})->SetIsTrigger(true);

    RaycastHit hit;
    // The direction has length 2, yet the distance is 4 - 0.5 = 3.5 in world units and not half of
    // that.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));  // any length of direction
    EXPECT_EQ(hit.collider->gameObject().name(), "Near");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);

    // The trigger's front lies at 1.5, so it is met first once triggers are asked for.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, Physics::DefaultRaycastLayers,
                                 engine::QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject().name(), "Trigger");

    // The near face is at 3.5, so these two reaches fall just short of it and just past it. The
    // trigger in front does not count here either.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.4f));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.6f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
}

TEST_F(RaycastTestF, ARayStartingInsideAColliderDoesNotMeetIt) {
    Box("Around", {0, 0, 0}, {2, 2, 2});
    Box("Ahead", {0, 0, 5}, {1, 1, 1});
    // The object is 1 below the origin and its controller's centre 1 above the object, so the ray
    // starts inside the controller as well as inside the first box.
    FromDocument(R"(<Object name="Me" position="0 -1 0"><CharacterController center="0 1 0"/></Object>)");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ahead");
}

TEST_F(RaycastTestF, CollidersFollowTheirObjectsAndLeaveTheWorldWithThem) {
    engine::BoxCollider* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    GameObject& go = box->gameObject();
    RaycastHit hit;
    // Each step changes what the steps before it left behind, so neither the order nor a single
    // distance can be altered without working through the rest.
    struct Step {
        const char* name;
        std::function<void()> change;
        float distance;  // < 0: not met
    };
    // The distance is the box's z less its half depth: 7 - 0.5 = 6.5, with size 3 it is 7 - 1.5 =
    // 5.5, and scaled by 2 it is 7 - 3 = 4. That half depth of 3 lasts to the end, so the parent
    // at 9 gives 6 and at 8 gives 5.
    const Step steps[] = {
        {"as made", [] {}, 4.5f},
        {"moved", [&] { go.transform().SetPosition({0, 0, 7}); }, 6.5f},
        {"resized", [&] { box->SetSize({3, 3, 3}); }, 5.5f},
        {"scaled", [&] { go.transform().SetLocalScale({2, 2, 2}); }, 4.0f},
        {"disabled", [&] { box->SetEnabled(false); }, -1},
        {"enabled again", [&] { box->SetEnabled(true); }, 4.0f},
        {"moved off the ray", [&] { go.transform().SetPosition({10, 0, 7}); }, -1},
        {"back, under a parent that is moved",
         [&] {
             GameObject* parent = GameObject::Create("Parent");
             go.transform().SetParent(&parent->transform(), false);
             go.transform().SetLocalPosition({0, 0, 0});
             // Only the parent is moved here, so the collider has to follow a change made above
             // its own object.
             parent->transform().SetPosition({0, 0, 9});
         },
         6.0f},
        {"parent deactivated", [&] { go.transform().parent()->gameObject().SetActive(false); }, -1},
        {"parent active again", [&] { go.transform().parent()->gameObject().SetActive(true); }, 6.0f},
        {"moved with more objects than the moved are listed for",
         [&] {
             // These objects are set off to the side at x = 50, where the ray cannot meet them.
             // All of them move between two casts, ahead of the parent, and the box must still be
             // found in its new place.
             for (int i = 0; i < 5000; ++i) GameObject::Create("Other")->transform().SetPosition({50, 0, static_cast<float>(i)});
             go.transform().parent()->SetPosition({0, 0, 8});
         },
         5.0f},
        {"destroyed", [&] { engine::Object::DestroyImmediate(&go); }, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The cast follows the change directly, so it has to bring the collider up to date by
        // itself.
        s.change();
        const bool met = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit);
        // Fatal, because the later steps build on this one and their results would mean little
        // after a failure.
        ASSERT_EQ(met, s.distance >= 0);
        if (met) {
            EXPECT_NEAR(hit.distance, s.distance, 1e-3f);
        }
    }
}

TEST_F(RaycastTestF, WhatIsNoRayMeetsNothing) {
    Box("Box", {0, 0, 5}, {1, 1, 1});
    const float nan = std::nanf("");
    const struct {
        const char* name;
        glm::vec3 origin, direction;
        float maxDistance;
    } cases[] = {
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 10},
        {"NaN direction", {0, 0, 0}, {nan, 0, 1}, 10},
        {"infinite origin", {0, 0, -Physics::Infinity}, {0, 0, 1}, 10},
        {"negative reach", {0, 0, 0}, {0, 0, 1}, -1},
        {"NaN reach", {0, 0, 0}, {0, 0, 1}, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // A marker value: a cast that is refused must leave the caller's hit as it was.
        hit.distance = 42;
        EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, hit, c.maxDistance));
        EXPECT_EQ(hit.distance, 42);
    }
}

TEST_F(RaycastTestF, BoundsAreTheWorldBoxRoundTheColliderAsItStands) {
    GameObject* turned = FromDocument(R"(<Object position="1 2 3" euler="0 45 0"><BoxCollider size="2 4 2"/></Object>)");
    const engine::Bounds b = turned->GetComponent<engine::Collider>()->bounds();
    const float r2 = std::sqrt(2.0f);
    ExpectVec(b.center, {1, 2, 3});
    // Turned by 45 degrees, the square base of 2 spans its diagonal, 2√2 or about 2.83, along both
    // x and z. The height of 4 is unaffected by a turn about y.
    ExpectVec(b.size(), {2 * r2, 4, 2 * r2});

    GameObject* walker = FromDocument(R"(<Object><CharacterController center="0 1 0" height="1.8" radius="0.4"/></Object>)");
    auto* controller = walker->GetComponent<engine::CharacterController>();
    // Moved after loading and with no frame run, so bounds() must use the present position. In x
    // it spans 5 ± 0.4, and in y the centre 1 ± half the height, 0.9, which gives 0.1 to 1.9.
    walker->transform().SetPosition({5, 0, 0});
    ExpectVec(controller->bounds().min(), {4.6f, 0.1f, -0.4f});
    ExpectVec(controller->bounds().max(), {5.4f, 1.9f, 0.4f});
}

TEST_F(RaycastTestF, DocumentsSetLayersByNumberOrName) {
    // The parent gives its layer by name and the child by number. The child's own value holds
    // whatever its parent has.
    GameObject* a = FromDocument(R"(<Object layer="Ignore Raycast"><Object name="B" layer="7"/></Object>)");
    EXPECT_EQ(a->layer(), 2);
    EXPECT_EQ(a->transform().GetChild(0).gameObject().layer(), 7);
    // Layers run from 0 to 31, so 32 and -1 lie just outside on either side, and a name has to be
    // a known one.
    for (const char* bad : {"32", "-1", "Nowhere", ""}) {
        SCOPED_TRACE(bad);
        try {
            FromDocument(std::string(R"(<Object layer=")") + bad + R"("/>)");
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // The message must quote the text as it was written, for example layer: "32", so that
            // the faulty attribute can be found in the document.
            EXPECT_NE(std::string(e.what()).find("layer: \"" + std::string(bad) + "\""), std::string::npos) << e.what();
        }
    }
    // Setting a layer from code keeps the same upper limit as a document does.
    EXPECT_THROW(a->SetLayer(32), std::invalid_argument);
}

}  // namespace
