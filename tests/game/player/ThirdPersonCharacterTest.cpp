#include "DistrictFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/PhysicsWorld.h"
#include "HeroFixture.h"

#include <algorithm>
#include <cmath>

namespace skyline::test {
namespace {

using namespace sky;

struct CharacterTest : HeroFixture {
    void SetUp() override {
        BuildHero();
        Seconds(0.5f);  // settle on the ground
        ASSERT_TRUE(character->m_IsGrounded);
    }
};

TEST_F(CharacterTest, StickLengthIsClampedToOneAndDrivesForward) {
    struct Case { float v; float forward; };
    for (const Case c : {Case{0.5f, 0.5f}, Case{1.4f, 1.0f}}) {
        // Straight ahead along the hero's facing: no turn, forward amount is the stick length.
        character->Move({0, 0, c.v}, false, false, false);
        EXPECT_NEAR(character->m_ForwardAmount, c.forward, 1e-4f) << c.v;
        EXPECT_NEAR(character->m_TurnAmount, 0, 1e-4f);
    }
    Axis("Vertical", 0.5f);
    Seconds(1.5f);
    EXPECT_NEAR(animator->GetFloat("Forward"), 0.5f, 0.02f);
    EXPECT_GT(hero->transform().position().z, 0.5f) << "root motion moves the hero forward";
}

TEST_F(CharacterTest, MoveIsProjectedOnTheGroundPlaneBeforeTurnAndForward) {
    // A 30 degree slope rising along +z: a level forward request keeps cos^2(30) = 0.75.
    Box("Slope", {0, 4.0f, 0}, {10, 0.2f, 10}).transform().SetRotation(Quat::Euler(-30, 0, 0));
    physics().SyncTransforms();
    body->SetIsKinematic(true);
    hero->transform().SetPosition({0, 4.05f, 0});
    character->m_GroundCheckDistance = 1.0f;
    character->Move({0, 0, 1}, false, false, false);
    ASSERT_TRUE(character->m_IsGrounded);
    EXPECT_NEAR(character->m_GroundNormal.z, -0.5f, 1e-3f);
    EXPECT_NEAR(character->m_ForwardAmount, 0.75f, 0.01f);
}

TEST_F(CharacterTest, SpaceWhileCrouchedStandsUpAndASecondPressJumps) {
    Hold(KeyCode::C);  // crouching lasts while C is held
    Frames(3);
    EXPECT_TRUE(control->crouch);
    EXPECT_TRUE(character->m_Crouching);
    EXPECT_NEAR(capsule->height, 0.9f, 1e-4f);
    EXPECT_NEAR(capsule->center.y, 0.45f, 1e-4f);

    Tap(KeyCode::Space);
    Frames(3);
    EXPECT_FALSE(control->crouch) << "the press stood the hero up";
    EXPECT_NEAR(body->velocity().y, 0, 0.5f) << "no jump";
    EXPECT_FALSE(character->m_Crouching);
    EXPECT_NEAR(capsule->height, 1.8f, 1e-4f);

    Release(KeyCode::C);
    Seconds(0.3f);
    Tap(KeyCode::Space);
    Frames(2);
    EXPECT_GT(body->velocity().y, 5.0f) << "the second press jumps";
    EXPECT_FALSE(character->m_IsGrounded);
}

TEST_F(CharacterTest, StandingUpIsRefusedUnderALowCeiling) {
    control->crouch = true;
    Frames(3);
    ASSERT_TRUE(character->m_Crouching);
    Box("Ceiling", {0, 1.3f, 0}, {4, 0.2f, 4});
    control->crouch = false;
    Frames(5);
    EXPECT_TRUE(character->m_Crouching);
    EXPECT_NEAR(capsule->height, 0.9f, 1e-4f) << "the crouched capsule is kept";
}

TEST_F(CharacterTest, NeitherTheHerosOwnCollidersNorTriggerVolumesAreGround) {
    // High in the air, with a solid volume of the hero's own at its feet (on the default
    // layer, like a carried prop), then inside a mission trigger volume.
    hero->transform().SetPosition({0, 40, 0});
    GameObject& own = world.CreateGameObject("Carried", &hero->transform());
    own.transform().SetLocalPosition({0, 0.02f, 0.1f});
    own.AddComponent<BoxCollider>()->SetSize({0.4f, 0.02f, 0.4f});
    physics().SyncTransforms();
    body->SetIsKinematic(true);
    character->Move({0, 0, 0}, false, false, false);
    EXPECT_FALSE(character->m_IsGrounded) << "its own collider";
    world.DestroyImmediate(own);
    Box("GoalVolume", {0, 40.0f, 0}, {4, 0.1f, 4}, /*trigger=*/true);
    physics().SyncTransforms();
    character->Move({0, 0, 0}, false, false, false);
    EXPECT_FALSE(character->m_IsGrounded) << "a trigger volume";
}

// Both in the shipped templates' flesh: its friction is what can hold one body on the other.
void Flesh(World& world, CapsuleCollider& c) {
    c.material.path = "physics/Flesh.json";
    c.material.asset = world.assets().Load<PhysicMaterial>(c.material.path);
    ASSERT_TRUE(c.material.asset);
}

// A thug as the shipped template builds one: a capsule moved by its agent, no body of its own.
GameObject& Thug(World& world, const Vector3& at) {
    GameObject& enemy = world.CreateGameObject("Enemy");
    enemy.SetTag("Enemy");
    enemy.transform().SetPosition(at);
    auto* c = enemy.AddComponent<CapsuleCollider>();
    c->center = {0, 0.9f, 0};
    c->height = 1.8f;
    c->radius = 0.35f;
    Flesh(world, *c);
    return enemy;
}

// Landing on somebody's head (a jump in a brawl, a drop from a roof onto a gunman): the round
// top of his capsule is no floor to stand on. The hero slides off onto the street whether he
// came down off-centre or right on the axis, and with a wall just beyond the head on the side
// he would slide off to.
TEST_F(CharacterTest, TheHeroSlidesOffAnotherCharactersHead) {
    Flesh(world, *capsule);
    Thug(world, {3, 0, 0});
    struct Case { const char* name; float off; bool wall; };
    for (const Case c : {Case{"off-centre", 0.08f, false}, Case{"on the axis", 0.0f, false}, Case{"a wall on the far side", 0.08f, true}}) {
        SCOPED_TRACE(c.name);
        GameObject* wall = c.wall ? &Box("Wall", {3.4f + 0.5f, 2, 0}, {1, 4, 4}) : nullptr;
        hero->transform().SetPosition({3 + c.off, 1.82f, 0});
        body->SetVelocity({0, 0, 0});
        physics().SyncTransforms();
        Seconds(2.0f);
        const Vector3 p = hero->transform().position();
        EXPECT_LT(p.y, 0.15f) << "still up at " << p.y;
        EXPECT_TRUE(character->m_IsGrounded);
        EXPECT_GT(std::hypot(p.x - 3, p.z), 0.6f);
        if (wall) world.DestroyImmediate(*wall);
    }
}

// A brawler's agent chases the hero's own spot to its stopping distance and walks into him;
// a hop just then (a jump, a brawl's scramble) comes down on the head, the hero lifted and
// pushed by the capsule walking on under him. He must never be left standing up there, in the
// open or pressed against a wall.
TEST_F(CharacterTest, AThugWalkingIntoTheHeroNeverLeavesHimOnHisHead) {
    body->mass = 1;  // the shipped hero's
    Flesh(world, *capsule);
    struct Case { bool wall; int hopAt; };
    for (const Case c : {Case{false, -1}, Case{false, 10}, Case{false, 30}, Case{true, -1}, Case{true, 10}, Case{true, 30}}) {
        SCOPED_TRACE(std::string(c.wall ? "against a wall" : "open street") + ", hop at frame " + std::to_string(c.hopAt));
        GameObject* wall = c.wall ? &Box("Wall", {0.31f + 0.5f, 2, 0}, {1, 4, 4}) : nullptr;
        hero->transform().SetPosition({0, 0, 0});
        body->SetVelocity({0, 0, 0});
        Seconds(0.5f);
        GameObject& thug = Thug(world, {-3, 0, 0.05f});
        for (int f = 0; f < 300; ++f) {
            // The agent's step, at the template's 3 m/s, to its 0.3 m stopping distance.
            const Vector3 at = thug.transform().position();
            Vector3 to = hero->transform().position() - at;
            to.y = 0;
            const float d = Vec::Magnitude(to);
            if (d > 0.3f) thug.transform().SetPosition(at + to / d * std::min(3.0f / 60.0f, d - 0.3f));
            if (f == c.hopAt) Tap(KeyCode::Space);
            Frames(1);
        }
        const Vector3 p = hero->transform().position();
        EXPECT_LT(p.y, 0.15f) << "still up at " << p.y;
        EXPECT_TRUE(character->m_IsGrounded);
        world.DestroyImmediate(thug);
        if (wall) world.DestroyImmediate(*wall);
    }
}

TEST_F(CharacterTest, GroundProbeIsShortWhileRisingAndRestoredWhenFalling) {
    Tap(KeyCode::Space);
    Frames(6);
    ASSERT_GT(body->velocity().y, 0);
    EXPECT_FLOAT_EQ(character->m_GroundCheckDistance, 0.01f);
    while (body->velocity().y >= 0) Frames(1);
    Frames(2);
    EXPECT_FLOAT_EQ(character->m_GroundCheckDistance, character->m_OrigGroundCheckDistance);
    // Double gravity: a jump of 12 up lands after 2 x 12 / (2 x 9.81) = about 1.2 s.
    Seconds(1.5f);
    EXPECT_TRUE(character->m_IsGrounded);
}

// A light hero (the shipped template weighs 1 kg) comes to rest with a small upward velocity
// from the contact solver; it must still count as landed, and jump again.
TEST_F(CharacterTest, ALightHeroLandsAndJumpsAgain) {
    body->mass = 1;
    for (int jump = 0; jump < 2; ++jump) {
        Tap(KeyCode::Space);
        Frames(3);
        ASSERT_FALSE(character->m_IsGrounded) << "jump " << jump;
        Seconds(2.0f);
        EXPECT_TRUE(character->m_IsGrounded) << "jump " << jump;
        EXPECT_EQ(State(), "Grounded") << "jump " << jump;
    }
}

TEST_F(CharacterTest, AirtimeArmsTheSwingAfterCanSwingDelay) {
    Tap(KeyCode::Space);
    Frames(3);
    ASSERT_FALSE(character->m_IsGrounded);
    Seconds(0.4f);
    EXPECT_FALSE(swing->CanSwing);
    Seconds(0.15f);
    EXPECT_TRUE(swing->CanSwing);
    Seconds(2.0f);  // landed
    EXPECT_FALSE(swing->CanSwing);
    EXPECT_FLOAT_EQ(character->jumpTimeCounter, 0);
}

TEST_F(CharacterTest, AttackAndDodgeKeysOnlyActOnTheGround) {
    // The dodge key is read inside the physics step: give the frame of the press one.
    Tap(KeyCode::Y);
    world.Frame(0.02f);
    Frames(8);  // past the 0.1 s cross-fade
    EXPECT_TRUE(health->m_IsDodging);
    EXPECT_EQ(State(), "Dodge");
    Seconds(1.1f);
    EXPECT_FALSE(health->m_IsDodging) << "a dodge lasts DodgeTime";

    Tap(KeyCode::Space);
    Frames(5);
    ASSERT_FALSE(character->m_IsGrounded);
    const float clicked = combat->m_LastClickedTime;
    Tap(KeyCode::Mouse0);
    Tap(KeyCode::Y);
    world.Frame(0.02f);
    Frames(2);
    EXPECT_EQ(combat->m_LastClickedTime, clicked);
    EXPECT_FALSE(health->m_IsDodging);
}

TEST_F(CharacterTest, ADodgeTapIsNeverLostWhateverPhaseOfTheFixedStepItFalls) {
    // At 60 frames a second with 50 physics steps, one frame in six runs no step. A tap in any
    // of the six phases dodges once.
    for (int phase = 0; phase < 6; ++phase) {
        Seconds(1.2f);  // the previous dodge is over
        Frames(phase);
        int starts = 0;
        bool was = health->m_IsDodging;
        ASSERT_FALSE(was) << "phase " << phase;
        Tap(KeyCode::Y);
        for (int f = 0; f < 20; ++f) {
            Frames(1);
            if (health->m_IsDodging && !was) ++starts;
            was = health->m_IsDodging;
        }
        EXPECT_EQ(starts, 1) << "phase " << phase;
        EXPECT_EQ(State(), "Dodge") << "phase " << phase;
    }
}

TEST_F(CharacterTest, DeadHeroGetsNoMoveRequests) {
    health->isDead = true;
    Axis("Vertical", 1);
    Seconds(0.5f);
    EXPECT_EQ(control->m_Move, Vector3(0, 0, 0));
    EXPECT_NEAR(hero->transform().position().z, 0, 0.05f);
}

}  // namespace
}  // namespace skyline::test

