/*
 * Checks the gunman's gun: its firing gate, where its bullets start and point, and the delayed
 * call it offers. SetUp gives the weapon a bullet template and a muzzle 1.5 metres up, the two
 * things the tests need for a shot. A successful Fire closes the gate, and later frames open it
 * again, so the tests count frames to see when that happens.
 */
#include "game/enemies/EnemyBullet.h"
#include "game/enemies/EnemyWeapon.h"

#include "EnemyFixture.h"

namespace skyline::test {
namespace {

using namespace sky;

struct EnemyWeaponTest : EnemyFixture {
    EnemyWeapon* weapon = nullptr;
    Transform* muzzle = nullptr;

    void SetUp() override {
        GameObject& gunman = world.CreateGameObject("Gunman");
        muzzle = &world.CreateGameObject("Muzzle", &gunman.transform()).transform();
        muzzle->SetLocalPosition({0, 1.5f, 0});
        weapon = gunman.AddComponent<EnemyWeapon>();
        weapon->BulletTemplate.path = "templates/enemies/EnemyBullet.json";
        weapon->BulletPosition.Reset(muzzle);
    }
    size_t Bullets() { return world.FindObjectsOfType<EnemyBullet>().size(); }
};

TEST_F(EnemyWeaponTest, GateAllowsOneShotPerFrameAndReopensInTheNinthFrameAt60Hz) {
    Frames(1);
    EXPECT_TRUE(weapon->Fire({0, 1.5f, 20}));
    EXPECT_FALSE(weapon->Fire({0, 1.5f, 20}));
    EXPECT_EQ(Bullets(), 1u);
    // The gate is still closed after eight frames and open after the ninth, so a change of step
    // rate would shift these counts.
    Frames(8);
    EXPECT_FALSE(weapon->CanShoot);
    Frames(1);
    EXPECT_TRUE(weapon->CanShoot);
    EXPECT_TRUE(weapon->Fire({0, 1.5f, 20}));
}

TEST_F(EnemyWeaponTest, BulletStartsAtTheMuzzleFacingTheAimPoint) {
    ASSERT_TRUE(weapon->Fire({10, 1.5f, 0}));
    auto bullets = world.FindObjectsOfType<EnemyBullet>();
    ASSERT_EQ(bullets.size(), 1u);
    const Transform& b = bullets[0]->transform();
    EXPECT_NEAR(Vec::Distance(b.position(), {0, 1.5f, 0}), 0, 1e-4f);
    EXPECT_NEAR(b.forward().x, 1, 1e-4f);
    EXPECT_NEAR(muzzle->forward().x, 1, 1e-4f);
}

TEST_F(EnemyWeaponTest, DelayActionNeverRunsInTheCallingFrame) {
    // framesBefore is the number of frames that pass without a run; the action runs in the next
    // one. At 60 Hz a frame lasts about 0.0167 s, so 0.04 s needs three frames. At half time scale
    // each counts 0.0083 s and five are needed, but with real time it is three again.
    struct Case { float delay; bool realTime; float timeScale; int framesBefore; };
    // At 60 Hz; a zero delay still waits one frame, real time ignores the time scale.
    for (Case c : {Case{0, false, 1, 0}, Case{0.04f, false, 1, 2}, Case{0.04f, true, 0.5f, 2},
                   Case{0.04f, false, 0.5f, 4}}) {
        world.time.timeScale = c.timeScale;
        Frames(1);  // the call counts the duration of the frame it is made in
        int runs = 0;
        weapon->DelayAction(c.delay, [&runs] { ++runs; }, c.realTime);
        EXPECT_EQ(runs, 0);
        Frames(c.framesBefore);
        EXPECT_EQ(runs, 0) << c.delay << " " << c.realTime;
        Frames(1);
        EXPECT_EQ(runs, 1) << c.delay << " " << c.realTime;
        Frames(3);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(EnemyWeaponTest, SwitchedOffMidCooldownStaysNotReady) {
    ASSERT_TRUE(weapon->Fire({0, 0, 10}));
    // The cooldown is not resumed when the object comes back on, so 30 more frames leave the gate
    // closed until CanShoot is set by hand.
    weapon->gameObject().SetActive(false);
    Frames(30);
    weapon->gameObject().SetActive(true);
    Frames(30);
    EXPECT_FALSE(weapon->CanShoot);
    weapon->CanShoot = true;
    EXPECT_TRUE(weapon->Fire({0, 0, 10}));
}

TEST_F(EnemyWeaponTest, AGunWithoutAMuzzleStaysSilentWithOneWarning) {
    weapon->BulletPosition.Reset();
    world.console().Clear();
    int fired = 0;
    for (int frame = 0; frame < 30; ++frame) {
        // Fire returns false each time and adds nothing; 30 refused shots must still leave a
        // single line in the console.
        fired += weapon->Fire({0, 1.5f, 20});
        Frames(1);
    }
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(Bullets(), 0u);
    int lines = 0;
    for (const auto& line : world.console().Lines()) lines += line.level != LogLevel::Log;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace skyline::test
