/*
 * Checks the hero's swing, the cursor that marks a building edge, and the straight flight to a
 * target. Holding Space jumps, then after a delay parents the hero to a pivot with its body
 * kinematic; release or a time limit detaches it and flings it. Most tests use a hero built in
 * code on flat ground, where delays can be measured exactly. The last two run the district's own
 * hero from a rooftop, to cover bullets and ground detection during real swings.
 */
#include "DistrictFixture.h"
#include "HeroFixture.h"

#include "game/player/StraightMoveBuilding.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiSystem.h"
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace skyline::test {
namespace {

using namespace sky;

// Adds what the swing needs beyond BuildHero: a pivot point, a hand, a rope and a main camera.
// BuildHero has already activated the hero, so these references are set after the swing woke but
// before the first frame runs.
struct SwingTest : HeroFixture {
    GameObject* rope = nullptr;
    void SetUp() override {
        BuildHero();
        GameObject& pivotAt = world.CreateGameObject("PivotPosition", &hero->transform());
        // Six units above the hero and three ahead, as a child, so the point follows the hero as
        // it moves and turns.
        pivotAt.transform().SetLocalPosition({0, 6, 3});
        swing->PivotPosition.Reset(&pivotAt.transform());
        swing->SwingPivotTemplate.path = "templates/player/SwingPivot.json";
        GameObject& hand = world.CreateGameObject("Hand", &hero->transform());
        hand.transform().SetLocalPosition({0.3f, 1.5f, 0});
        swing->PlayerHandPosition.Reset(&hand.transform());
        rope = &world.CreateGameObject("Rope");
        swing->m_LineRenderer.Reset(rope->AddComponent<LineRenderer>());
        // Starts off, so a test can tell that the swing itself turned the rope on.
        rope->SetActive(false);
        // The swing levels the hero to the camera's heading when it ends.
        GameObject& cam = world.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0, 2, -5});
        cam.AddComponent<Camera>();
        Seconds(0.3f);
    }
};

// Three frames and 0.4 s come to about 0.45 s of holding, still short of the half second; another
// 0.2 s passes it.
TEST_F(SwingTest, HoldingSpaceFromTheGroundSwingsAfterHalfASecondAndFlingsOnRelease) {
    Hold(KeyCode::Space);
    Frames(3);
    ASSERT_FALSE(character->m_IsGrounded) << "the press jumped";
    Seconds(0.4f);
    EXPECT_FALSE(swing->IsSwinging);
    Seconds(0.2f);
    ASSERT_TRUE(swing->IsSwinging);
    // While it hangs, the body is kinematic and the hero moves as a child of the pivot, so physics
    // does not pull it off the arc.
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(rope->activeSelf());
    EXPECT_EQ(hero->transform().parent(), &swing->SwingPivot->transform());
    Seconds(0.6f);
    Release(KeyCode::Space);
    Frames(1);
    EXPECT_FALSE(swing->IsSwinging);
    EXPECT_EQ(hero->transform().parent(), nullptr);
    EXPECT_FALSE(rope->activeSelf());
    // (forward + up) x 10 on a 70 kg body.
    const Vector3 expected = (hero->transform().forward() + hero->transform().up()) * (10.0f / body->mass);
    // With a mass of 70, 10 / 70 adds about 0.14 units per second forward and the same upward.
    EXPECT_LT(Vec::Distance(body->velocity(), expected), 0.3f);
    // The wait before the next swing, which the following test measures.
    EXPECT_FLOAT_EQ(character->CanSwingDelay, 1);
}

TEST_F(SwingTest, ASwingEndsByItselfAfterTwoSecondsAndReArmsAfterOneSecondOfAirtime) {
    hero->transform().SetPosition({0, 400, 0});  // high up: no landing for a while
    physics().SyncTransforms();
    // Space stays down to the end of the test, so the first swing ends through its time limit and
    // the second starts without a new press.
    Hold(KeyCode::Space);
    while (!swing->IsSwinging) Frames(1);
    const double started = world.time.time;
    while (swing->IsSwinging) Frames(1);
    EXPECT_NEAR(world.time.time - started, 2.0, 0.02) << "SwingTime reached";
    // 0.9 s after the end is too early for the next swing, and 1.1 s is late enough.
    Seconds(0.9f);
    EXPECT_FALSE(swing->IsSwinging);
    Seconds(0.2f);
    EXPECT_TRUE(swing->IsSwinging) << "the next swing, 1 s after the last one ended";
}

TEST_F(SwingTest, SwingRateDependsOnlyOnWhetherVerticalIsZero) {
    hero->transform().SetPosition({0, 60, 0});
    physics().SyncTransforms();
    Hold(KeyCode::Space);
    Seconds(0.7f);
    ASSERT_TRUE(swing->IsSwinging);
    struct Case { float v; float rate; };
    // 0 gives 50, while 0.2 and -1 both give 75: neither the size nor the sign of the axis
    // matters. The three cases take six frames, so they fit inside one two-second swing.
    for (const Case c : {Case{0, 50}, Case{0.2f, 75}, Case{-1, 75}}) {
        Axis("Vertical", c.v);
        Frames(2);
        EXPECT_FLOAT_EQ(swing->m_SwingFinalForce, c.rate) << c.v;
    }
}