namespace skyline::test {
namespace {

using namespace sky;

// The shipped hero on the shipped district: standing and running must stay grounded on every
// physics step, on the street and on a rooftop it was placed on exactly.
struct GroundingTest : DistrictFixture {
    struct Tally {
        int steps = 0, airborne = 0;
        float minSpeed = 1e9f, maxSpeed = 0;
    };
    // 600 frames; with `run`, the stick turns once every 2.3 s, so the hero runs circles of
    // about 1.3 m radius and stays on a roof.
    Tally Hold(bool run) {
        Tally t;
        for (int f = 0; f < 600; ++f) {
            if (run) {
                float a = static_cast<float>(f) / 60.0f * 2.75f;
                Axis("Horizontal", std::cos(a));
                Axis("Vertical", std::sin(a));
            }
            Frames(1);
            ++t.steps;
            if (!character->m_IsGrounded) ++t.airborne;
            if (run && f > 60) {
                float v = Vec::Magnitude(HorizontalVelocity());
                t.minSpeed = std::min(t.minSpeed, v);
                t.maxSpeed = std::max(t.maxSpeed, v);
            }
        }
        Axis("Horizontal", 0);
        Axis("Vertical", 0);
        return t;
    }
};

TEST_F(GroundingTest, StandingAndRunningStayGroundedOnTheStreetAndOnARoof) {
    const struct Spot {
        const char* name;
        Vector3 at;
    } spots[] = {{"street", {0, 0.1f, -20}}, {"Block roof, placed exactly on it", {16, 12, 16}}};
    for (const Spot& s : spots) {
        Place(s.at);
        Frames(30);
        Tally standing = Hold(false);
        EXPECT_EQ(standing.airborne, 0) << s.name << ": standing still, airborne on " << standing.airborne << " of 600 frames";
        Tally running = Hold(true);
        EXPECT_EQ(running.airborne, 0) << s.name << ": running, airborne on " << running.airborne << " of 600 frames";
        EXPECT_GT(running.maxSpeed, 3.0f) << s.name;
        EXPECT_GT(running.minSpeed, 0.9f * running.maxSpeed) << s.name << ": the run dips from " << running.maxSpeed << " to "
                                                             << running.minSpeed << " m/s";
        EXPECT_NEAR(hero->transform().position().y, s.at.y, 0.2f) << s.name << ": still up there";
    }
}

}  // namespace
}  // namespace skyline::test

