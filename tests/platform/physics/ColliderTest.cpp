#include "platform/physics/Collider.h"

#include "PhysicsTestWorld.h"
#include "platform/physics/MeshCollider.h"

namespace sky::test {
namespace {

TEST_F(PhysicsTest, ClosestPointAndBoundsFollowShapeAndTransform) {
    GameObject& go = Object("Box", {10, 0, 0});
    go.transform().SetLocalScale({2, 1, 1});
    auto& box = *go.AddComponent<BoxCollider>();
    box.SetCenter({0.5f, 0, 0});  // scaled: world centre at x = 11, half size 1 x 0.5 x 0.5
    GameObject& cap = Object("Capsule", {0, 0, 20});
    auto& capsule = *cap.AddComponent<CapsuleCollider>();
    capsule.SetDirection(0);  // along X: ends at x = -1 and 1
    struct Case {
        const char* name;
        Collider* collider;
        Vector3 query, expected;
    };
    const Case cases[] = {
        {"outside the box", &box, {15, 0, 0}, {12, 0, 0}},
        {"outside, corner", &box, {15, 3, 3}, {12, 0.5f, 0.5f}},
        {"inside the box", &box, {11.2f, 0.1f, 0}, {11.2f, 0.1f, 0}},
        {"beyond the capsule's end", &capsule, {5, 0, 20}, {1, 0, 20}},
        {"beside the capsule", &capsule, {0.5f, 3, 20}, {0.5f, 0.5f, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(glm::length(c.collider->ClosestPoint(c.query) - c.expected), 0, 1e-4f);
    }
    Bounds b = box.bounds();
    EXPECT_NEAR(glm::length(b.center - Vector3(11, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(b.extents - Vector3(1, 0.5f, 0.5f)), 0, 1e-5f);
    EXPECT_NEAR(capsule.bounds().extents.x, 1, 1e-5f);
}

TEST_F(PhysicsTest, CrouchingHalvesTheCapsuleAtRunTime) {
    GameObject& hero = Object("Hero", {0, 0, 0});
    auto& capsule = *hero.AddComponent<CapsuleCollider>();
    capsule.height = 1.8f;
    capsule.radius = 0.3f;
    capsule.center = {0, 0.9f, 0};
    Steps(1);
    auto headHit = [&] { return physics->Raycast({-2, 1.5f, 0}, {1, 0, 0}, 5); };
    EXPECT_TRUE(headHit());
    // The hero's crouch: written straight into the fields, seen from the next step.
    capsule.height /= 2;
    capsule.center *= 0.5f;
    Steps(1);
    EXPECT_FALSE(headHit());
    EXPECT_TRUE(physics->Raycast({-2, 0.5f, 0}, {1, 0, 0}, 5));
    capsule.SetHeight(1.8f);  // setters apply at once
    capsule.SetCenter({0, 0.9f, 0});
    EXPECT_TRUE(headHit());
}

// The same on a dynamic body: the capsule is a child of the body's compound shape, which must
// let go of the old capsule before it is freed (this used to crash inside Bullet).
TEST_F(PhysicsTest, ReshapingACapsuleOnARigidBodyAtRunTime) {
    Ground();
    GameObject& hero = Object("Hero", {0, 0, 0});
    auto& capsule = *hero.AddComponent<CapsuleCollider>();
    capsule.height = 1.8f;
    capsule.radius = 0.3f;
    capsule.center = {0, 0.9f, 0};
    Rigidbody& rb = *hero.AddComponent<Rigidbody>();
    rb.constraints = RigidbodyConstraints::FreezeRotation;
    GameObject& fist = Object("Fist", {0.6f, 1.2f, 0}, &hero.transform());
    fist.AddComponent<SphereCollider>()->SetRadius(0.1f);
    Steps(20);
    auto headHit = [&] { return physics->Raycast({-2, 1.5f, 0}, {1, 0, 0}, 1.9f); };
    ASSERT_TRUE(headHit());

    capsule.height /= 2;
    capsule.center *= 0.5f;
    Steps(3);
    EXPECT_FALSE(headHit());
    EXPECT_TRUE(physics->Raycast({-2, 0.5f, 0}, {1, 0, 0}, 1.9f));
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0, 0.9f, 0});
    EXPECT_TRUE(headHit());
    // Many reshapes between two steps, and a reshape in the same step as a pose change.
    for (int i = 0; i < 5; ++i) capsule.SetHeight(1.0f + 0.1f * static_cast<float>(i));
    capsule.SetHeight(1.8f);
    fist.transform().SetLocalPosition({0.7f, 1.2f, 0});
    Steps(30);
    // Still a body resting on its feet, with both children.
    EXPECT_NEAR(hero.transform().position().y, 0, 0.05f);
    EXPECT_NEAR(rb.velocity().y, 0, 0.05f);
    EXPECT_TRUE(headHit());
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0.7f, 3, 0}, {0, -1, 0}, hit, 5));
    EXPECT_EQ(hit.collider->gameObject().name(), "Fist");
    EXPECT_EQ(hit.rigidbody(), &rb);
}

TEST_F(PhysicsTest, TriggerSwitchAndEnabledSwitchApplyAtRunTime) {
    BoxCollider& box = Box("Box", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    box.isTrigger = true;
    Steps(1);
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    EXPECT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    box.SetEnabled(false);
    EXPECT_FALSE(box.isRegistered());
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    box.SetEnabled(true);
    EXPECT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
}

TEST_F(PhysicsTest, NegativeSizesLogOnceAndKeepTheLastValidShape) {
    BoxCollider& box = Box("Box", {0, 0, 5}, {1, 1, 1});
    box.size = {-2, 1, 1};
    Steps(5);
    EXPECT_EQ(CountLines(world->console(), "BoxCollider on 'Box': size (-2, 1, 1)"), 1);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // A collider that never had a valid shape takes no part.
    GameObject& go = Object("Ghost", {0, 0, 2});
    go.SetActive(false);
    go.AddComponent<SphereCollider>()->radius = -1;
    go.SetActive(true);
    EXPECT_EQ(CountLines(world->console(), "SphereCollider on 'Ghost'"), 1);
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.Get(), &box);
    box.SetSize({1, 1, 3});  // valid again
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(PhysicsTest, MeshCollidersHitFrontFacesOnly) {
    auto quad = std::make_shared<TriangleMesh>();
    // A 2 x 2 floor quad at y = 0 facing up.
    quad->vertices = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    quad->indices = {0, 1, 2, 0, 2, 3};
    GameObject& go = Object("Floor", {0, 1, 0});
    go.transform().SetLocalScale({3, 1, 3});
    go.AddComponent<MeshCollider>()->SetMesh(quad);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({2.5f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 4, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_FALSE(physics->Raycast({2.5f, -5, 0}, {0, 1, 0}, hit));
    EXPECT_FALSE(physics->Raycast({3.5f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(go.GetComponent<MeshCollider>()->ClosestPoint({0, 3, 0}).y, 1, 1e-5f);
    // A mesh with an index out of range is refused with an error.
    auto bad = std::make_shared<TriangleMesh>(*quad);
    bad->indices[2] = 9;
    GameObject& other = Object("Bad", {0, 10, 0});
    other.AddComponent<MeshCollider>()->SetMesh(bad);
    EXPECT_EQ(CountLines(world->console(), "MeshCollider on 'Bad'"), 1);
    EXPECT_FALSE(physics->Raycast({0, 15, 0}, {0, -1, 0}, hit, 4.5f));
}

TEST_F(PhysicsTest, ColliderRaycastTestsOnlyThatCollider) {
    BoxCollider& near = Box("Near", {0, 0, 2}, {1, 1, 1});
    BoxCollider& farBox = Box("Far", {0, 0, 6}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(farBox.Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    EXPECT_FALSE(near.Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 1));
}

}  // namespace
}  // namespace sky::test
