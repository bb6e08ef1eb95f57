/*
 * Drives rigid bodies through their public interface and compares the motion with values worked
 * out by hand. A test places objects through the shared fixture, changes a body through a setter,
 * a plain field, a force or its transform, then calls Steps, each step being 0.02 s, and reads
 * velocity and position back. The effect of an impulse is also read without a step in between,
 * while a field or transform written directly gets a step before its effect is checked. Several
 * tests switch gravity off so that only the push under test enters the numbers.
 */
#include "platform/physics/Rigidbody.h"

#include "PhysicsTestWorld.h"

namespace sky::test {
namespace {

TEST_F(PhysicsTest, ABoxComesToRestOnTheGroundAndSleeps) {
    Ground();
    GameObject& crate = Object("Crate", {0, 3, 0});
    crate.transform().SetEulerAngles({0, 30, 0});
    crate.AddComponent<BoxCollider>();
    Rigidbody& rb = *crate.AddComponent<Rigidbody>();
    // Falling from 3 to 0.5 takes sqrt(2 * 2.5 / 9.81) = 0.71 s, about 36 steps, so 200 steps
    // leave more than 3 s for settling.
    Steps(200);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crate.transform().eulerAngles().y, 30, 0.5f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    Steps(150);
    EXPECT_TRUE(rb.IsSleeping());
    // No step runs before the next check, so the impulse itself has to wake the body.
    rb.AddForce({0, 100, 0}, ForceMode::Impulse);
    EXPECT_FALSE(rb.IsSleeping());
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheirDefinition) {
    physics->SetGravity(Vector3(0));
    struct Case {
        const char* name;
        ForceMode mode;
        float expected;  // speed after one 0.02 s step for 10 units on a 2 kg body
    };
    // The speeds come to 0.1, 0.2, 5 and 10: only force and impulse divide by the mass, and only
    // force and acceleration scale with the step time.
    const Case cases[] = {
        {"force", ForceMode::Force, 10.0f / 2 * 0.02f},
        {"acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
        {"impulse", ForceMode::Impulse, 10.0f / 2},
        {"velocity change", ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody& rb = Ball(c.name, {0, 0, 0});
        rb.mass = 2;
        rb.AddForce({0, 0, 10}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb.velocity().z, c.expected, 1e-4f);
        // The step moves the body with its new velocity: the force case gives 0.1 * 0.02 = 0.002,
        // where the textbook 0.5 * a * t * t would give 0.001 and miss the tolerance.
        EXPECT_NEAR(rb.transform().position().z, c.expected * 0.02f, 1e-4f);
        Steps(1);  // forces last one step, impulses stay
        EXPECT_NEAR(rb.velocity().z, c.expected, 1e-4f);
        // The next case puts its ball at the same origin, so this one must be gone by then or the
        // two would overlap.
        world->DestroyImmediate(rb.gameObject());
    }
}

TEST_F(PhysicsTest, AForceAtAPointAlsoTurnsTheBody) {
    physics->SetGravity(Vector3(0));
    Rigidbody& rb = Ball("Ball", {0, 0, 0});
    // The push along z acts 1 unit out along x, so its torque (1,0,0) x (0,0,1) = (0,-1,0) spins
    // the ball about the y axis.
    rb.AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().z, 1, 1e-4f);
    EXPECT_GT(glm::length(rb.angularVelocity()), 0.1f);
    rb.SetFreezeRotation(true);
    // Clears the spin left by the first push, so that anything measured below could only come from
    // the second.
    rb.SetAngularVelocity(Vector3(0));
    rb.AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0, 1e-5f);
}

TEST_F(PhysicsTest, KinematicSwitchMidFlightStopsAndReleasesTheBody) {
    Rigidbody& rb = Ball("Ball", {0, 20, 0});
    rb.SetVelocity({3, 0, 0});
    Steps(20);
    float y = rb.transform().position().y;
    // The formula gives a drop of 0.785 after 0.4 s. Stepping adds up 9.81 * 0.02 * 0.02 * (1 +
    // ... + 20) = 0.824 instead, and the tolerance of 0.05 covers that difference.
    EXPECT_NEAR(y, 20 - 0.5f * 9.81f * 0.4f * 0.4f, 0.05f);
    rb.SetIsKinematic(true);
    Steps(20);
    EXPECT_NEAR(rb.transform().position().y, y, 1e-5f);  // hangs where it was
    EXPECT_EQ(rb.velocity(), Vector3(0));
    rb.AddForce({0, 100, 0}, ForceMode::Impulse);  // forces do not move kinematic bodies
    rb.transform().SetPosition({0, 30, 0});        // it follows its transform
    Steps(2);
    EXPECT_NEAR(rb.position().y, 30, 1e-5f);
    rb.isKinematic = false;  // a field written directly takes effect at the next step
    Steps(1);
    // One step of gravity from rest gives -0.196. A larger value, or any x speed, would mean that
    // the old flight or the impulse of 100 had been stored while kinematic.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f);  // falls from rest
    EXPECT_NEAR(rb.velocity().x, 0, 1e-5f);
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsADynamicBodyAndKeepsItsVelocity) {
    physics->SetGravity(Vector3(0));
    Rigidbody& rb = Ball("Ball", {0, 0, 0});
    rb.SetVelocity({1, 0, 0});
    Steps(5);
    rb.transform().SetPosition({50, 0, 0});
    Steps(1);
    // 50 plus one step at 1 m/s. Were the jump treated as motion, the 49.9 units covered in one
    // step would show up as a speed of 2495.
    EXPECT_NEAR(rb.transform().position().x, 50.02f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
}

TEST_F(PhysicsTest, MovePositionOfAKinematicBodyPushesDynamicBodies) {
    Ground();
    GameObject& pusher = Object("Pusher", {-2, 0.5f, 0});
    pusher.AddComponent<BoxCollider>();
    Rigidbody& p = *pusher.AddComponent<Rigidbody>();
    p.SetIsKinematic(true);
    Rigidbody& ball = Ball("Ball", {0, 0.5f, 0});
    for (int i = 0; i < 60; ++i) {
        // Each target builds on the position reached by the step before, so 60 moves of 0.05 carry
        // the pusher from -2 to 1.
        p.MovePosition(p.position() + Vector3(0.05f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-4f);
    EXPECT_GT(ball.transform().position().x, 1.4f);
    // Pushed by the move's velocity (2.5 m/s), not only shoved out of the box.
    EXPECT_GT(ball.velocity().x, 2.0f);
}

TEST_F(PhysicsTest, BadMassAndBadVectorsAreRefusedOnce) {
    physics->SetGravity(Vector3(0));
    Rigidbody& rb = Ball("Ball", {0, 0, 0});
    rb.mass = 4;
    Steps(1);
    rb.mass = 0;
    Steps(5);
    // The bad value stays in the field for five steps, yet is reported once and not at each step.
    EXPECT_EQ(CountLines(world->console(), "mass 0"), 1);
    rb.AddForce({0, 0, 8}, ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().z, 2, 1e-4f);  // still 4 kg
    // Emptied so that the count below covers just the three calls that follow, one error for each.
    world->console().Clear();
    rb.AddForce({NAN, 0, 0});
    rb.SetVelocity({0, INFINITY, 0});
    rb.MovePosition({NAN, 0, 0});
    EXPECT_EQ(CountErrors(world->console()), 3);
    EXPECT_NEAR(rb.velocity().z, 2, 1e-4f);
    // The transform accepts a direct write, so here the bad value reaches the body through the
    // step rather than through a checked setter.
    rb.transform().SetPosition({NAN, 0, 0});
    Steps(3);
    EXPECT_TRUE(std::isfinite(rb.position().x));
}

TEST_F(PhysicsTest, ChildCollidersFormOneCompoundBody) {
    Ground();
    GameObject& cart = Object("Cart", {0, 3, 0});
    Rigidbody& rb = *cart.AddComponent<Rigidbody>();
    // The cart has no collider of its own; its shape comes entirely from these two children, which
    // attach to the body on their parent.
    GameObject& left = Object("Left", {-1, 3, 0}, &cart.transform());
    GameObject& right = Object("Right", {1, 3, 0}, &cart.transform());
    left.AddComponent<BoxCollider>();
    right.AddComponent<BoxCollider>();
    EXPECT_EQ(right.GetComponent<BoxCollider>()->attachedRigidbody(), &rb);
    Steps(150);
    // Rests on both feet: level, the origin halfway between.
    EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(right.transform().position().x - left.transform().position().x, 2, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({1, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Right");
    // The collider names the child that was struck, while rigidbody and transform lead to the cart
    // that owns the body.
    EXPECT_EQ(hit.rigidbody(), &rb);
    EXPECT_EQ(hit.transform(), &cart.transform());
    // Without its body the colliders stay where they are, static.
    world->DestroyImmediate(rb);
    EXPECT_EQ(right.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    EXPECT_TRUE(physics->Raycast({1, 5, 0}, {0, -1, 0}, hit));
}

// A hero hanging on a wall: a kinematic body with a capsule, a solid fist and two child triggers,
// inside a static trigger volume. Letting go disables one child trigger (the body's colliders are
// rebuilt while it is still kinematic) and then makes the body dynamic: gravity and the push must
// move it from then on.
TEST_F(PhysicsTest, ABodyRebuiltWhileKinematicMovesOnceDynamicAgain) {
    // The volume spans z from -3.5 to -2.8, so the hero at -2.9 starts inside it. There is no
    // ground, and nothing solid stands in the way of the later fall.
    GameObject& wall = Object("ClimbWall", {0, 0.45f, -3.15f});
    auto* wallTrigger = wall.AddComponent<BoxCollider>();
    wallTrigger->isTrigger = true;
    wallTrigger->SetSize({7.6f, 8.9f, 0.7f});
    GameObject& hero = Object("Hero", {0, 2, -2.9f});
    Rigidbody& rb = *hero.AddComponent<Rigidbody>();
    rb.SetFreezeRotation(true);
    auto* capsule = hero.AddComponent<CapsuleCollider>();
    capsule->SetCenter({0, 0.9f, 0});
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    GameObject& fist = Object("Fist", {0, 3, -2.5f}, &hero.transform());
    fist.AddComponent<CapsuleCollider>()->SetRadius(0.25f);
    SphereCollider* triggers[2];
    // Iterates by reference to the pointers, so the array is filled and triggers[0] can be
    // disabled later.
    for (SphereCollider*& t : triggers) {
        t = Object("Trigger", {0, 3, -2.7f}, &hero.transform()).AddComponent<SphereCollider>();
        t->isTrigger = true;
        t->SetRadius(0.25f);
    }
    rb.SetUseGravity(false);
    rb.SetIsKinematic(true);
    Steps(10);
    triggers[0]->SetEnabled(false);
    Steps(10);
    // Compared exactly: neither the kinematic steps nor the rebuild may shift the body at all.
    EXPECT_EQ(hero.transform().position(), Vector3(0, 2, -2.9f));

    rb.SetIsKinematic(false);
    rb.SetUseGravity(true);
    rb.AddForce({0, 0, 7}, ForceMode::Impulse);
    Steps(25);
    // 25 steps are 0.5 s: fall speed 4.905, a drop of about 1.23, and 7 * 0.5 = 3.5 along z.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 0.05f);
    EXPECT_NEAR(hero.transform().position().y, 2 - 0.5f * 9.81f * 0.5f * 0.5f, 0.1f);
    EXPECT_NEAR(hero.transform().position().z, -2.9f + 7 * 0.5f, 0.05f);
}
}  // namespace
}  // namespace sky::test
