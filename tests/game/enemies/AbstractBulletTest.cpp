/*
 * Fires bullets through the world and checks their flight, their hits and their removal. Position
 * is worked out from the start point and elapsed time, so long and short frames must agree, and
 * hits must not be missed between two frames.
 */
#include "game/enemies/EnemyBullet.h"

#include "EnemyFixture.h"

namespace skyline::test {
namespace {

using namespace sky;

struct BulletTest : EnemyFixture {
    // The bullet flies along its own forward axis, so turning the object is all it takes to aim
    // it.
    EnemyBullet* Shoot(Vector3 from, Vector3 direction) {
        GameObject& g = world.CreateGameObject("Bullet");
        g.transform().SetPosition(from);
        g.transform().SetRotation(Quat::LookRotation(direction));
        return g.AddComponent<EnemyBullet>();
    }
};

TEST_F(BulletTest, PositionFollowsTheStartWhateverTheFrameRate) {
    for (float dt : {1.0f / 60, 1.0f / 20, 0.1f}) {
        EnemyBullet* b = Shoot({0, 0, 0}, {0, 0, 1});
        const double start = world.time.time;
        while (world.time.time - start < 0.5 - 1e-6) world.Frame(dt);
        const float flown = 100.0f * static_cast<float>(world.time.time - start);
        EXPECT_NEAR(b->transform().position().z, flown, 1e-3f) << dt;
        // Asks for a point in time directly: 0.5 s at 100 m/s is 50 m, whatever the last frame's
        // overshoot.
        EXPECT_NEAR(b->GetNextPosition(start + 0.5).z, 50.0f, 1e-4f);
        world.DestroyImmediate(b->gameObject());
    }
}

TEST_F(BulletTest, ThinWallStopsAFastBulletAndOnlyTheHeroIsHurt) {
    // At 100 m/s even a 1/60 s frame covers about 1.67 m, over thirty times this wall's 0.05 m, so
    // testing only end positions would jump across it.
    Box("Wall", {0, 1, 30}, {4, 4, 0.05f});
    GameObject& hero = Hero({5, 0, 30});
    auto* health = hero.GetComponent<PlayerHealthManager>();
    Frames(1);
    const float before = health->currentPlayerHealth;
    Ref<EnemyBullet> atWall = Shoot({0, 1, 0}, {0, 0, 1});
    Ref<EnemyBullet> atHero = Shoot({5, 1, 0}, {0, 0, 1});
    Frames(20);
    EXPECT_FALSE(atWall);
    EXPECT_FALSE(atHero);
    EXPECT_FLOAT_EQ(health->currentPlayerHealth, before - 0.5f);
}

TEST_F(BulletTest, RemovesItselfAfterItsLifeTime) {
    // Inactive while set up: the removal is scheduled when the bullet wakes.
    GameObject& g = world.CreateGameObject("Slow");
    g.SetActive(false);
    auto* slow = g.AddComponent<EnemyBullet>();
    slow->lifeTime = 0.5f;
    slow->speed = 1;
    g.SetActive(true);
    Ref<EnemyBullet> ref(slow);
    // The two waits stop at 0.45 s and 0.55 s, either side of the 0.5 s life.
    Seconds(0.45f);
    EXPECT_TRUE(ref);
    Seconds(0.1f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace skyline::test
