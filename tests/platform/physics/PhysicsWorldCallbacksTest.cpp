// Trigger and contact callbacks: who gets them, when, and how often.
#include "PhysicsTestWorld.h"

namespace sky::test {
namespace {

using Events = std::vector<std::string>;

// A static trigger volume 2 m tall above the ground, and a ball above it.
class TriggerTest : public PhysicsTest {
protected:
    // The volume spans y from 2 to 4. This fixture has no floor, so a dynamic body falls on
    // without end.
    void SetUp() override {
        PhysicsTest::SetUp();
        volume = &Box("Volume", {0, 3, 0}, {4, 2, 4});
        volume->SetIsTrigger(true);
        volumeProbe = &Probe(volume->gameObject());
    }
    BoxCollider* volume = nullptr;
    PhysicsProbe* volumeProbe = nullptr;
};

TEST_F(TriggerTest, ABodyFallingThroughEntersAndExitsOnce) {
    // The ball's lowest point starts at 5.5, clear of the volume's top at 4, so the enter comes
    // from the fall and not from the starting position.
    Rigidbody& ball = Ball("Ball", {0, 6, 0});
    PhysicsProbe& ballProbe = Probe(ball.gameObject());
    Steps(150);  // falls through the volume and far below
    EXPECT_EQ(volumeProbe->events, (Events{"TriggerEnter Ball", "TriggerExit Ball"}));
    EXPECT_EQ(ballProbe.events, (Events{"TriggerEnter Volume", "TriggerExit Volume"}));
}

TEST_F(TriggerTest, StaticCollidersAndStaticTriggersDoNotReport) {
    // The crate lies wholly inside the volume, but neither object has a Rigidbody, and a pair
    // without one reports nothing.
    Box("Crate", {0, 3, 0}, {1, 1, 1});
    Steps(5);
    EXPECT_TRUE(volumeProbe->events.empty());
}

TEST_F(TriggerTest, AKinematicBodyReportsAndStaysReport) {
    Rigidbody& lift = Ball("Lift", {0, 3, 0});
    lift.SetIsKinematic(true);
    volumeProbe->recordStay = true;
    Steps(3);
    // The lift is inside from the start: the first step gives the enter and each of the other two
    // gives a stay.
    EXPECT_EQ(volumeProbe->events, (Events{"TriggerEnter Lift", "TriggerStay Lift", "TriggerStay Lift"}));
    lift.transform().SetPosition({0, 10, 0});  // kinematic bodies follow their transforms
    Steps(2);
    EXPECT_EQ(volumeProbe->events.back(), "TriggerExit Lift");
}

TEST_F(TriggerTest, ATriggerOnAChildReachesTheChildAndTheBodyObject) {
    // A kinematic carrier with a sensor child, moved through a static solid box.
    Box("Wall", {0, 10, 5}, {4, 4, 1});
    GameObject& carrier = Object("Carrier", {0, 10, 0});
    Rigidbody& rb = *carrier.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    // The carrier has no collider of its own, so every event its probe records must come from this
    // child. The sensor starts at z = 1, well short of the wall's near face at z = 4.5.
    GameObject& sensor = Object("Sensor", {0, 10, 1}, &carrier.transform());
    sensor.AddComponent<SphereCollider>()->SetIsTrigger(true);
    PhysicsProbe& carrierProbe = Probe(carrier);
    PhysicsProbe& sensorProbe = Probe(sensor);
    EXPECT_EQ(sensor.GetComponent<SphereCollider>()->attachedRigidbody(), &rb);
    Steps(2);
    EXPECT_TRUE(sensorProbe.events.empty());
    carrier.transform().SetPosition({0, 10, 3.6f});  // sensor centre at z = 4.6, inside the wall
    Steps(2);
    EXPECT_EQ(sensorProbe.events, (Events{"TriggerEnter Wall"}));
    EXPECT_EQ(carrierProbe.events, (Events{"TriggerEnter Wall"}));
    // Only the parent moves; the sensor follows it back to z = 1 and leaves the wall.
    carrier.transform().SetPosition({0, 10, 0});
    Steps(2);
    EXPECT_EQ(sensorProbe.events, (Events{"TriggerEnter Wall", "TriggerExit Wall"}));
    EXPECT_EQ(carrierProbe.events, sensorProbe.events);
}

// Disabling, deactivating or destroying a collider inside a trigger drops the pair without an
// exit callback; coming back inside starts it again with an enter.
TEST_F(TriggerTest, LeavingByDisablingGivesNoExitAndReturningEntersAgain) {
    struct Case {
        const char* name;
        // leave takes the lift out of the simulation without moving it and back undoes that, so
        // the overlap itself never ends.
        std::function<void(Rigidbody&)> leave, back;
    };
    const Case cases[] = {
        {"collider disabled", [](Rigidbody& b) { b.GetComponent<SphereCollider>()->SetEnabled(false); },
         [](Rigidbody& b) { b.GetComponent<SphereCollider>()->SetEnabled(true); }},
        {"object deactivated", [](Rigidbody& b) { b.gameObject().SetActive(false); },
         [](Rigidbody& b) { b.gameObject().SetActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The volume and its probe outlive each case, so earlier events would spoil the exact
        // comparisons below.
        volumeProbe->events.clear();
        Rigidbody& lift = Ball("Lift", {0, 3, 0});
        lift.SetIsKinematic(true);
        PhysicsProbe& liftProbe = Probe(lift.gameObject());
        Steps(2);
        c.leave(lift);
        Steps(2);
        EXPECT_EQ(volumeProbe->events, (Events{"TriggerEnter Lift"}));
        c.back(lift);
        Steps(2);
        EXPECT_EQ(volumeProbe->events, (Events{"TriggerEnter Lift", "TriggerEnter Lift"}));
        EXPECT_EQ(liftProbe.Count("TriggerExit Volume"), 0);
        // Removes this case's lift before the next case puts another with the same name in the
        // same place.
        world->DestroyImmediate(lift.gameObject());
    }
    EXPECT_EQ(volumeProbe->Count("TriggerExit Lift"), 0);
}

TEST_F(TriggerTest, DestroyingInsideGivesNoExitAndNoCrash) {
    Rigidbody& lift = Ball("Lift", {0, 3, 0});
    lift.SetIsKinematic(true);
    Steps(2);
    world->Destroy(lift.gameObject());
    // Stepping on after the destruction makes the dispatch deal with a pair whose collider is
    // gone.
    Steps(3);
    EXPECT_EQ(volumeProbe->events, (Events{"TriggerEnter Lift"}));
}

// A probe that disables its own collider on entry (a one-shot hit volume).
class DisarmOnEnter : public Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override {
        ++enters;
        // Switches the collider off in the middle of the dispatch that reported it. The lookup by
        // base class finds whichever collider shape the object has.
        GetComponent<Collider>()->SetEnabled(false);
    }
    void OnTriggerExit(Collider&) override { ++exits; }
};

TEST_F(TriggerTest, ACallbackDisablingItsColliderEndsThePairAtOnce) {
    Rigidbody& a = Ball("A", {0, 3, 0});
    a.SetIsKinematic(true);
    // The fist has no body, so it pairs with the kinematic ball but not with the static volume,
    // although all three overlap.
    GameObject& fist = Object("Fist", {0, 3, 0});
    auto* hit = fist.AddComponent<SphereCollider>();
    hit->SetIsTrigger(true);
    auto& disarm = *fist.AddComponent<DisarmOnEnter>();
    Steps(3);
    // The overlap would last for all three steps; one enter and no exit show that the pair ended
    // inside the first callback.
    EXPECT_EQ(disarm.enters, 1);
    EXPECT_EQ(disarm.exits, 0);
    // The volume still sees the lift; the fist's pairs are gone.
    EXPECT_EQ(volumeProbe->Count("TriggerEnter A"), 1);
    EXPECT_EQ(volumeProbe->Count("TriggerEnter Fist"), 0);
}

TEST_F(PhysicsTest, ContactCallbacksReachBothSidesWithContactPoints) {
    BoxCollider& ground = Ground();
    PhysicsProbe& groundProbe = Probe(ground.gameObject());
    // The ball's lowest point starts 0.5 above the floor, so contact begins during the 60 steps
    // (1.2 s).
    Rigidbody& ball = Ball("Ball", {0, 1, 0});
    PhysicsProbe& ballProbe = Probe(ball.gameObject());
    Steps(60);
    // Comparing the whole list also shows that the resting contact does not flicker between exit
    // and enter.
    EXPECT_EQ(ballProbe.events, (Events{"CollisionEnter Ground"}));
    EXPECT_EQ(groundProbe.events, (Events{"CollisionEnter Ball"}));
    ASSERT_EQ(ballProbe.collisions.size(), 1u);
    const Collision& c = ballProbe.collisions[0];
    EXPECT_EQ(c.collider, &ground);
    // The ground has no Rigidbody, so this side sees only a collider, while the ground's probe
    // below is given the ball's body.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f);  // from the ground towards the ball
    EXPECT_NEAR(c.contacts[0].point.y, 0, 2e-2f);
    EXPECT_EQ(c.contacts[0].thisCollider, ball.GetComponent<Collider>());
    EXPECT_EQ(groundProbe.collisions[0].rigidbody, &ball);
    // The normal is flipped for the other side: each receiver sees it pointing towards itself.
    EXPECT_LT(groundProbe.collisions[0].contacts[0].normal.y, -0.99f);
    // Lifts the ball clear of the floor so that the next steps end the contact on both sides.
    ball.SetPosition({0, 10, 0});
    Steps(2);
    EXPECT_EQ(ballProbe.events.back(), "CollisionExit Ground");
    EXPECT_EQ(groundProbe.events.back(), "CollisionExit Ball");
}

// A callback may step the world again (a tool, a slow-motion effect): the nested dispatch must
// not disturb the one that called it, and every pair still gets exactly one enter.
class StepOnEnter final : public Component {
public:
    PhysicsWorld* physics = nullptr;
    int enters = 0;
    void OnCollisionEnter(const Collision&) override {
        // The count goes up before the nested step, so an enter arriving during that step does not
        // start another one.
        if (++enters == 1) physics->Simulate(0.02f);
    }
};

TEST_F(PhysicsTest, ACallbackThatStepsTheWorldLeavesTheOuterDispatchIntact) {
    BoxCollider& ground = Ground();
    PhysicsProbe& groundProbe = Probe(ground.gameObject());
    std::vector<PhysicsProbe*> probes;
    for (int i = 0; i < 4; ++i) {
        // A centre at y = 0.5 with radius 0.5 has every ball touching the floor from the start,
        // and 2 m spacing keeps the balls from touching each other. The first one's callback can
        // then step the world while the others' enters are being handled.
        Rigidbody& ball = Ball("Ball" + std::to_string(i), {static_cast<float>(i) * 2, 0.5f, 0});
        probes.push_back(&Probe(ball.gameObject()));
        if (i == 0) ball.gameObject().AddComponent<StepOnEnter>()->physics = physics;
    }
    Steps(30);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Ball" + std::to_string(i);
        // An enter lost by the outer dispatch would leave this list empty, and one delivered by
        // both dispatches would appear twice.
        EXPECT_EQ(probes[static_cast<size_t>(i)]->events, (Events{"CollisionEnter Ground"})) << name;
        EXPECT_EQ(groundProbe.Count("CollisionEnter " + name), 1) << name;
    }
}

TEST_F(PhysicsTest, IgnoredPairsNeitherCollideNorReport) {
    BoxCollider& ground = Ground();
    Rigidbody& ball = Ball("Ball", {0, 1, 0});
    // A control body: the same ball without an ignore must still land, which shows that the ignore
    // covers one pair and not the whole floor.
    Rigidbody& other = Ball("Other", {3, 1, 0});
    PhysicsProbe& probe = Probe(ball.gameObject());
    physics->IgnoreCollision(*ball.GetComponent<Collider>(), ground);
    // Asked with the colliders swapped, since the pair has no order.
    EXPECT_TRUE(physics->GetIgnoreCollision(ground, *ball.GetComponent<Collider>()));
    Steps(50);
    EXPECT_LT(ball.transform().position().y, -1.0f);
    EXPECT_NEAR(other.transform().position().y, 0.5f, 0.05f);
    EXPECT_TRUE(probe.events.empty());
    // Lifting the ignore lets a pair that already overlaps collide again.
    ball.SetPosition({0, 1, 0});
    physics->IgnoreCollision(*ball.GetComponent<Collider>(), ground, false);
    Steps(50);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    // Nothing was recorded while the pair was ignored, so this single enter belongs to the landing
    // after the ignore was lifted.
    EXPECT_EQ(probe.Count("CollisionEnter Ground"), 1);
}

TEST_F(PhysicsTest, CallbacksThatThrowAreContainedAndOthersStillRun) {
    // Throws out of the callback on the same object as the probe, so the probe's event shows that
    // the exception did not stop the remaining callbacks.
    struct Thrower : Component {
        void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom"); }
    };
    Ground();
    // The ball starts 0.1 m above the floor, a gap that closes within the 10 steps.
    Rigidbody& ball = Ball("Ball", {0, 0.6f, 0});
    ball.gameObject().AddComponent<Thrower>();
    PhysicsProbe& probe = Probe(ball.gameObject());
    Steps(10);
    EXPECT_EQ(probe.Count("CollisionEnter Ground"), 1);
    // The exception ends up as one console line carrying its message, and the test itself keeps
    // running.
    EXPECT_EQ(CountLines(world->console(), "boom"), 1);
}

}  // namespace
}  // namespace sky::test
