/*
 * Moves a capsule character through simple scenes and checks where its feet end up and which
 * contacts it reports. Each test starts with the walker settled on the ground, then calls Move in
 * small increments through Walk, so no frame loop is needed. Only the trigger test also steps the
 * physics.
 */
#include "platform/physics/CharacterController.h"

#include "PhysicsTestWorld.h"

namespace sky::test {
namespace {

class ControllerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Ground();
        GameObject& go = Object("Walker", {0, 0.1f, 0});
        cc = go.AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});  // capsule from the feet up to 2 m
        Settle();
    }
    void Settle() {
        // Up to 2 m of downward motion from a start of 0.1 m, so the ground is what stops the
        // walker and the grounded state comes from a real contact.
        for (int i = 0; i < 10; ++i) cc->Move({0, -0.2f, 0});
    }
    // Walks `distance` metres along `dir` in steps of 5 cm with gravity, like a frame loop.
    void Walk(Vector3 dir, float distance) {
        // The direction is normalised so that diagonals also advance 5 cm per move; it must not be
        // zero. Gravity is added afterwards and does not count towards the distance.
        for (float d = 0; d < distance; d += 0.05f) cc->Move(glm::normalize(dir) * 0.05f + Vector3(0, -0.05f, 0));
    }
    Vector3 Feet() const { return cc->transform().position(); }
    CharacterController* cc = nullptr;
};

TEST_F(ControllerTest, RestsOnTheGroundASkinWidthAbove) {
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, cc->skinWidth, 0.01f);
    int flags = cc->Move({0, 0.5f, 0});
    EXPECT_EQ(flags, CollisionFlags::None);
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(ControllerTest, StopsAtAWallAndSlidesAlongIt) {
    Box("Wall", {0, 1, 3}, {10, 2, 1});  // near face at z = 2.5
    Walk({0, 0, 1}, 4);
    // The capsule's centre stops its radius of 0.5 plus the skin width short of the wall's face.
    EXPECT_NEAR(Feet().z, 2.5f - 0.5f - cc->skinWidth, 0.02f);
    EXPECT_TRUE(cc->collisionFlags() & CollisionFlags::Sides);
    EXPECT_TRUE(cc->isGrounded());
    // Diagonally into the wall: the sideways part survives.
    float x = Feet().x;
    Walk({1, 0, 1}, 2);
    // Two metres along the diagonal is about 1.41 m sideways, so 1.2 allows for a small loss.
    EXPECT_GT(Feet().x - x, 1.2f);
    EXPECT_LT(Feet().z, 2.5f - 0.5f);
}

TEST_F(ControllerTest, ClimbsStepsUpToStepOffsetOnly) {
    Box("Low", {0, 0.1f, 3}, {4, 0.2f, 2});    // 0.2 m: stepped onto
    Box("High", {6, 0.25f, 3}, {4, 0.5f, 2});  // 0.5 m: a wall
    Walk({0, 0, 1}, 3);
    EXPECT_GT(Feet().z, 2.2f);
    EXPECT_NEAR(Feet().y, 0.2f + cc->skinWidth, 0.03f);
    EXPECT_TRUE(cc->isGrounded());
    // Moves the walker in front of the high box, whose near face is at z = 2.
    cc->transform().SetPosition({6, 0.1f, 0});
    Settle();
    Walk({0, 0, 1}, 3);
    EXPECT_LT(Feet().z, 2.0f - 0.5f + 0.01f);
    EXPECT_LT(Feet().y, 0.2f);
}

TEST_F(ControllerTest, SlopesSteeperThanTheLimitAreWalls) {
    struct Case {
        const char* name;
        float degrees;
        bool climbs;
    };
    for (const Case& c : {Case{"gentle", 30, true}, Case{"steep", 60, false}}) {
        SCOPED_TRACE(c.name);
        // An 8 m plank, 0.2 m thick, rising towards +z from ground level at z = 1.
        float a = c.degrees * Mathf::Deg2Rad;
        // The centre lies 4 m up the slope from z = 1 and half the thickness below the surface, so
        // the top face starts at ground level. At 30 degrees that gives about y = 1.91, z = 4.51.
        GameObject& ramp = Object(std::string("Ramp ") + c.name,
                                  {0, 4 * std::sin(a) - 0.1f * std::cos(a), 1 + 4 * std::cos(a) + 0.1f * std::sin(a)});
        ramp.transform().SetEulerAngles({-c.degrees, 0, 0});
        ramp.AddComponent<BoxCollider>()->SetSize({4, 0.2f, 8});
        cc->transform().SetPosition({0, 0.1f, 0});
        Settle();
        Walk({0, 0, 1}, 3);
        if (c.climbs) EXPECT_GT(Feet().y, 0.6f);
        else EXPECT_LT(Feet().y, 0.45f);
        // Removed at once so that the next ramp, which starts at the same place, stands alone.
        world->DestroyImmediate(ramp);
    }
}

TEST_F(ControllerTest, BadMotionIsRefused) {
    Vector3 before = Feet();
    EXPECT_EQ(cc->Move({NAN, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(Feet(), before);
    EXPECT_EQ(CountErrors(world->console()), 1);
}

TEST_F(ControllerTest, TriggersSeeTheController) {
    BoxCollider& volume = Box("Volume", {0, 1, 3}, {2, 2, 1});
    volume.SetIsTrigger(true);
    PhysicsProbe& probe = Probe(volume.gameObject());
    Walk({0, 0, 1}, 3);  // walks through: triggers do not block
    EXPECT_GT(Feet().z, 2.9f);
    // The walker has stopped at about z = 3, inside the volume's 2.5 to 3.5, so these steps can
    // report the overlap, and only one enter event is expected.
    Steps(2);
    EXPECT_EQ(probe.Count("TriggerEnter Walker"), 1);
}

}  // namespace
}  // namespace sky::test