TEST_F(SwingTest, EqualDistancesPickTheEarlierEdgePoint) {
    auto* building = world.CreateGameObject("Building").AddComponent<StraightMoveBuilding>();
    // From (0, 10, 0) the first two points are both 5 away and the third is 3 away, so the third
    // wins. Once it is removed the tie remains and the first in the list must win, which a search
    // replacing its best on an equal distance would break.
    for (Vector3 p : {Vector3(5, 10, 0), Vector3(-5, 10, 0), Vector3(0, 10, 3)}) {
        Transform& t = world.CreateGameObject("Edge").transform();
        t.SetPosition(p);
        building->transformList.emplace_back(&t);
    }
    EXPECT_EQ(swing->GetClosestTopEdge({0, 10, 0}, *building), Vector3(0, 10, 3));
    building->transformList.pop_back();
    EXPECT_EQ(swing->GetClosestTopEdge({0, 10, 0}, *building), Vector3(5, 10, 0));
}

// A banner the ad overlay draws across the top of a 1280 x 720 screen.
struct TopBanner final : UiLayer {
    static constexpr float kHeight = 90;
    void DrawLayer(UiDrawContext&) override {}
    bool HandleLayerPointer(const PointerEvent&) override { return false; }
    // Screen y grows upward, so a top banner starts at h - 90: on a 720 high screen it covers 630
    // to 720. This area is the only thing the layer contributes, as it draws nothing and takes no
    // pointer events.
    void AddCoveredAreas(int w, int h, std::vector<Rect>& out) const override {
        out.push_back({0, static_cast<float>(h) - kHeight, static_cast<float>(w), kHeight});
    }
};

// The camera looks at a wall whose nearest marked edge may lie in view, far above it, or behind
// the camera: the cursor always shows inside the screen, where the edge is when it can be seen
// and on the border on the edge's side when it cannot.
TEST_F(SwingTest, TheZipCursorStaysOnScreenOnTheSideOfItsEdge) {
    world.System<Screen>().SetSize(1280, 720);
    GameObject& wall = world.CreateGameObject("Wall");
    wall.transform().SetPosition({0, 10, 10});
    // One unit thick around z = 10, so the face towards the camera is at z = 9.5, where the
    // visible edge point is placed.
    wall.AddComponent<BoxCollider>()->SetSize({40, 20, 1});
    auto* building = wall.AddComponent<StraightMoveBuilding>();
    Transform& edge = world.CreateGameObject("Edge").transform();
    building->transformList.emplace_back(&edge);
    GameObject& cursor = world.CreateGameObject("Cursor");
    swing->Cursor.Reset(&cursor.transform());
    physics().SyncTransforms();
    Camera* cam = Camera::Main(world);
    ASSERT_NE(cam, nullptr);
    cam->transform().SetPosition({0, 3, -5});  // the ray runs over the hero's head
    // Only the sign matters: positive when +x appears right of the centre column, 640. Every edge
    // below has x = 3, so multiplying the cursor's own offset by this must give a positive number.
    // The case behind the camera needs it most, because a plain perspective projection mirrors
    // such points to the wrong side.
    const float right = cam->WorldToScreenPoint({3, 2, 9.5f}).x - 640;  // which way +x shows
    struct Case {
        const char* what;
        Vector3 edge;
        bool seen;
        bool banner;  // a banner across the top of the screen
    };
    TopBanner banner;
    for (const Case& c : {Case{"in view", {3, 4, 9.5f}, true, false}, Case{"far above the view", {3, 60, 9.5f}, false, false},
                          Case{"behind the camera", {3, 2.5f, -9}, false, false},
                          Case{"far above the view, under a banner", {3, 60, 9.5f}, false, true}}) {
        edge.SetPosition(c.edge);
        // Added before the frame that places the cursor and removed at the end of the case,
        // because the layer is a local object that the UI system must not keep.
        if (c.banner) world.System<UiSystem>().AddLayer(&banner);
        Frames(1);
        ASSERT_TRUE(cursor.activeSelf()) << c.what;
        const Vector3 at = cursor.transform().position();
        EXPECT_GE(at.x, 0) << c.what;
        EXPECT_LE(at.x, 1280) << c.what;
        EXPECT_GE(at.y, 0) << c.what;
        // Under the banner the limit drops to 720 - 90 = 630, so the cursor must stop at the
        // banner's lower border and not at the screen's.
        EXPECT_LE(at.y, c.banner ? 720 - TopBanner::kHeight : 720) << c.what;
        EXPECT_GT((at.x - 640) * right, 0) << c.what << ": the cursor shows on the other side";
        // An edge in view must be marked exactly where it projects; clamping is only for the
        // others.
        if (c.seen) {
            const Vector3 projected = cam->WorldToScreenPoint(c.edge);
            EXPECT_NEAR(at.x, projected.x, 0.01f) << c.what;
            EXPECT_NEAR(at.y, projected.y, 0.01f) << c.what;
        }
        if (c.banner) world.System<UiSystem>().RemoveLayer(&banner);
    }
}

