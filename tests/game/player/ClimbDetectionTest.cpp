#include "DistrictFixture.h"
#include "HeroFixture.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

#include "game/player/ClimbDetection.h"

namespace skyline::test {
namespace {

using namespace sky;

struct ClimbTest : HeroFixture {
    GameObject* wall = nullptr;
    Collider* climbTrigger = nullptr;
    GameObject* jumpButton = nullptr;
    GameObject* stopButton = nullptr;
    void SetUp() override {
        BuildHero({0, 0, 0});
        jumpButton = &world.CreateGameObject("JumpButton");
        stopButton = &world.CreateGameObject("ClimbingStopButton");
        control->JumpButton.Reset(jumpButton);
        control->ClimbingStopButton.Reset(stopButton);
        GameObject& t = world.CreateGameObject("ClimbTrigger", &hero->transform());
        t.transform().SetLocalPosition({0, 1.2f, 0.3f});
        auto* box = t.AddComponent<BoxCollider>();
        box->SetSize({0.5f, 0.5f, 0.5f});
        box->SetIsTrigger(true);
        t.AddComponent<ClimbDetection>()->m_ThirdPersonUserControl.Reset(control);
        climbTrigger = box;
        control->ClimbTrigger.Reset(box);
        Seconds(0.3f);
    }
    // A climbable face: a "ClimbWall" trigger volume in front of a solid wall, turned by yaw.
    void Wall(float yaw, Vector3 at) {
        wall = &Box("ClimbWall", at, {6, 20, 1}, true);
        wall->SetTag("ClimbWall");
        wall->transform().SetRotation(Quat::Euler(0, yaw, 0));
        physics().SyncTransforms();
    }
};

TEST_F(ClimbTest, EnteringAtAnAngleFacesTheWallAndSwapsTheControls) {
    Wall(30, {1.2f, 5, 3});  // its face looks down -z turned 30 degrees about y
    control->StartClimbing(wall->GetComponent<Collider>());
    EXPECT_TRUE(control->IsClimbing);
    EXPECT_FALSE(jumpButton->activeSelf());
    EXPECT_TRUE(stopButton->activeSelf());
    const Vector3 intoWall = wall->transform().forward();
    EXPECT_GT(Vec::Dot(hero->transform().forward(), intoWall), 0.999f);
}

TEST_F(ClimbTest, HangsStillWithTheStickCentredAndClimbsAtTheSpeedMultiplier) {
    Wall(0, {0, 5, 0.6f});
    Frames(3);  // the trigger enters the volume
    ASSERT_TRUE(control->IsClimbing);
    const float y0 = hero->transform().position().y;
    Seconds(0.5f);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    EXPECT_NEAR(hero->transform().position().y, y0, 1e-3f);
    EXPECT_FALSE(character->m_IsGrounded);

    character->m_ClimbSpeedMultiplier = 2;
    Axis("Vertical", 1);
    Axis("Horizontal", 0.5f);
    Seconds(0.5f);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_NEAR(body->velocity().y, 2, 0.05f);
    EXPECT_NEAR(animator->GetFloat("Turn"), 0.5f, 0.1f) << "Turn follows the raw stick while climbing";
}

TEST_F(ClimbTest, LeavingOverTheTopHopsUpThenForward) {
    hero->transform().SetPosition({0, 4, 0});  // on the wall, well above the street
    Wall(0, {0, 5, 0.6f});
    Frames(3);
    ASSERT_TRUE(control->IsClimbing);
    physics().SetGravity({0, 0, 0});  // see the impulses alone
    body->SetIsKinematic(false);
    body->SetVelocity({0, 0, 0});
    control->StopClimbing();
    EXPECT_FALSE(control->IsClimbing);
    EXPECT_TRUE(jumpButton->activeSelf());
    world.Run(0.03f);
    EXPECT_NEAR(body->velocity().y, 0, 1e-3f);
    world.Run(0.03f);
    EXPECT_NEAR(body->velocity().y, 3.0f / body->mass, 1e-3f) << "world up x 3 at 0.05 s";
    EXPECT_NEAR(body->velocity().z, 0, 1e-3f);
    Seconds(0.2f);
    EXPECT_NEAR(body->velocity().z, 4.0f / body->mass, 1e-3f) << "forward x 4 at 0.25 s";
}

TEST_F(ClimbTest, LetGoControlPushesOffAndDisablesTheTriggerFor12Seconds) {
    control->StopClimbingWithBtn();
    EXPECT_FALSE(climbTrigger->enabled());
    Seconds(1.1f);
    Wall(0, {0, 5, 0.6f});
    Frames(3);
    EXPECT_FALSE(control->IsClimbing) << "no re-attach while the trigger is off";
    Seconds(0.2f);
    EXPECT_TRUE(climbTrigger->enabled());
    Frames(3);
    EXPECT_TRUE(control->IsClimbing) << "back in the volume once the trigger is on again";
}

TEST_F(ClimbTest, OtherTagsNeitherStartNorEndAClimb) {
    GameObject& fence = Box("Fence", {0, 1.2f, 0.6f}, {6, 4, 1}, true);
    physics().SyncTransforms();
    Frames(3);
    EXPECT_FALSE(control->IsClimbing);
    (void)fence;
}

TEST_F(ClimbTest, SpaceLeavesTheWallAndTheHeroFalls) {
    Wall(0, {0, 5, 0.6f});
    Frames(3);
    Seconds(0.2f);
    ASSERT_TRUE(body->isKinematic);
    Tap(KeyCode::Space);
    Frames(3);
    EXPECT_FALSE(control->IsClimbing);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    EXPECT_TRUE(jumpButton->activeSelf());
}

}  // namespace
}  // namespace skyline::test