namespace skyline::test {
namespace {

using namespace sky;

// Running straight up a ramp and up a flight of low steps keeps the hero on its feet.
TEST_F(GroundingTest, RunningUpARampAndStairsStaysGrounded) {
    auto box = [&](const char* name, Vector3 at, Vector3 size, Quaternion rotation = Quat::Identity()) {
        GameObject& g = world->CreateGameObject(name);
        g.transform().SetPosition(at);
        g.transform().SetRotation(rotation);
        g.AddComponent<BoxCollider>()->SetSize(size);
    };
    // A 15 degree ramp rising along -x from x = -30, then stairs of 0.12 m along +x from x = 30.
    box("Ramp", {-40, 2.68f - 0.1f, -40}, {20, 0.2f, 4}, Quat::Euler(0, 0, -15));
    for (int i = 0; i < 12; ++i) box("Step", {31.0f + i * 0.4f + 2.5f, 0.06f + i * 0.12f - 0.5f, -40}, {5, 1, 4});
    world->System<PhysicsWorld>().SyncTransforms();
    struct Run {
        const char* name;
        Vector3 from;
        float h;
    } runs[] = {{"ramp", {-28, 0.05f, -40}, -1}, {"stairs", {28, 0.05f, -40}, 1}};
    for (const Run& r : runs) {
        Place(r.from);
        Frames(30);
        Axis("Horizontal", r.h);
        int airborne = 0;
        for (int f = 0; f < 150; ++f) {
            Frames(1);
            if (f > 20 && !character->m_IsGrounded) ++airborne;
        }
        Axis("Horizontal", 0);
        EXPECT_GT(hero->transform().position().y, 1.0f) << r.name << ": the hero did not get up";
        EXPECT_EQ(airborne, 0) << r.name;
    }
}

}  // namespace
}  // namespace skyline::test