TEST_F(SwingTest, AStraightMoveTakesFiveSecondsWhateverTheDistance) {
    for (float distance : {20.0f, 100.0f}) {
        const Vector3 start = hero->transform().position();
        // The flag and the target are set before the start call, as the test takes the place of
        // the code that picks an edge.
        swing->IsMovingStraight = true;
        swing->TargetPositionforStraightMove = start + Vector3(0, 0, distance);
        swing->StartStraightMoving();
        // The flight begins 0.25 s after the call and lasts 5 s, ending at 5.25 s. The checks fall
        // at 4.85 s (flying), 5.05 s (flag already off, still moving) and 5.30 s (arrived), for 20
        // units and for 100 alike.
        Seconds(0.25f + 4.6f);
        EXPECT_TRUE(animator->GetBool("IsFlying"));
        Seconds(0.2f);
        EXPECT_FALSE(animator->GetBool("IsFlying")) << "false in the last 0.3 s";
        EXPECT_TRUE(swing->IsMovingStraight);
        Seconds(0.25f);
        EXPECT_FALSE(swing->IsMovingStraight) << distance;
        EXPECT_LT(Vec::Distance(hero->transform().position(), start + Vector3(0, 0, distance)), 0.1f);
        Frames(2);
        EXPECT_TRUE(control->crouch) << "the hero ends crouched";
        // Cleared by hand so that the second distance has to set it again.
        control->crouch = false;
        body->SetIsKinematic(true);  // hold it where it is for the next run
        swing->m_Rigidbody->SetIsKinematic(false);
        hero->transform().SetPosition({0, 0, 0});
        Seconds(0.3f);
    }
}

}  // namespace
}  // namespace skyline::test

namespace skyline::test {
namespace {

using namespace sky;

// The shipped hero, its gun and its swing bumper, from the top of the district's tallest tower.
struct DistrictSwingTest : DistrictFixture {
    void SetUp() override {
        DistrictFixture::SetUp();
        // Above the roof of the tower centred at x = -16, z = 22; the half second after it lets
        // the hero land before the grounded check.
        Place({-16, 18, 22});
        Seconds(0.5f);
        ASSERT_TRUE(character->m_IsGrounded);
    }
    void Hold(KeyCode k) { input().PressKey(k, InputSource::Script); }
    void Release(KeyCode k) { input().ReleaseKey(k, InputSource::Script); }
};

TEST_F(DistrictSwingTest, FiringDuringASwingKeepsItAndReleaseStillFlings) {
    Hold(KeyCode::Space);
    // Waits at most 120 frames, 2 s, for the swing to begin.
    for (int i = 0; i < 120 && !swing->IsSwinging; ++i) Frames(1);
    ASSERT_TRUE(swing->IsSwinging);
    // Fires for ten frames while hanging, so bullets leave the gun right beside the swinging hero.
    Hold(KeyCode::LeftControl);
    Frames(10);
    Release(KeyCode::LeftControl);
    Frames(2);
    EXPECT_TRUE(swing->IsSwinging) << "the hero's own bullets ended the swing";
    Release(KeyCode::Space);
    Frames(1);
    EXPECT_FALSE(swing->IsSwinging);
    EXPECT_GT(body->velocity().y, 5.0f) << "the release flings the hero up";
}

TEST_F(DistrictSwingTest, AChainedSwingHighAboveTheStreetNeverCountsAsGrounded) {
    Hold(KeyCode::Space);
    int swings = 0, groundedHigh = 0;
    bool was = false;
    // Five seconds with Space held. At the timings measured above, half a second to start, two of
    // swinging and one of waiting, a second swing begins at about 3.5 s.
    for (int f = 0; f < 300; ++f) {
        Frames(1);
        // Counts only the change from not swinging to swinging, so a long swing is one and not one
        // per frame.
        if (swing->IsSwinging && !was) ++swings;
        was = swing->IsSwinging;
        // Nothing but the street lies under the swings once they leave the roof.
        Vector3 p = hero->transform().position();
        // A square reaching 4.5 to each side of the tower's centre, x from -20.5 to -11.5 and z
        // from 17.5 to 26.5. Standing there is real ground, as is the street below y = 3, so
        // neither is counted.
        bool overRoof = std::fabs(p.x + 16) < 4.5f && std::fabs(p.z - 22) < 4.5f;
        if (!overRoof && p.y > 3 && character->m_IsGrounded) ++groundedHigh;
    }
    EXPECT_GE(swings, 2);
    EXPECT_EQ(groundedHigh, 0);
}

}  // namespace
}  // namespace skyline::test