namespace skyline::test {
namespace {

using namespace sky;

// The let-go control of the shipped hero, pressed with a tap where the player sees it.
struct DistrictClimbTest : DistrictFixture {
    // Runs the hero into the ClimbTower's wall and up it, then hangs still half-way.
    void ClimbAndHang() {
        Axis("Vertical", 1);
        for (int i = 0; i < 600 && !control->IsClimbing; ++i) Frames(1);
        ASSERT_TRUE(control->IsClimbing);
        Seconds(0.8f);
        Axis("Vertical", 0);
        Seconds(0.3f);
        ASSERT_TRUE(body->isKinematic) << "hanging still";
        ASSERT_GT(hero->transform().position().y, 2.0f);
    }
    PointerOutcome TapLetGo() {
        GameObject* letGo = control::FindObject(*world, "HeroControls/LetGo");
        EXPECT_TRUE(letGo && letGo->activeInHierarchy());
        for (const auto& item : world->System<UiSystem>().CollectItems())
            if (&item.graphic->gameObject() == letGo)
                return Tap(*world, {item.screenRect.x + item.screenRect.width / 2, item.screenRect.y + item.screenRect.height / 2});
        ADD_FAILURE() << "the let-go control is not drawn";
        return {};
    }
};

TEST_F(DistrictClimbTest, LettingGoFromAStillHangFallsToTheStreetWhateverTheStick) {
    for (float stick : {0.0f, -1.0f}) {
        Place({0, 0.1f, 0});
        Seconds(0.5f);
        ClimbAndHang();
        Axis("Vertical", stick);
        const float hangY = hero->transform().position().y;
        EXPECT_EQ(TapLetGo().targetPath, "HeroControls/LetGo");
        Frames(1);
        EXPECT_FALSE(control->IsClimbing);
        EXPECT_FALSE(character->m_Climbing) << "the character still climbs after the let-go";
        EXPECT_FALSE(body->isKinematic) << "stick " << stick;
        Seconds(0.5f);
        EXPECT_LT(hero->transform().position().y, hangY - 0.3f) << "stick " << stick << ": the hero hangs in the air";
        Seconds(3.0f);
        Axis("Vertical", 0);
        EXPECT_LT(hero->transform().position().y, 0.3f) << "stick " << stick;
        EXPECT_TRUE(character->m_IsGrounded) << "stick " << stick;
    }
}

TEST_F(DistrictClimbTest, AWallTakenAtASlantIsClimbedFacingItUpright) {
    // The ClimbTower's face looks down -z, 7.6 m wide about x = 0. The hero runs at it from
    // either side, 30 to 75 degrees off square (stick sideways and forward), then holds the
    // stick straight up the wall. Some cases raise the face's volume a little off the ground,
    // as a city wall's starts at the kerb's top while the hero may stand lower. The last case
    // takes the wall again right after letting go of it.
    GameObject* volume = control::FindObject(*world, "ClimbTower/ClimbWall");
    ASSERT_NE(volume, nullptr);
    const Vector3 volumeAt = volume->transform().localPosition();
    struct Case { float x, z, h, v, raise; bool again; };
    for (const Case c : {Case{-3, 5, 0.6f, 1, 0, false}, Case{3, 5, -1, 1, 0, false}, Case{-4, 9, 1, 0.3f, 0, false},
                         Case{-3, 5, 0.6f, 1, 0.1f, false}, Case{4, 9.5f, -1, 0.5f, 0.3f, false}, Case{0, 9, 0.7f, 1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "from x " << c.x << " stick (" << c.h << ", " << c.v << ") volume raised " << c.raise
                                        << (c.again ? ", again" : ""));
        volume->transform().SetLocalPosition(volumeAt + Vector3{0, c.raise, 0});
        Place({c.x, 0.1f, c.z});
        Seconds(0.5f);
        if (c.again) {
            ClimbAndHang();
            EXPECT_EQ(TapLetGo().targetPath, "HeroControls/LetGo");
            Frames(1);
            ASSERT_FALSE(control->IsClimbing);
        }
        Axis("Horizontal", c.h);
        Axis("Vertical", c.v);
        for (int i = 0; i < 600 && !control->IsClimbing; ++i) Frames(1);
        ASSERT_TRUE(control->IsClimbing);
        Axis("Horizontal", 0);
        Axis("Vertical", 1);
        Seconds(0.3f);
        const Vector3 start = hero->transform().position();
        for (int i = 0; i < 6; ++i) {
            Seconds(0.25f);
            ASSERT_TRUE(control->IsClimbing);
            const Vector3 f = hero->transform().forward(), up = hero->transform().up();
            ASSERT_GT(f.z, 0.99f) << "facing (" << f.x << ", " << f.y << ", " << f.z << ")";
            ASSERT_GT(up.y, 0.99f) << "leaning, up (" << up.x << ", " << up.y << ", " << up.z << ")";
        }
        const Vector3 end = hero->transform().position();
        EXPECT_GT(end.y - start.y, 1.0f);
        EXPECT_LT(std::fabs(end.x - start.x), 0.1f * (end.y - start.y)) << "climbs sideways";
        Axis("Vertical", 0);
        control->StopClimbingWithBtn();
        Seconds(3.0f);
    }
}

TEST_F(DistrictClimbTest, WalkingToTheRoofsEdgeOverAClimbableFaceStartsNoClimb) {
    // On the ClimbTower's roof (8 m up), walking back to the face the hero came up by, whose
    // volume reaches over the top: he stops at the edge and stays on the roof.
    Place({0.5f, 8.1f, 14});
    Seconds(0.5f);
    ASSERT_GT(hero->transform().position().y, 7.9f);
    Axis("Vertical", -0.5f);
    bool climbed = false;
    for (int i = 0; i < 600 && hero->transform().position().z > 11.35f; ++i) {
        Frames(1);
        climbed = climbed || control->IsClimbing;
    }
    Axis("Vertical", 0);
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        climbed = climbed || control->IsClimbing;
    }
    EXPECT_FALSE(climbed);
    EXPECT_GT(hero->transform().position().y, 7.9f) << "thrown off the roof";
}

}  // namespace
}  // namespace skyline::test
