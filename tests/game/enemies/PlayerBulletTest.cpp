/*
 * Bullets are fired as real rigid bodies at tagged targets, and the tests read the result from the
 * target's health, the console log and whether the bullet still exists. Enemy and Fire only place
 * objects; nothing moves or collides until a test advances frames. A target's health starts at
 * 100, and the damage comes from its container's settings or, for an AIController, from the bullet
 * itself.
 */
#include "game/enemies/AIController.h"
#include "game/enemies/AIData.h"
#include "game/enemies/EnemyHealthManager.h"
#include "game/enemies/PlayerBullet.h"

#include "platform/physics/SphereCollider.h"

#include "EnemyFixture.h"

namespace skyline::test {
namespace {

using namespace sky;

struct PlayerBulletTest : EnemyFixture {
    // An enemy tagged "Enemy" at `at`, optionally inside a container with settings.
    EnemyHealthManager* Enemy(Vector3 at, bool withSettings) {
        GameObject& container = world.CreateGameObject("Container");
        // The damage value sits on the parent container, not on the enemy, so a hit that counts
        // takes health from 100 to 70.
        if (withSettings) container.AddComponent<AIData>()->enemyTakeDamageValue = 30;
        GameObject& enemy = world.CreateGameObject("Enemy", &container.transform());
        enemy.SetTag("Enemy");
        enemy.transform().SetPosition(at);
        enemy.AddComponent<BoxCollider>()->SetSize({1, 2, 1});
        return enemy.AddComponent<EnemyHealthManager>();
    }
    Ref<PlayerBullet> Fire(Vector3 from, Vector3 velocity) {
        GameObject& g = world.CreateGameObject("Bullet");
        g.transform().SetPosition(from);
        auto* body = g.AddComponent<Rigidbody>();
        // Without gravity the bullet keeps its height, so aiming is just a matter of matching x
        // and y with the target.
        body->useGravity = false;
        body->mass = 0.05f;
        g.AddComponent<SphereCollider>()->radius = 0.06f;
        auto* bullet = g.AddComponent<PlayerBullet>();
        bullet->enemyTag = "Enemy";
        body->SetVelocity(velocity);
        // A Ref turns false once its bullet is destroyed, where a raw pointer would dangle.
        return Ref<PlayerBullet>(bullet);
    }
    int Logged(const std::string& text) {
        int n = 0;
        // Adds one for each line that equals the text exactly; a line that merely contains it does
        // not count.
        for (const auto& line : world.console().Lines()) n += line.text == text;
        return n;
    }
};

TEST_F(PlayerBulletTest, HitOnAnEnemyCostsItsSettingsDamageOnceAndSpendsTheBullet) {
    EnemyHealthManager* enemy = Enemy({0, 1, 5}, true);
    Ref<PlayerBullet> bullet = Fire({0, 1, 0}, {0, 0, 20});
    // Flies at x 10, well clear of the enemy, to show how long a bullet that hits nothing lasts:
    // still there after 20 frames and 2 s, gone 1.1 s later.
    Ref<PlayerBullet> astray = Fire({10, 1, 0}, {0, 0, 20});
    // The enemy's near face is at z 4.5, so at 20 m/s the hit comes after about 0.22 s.
    Frames(20);
    EXPECT_FLOAT_EQ(enemy->currentEnemyHealth, 70);
    EXPECT_EQ(Logged("Bullet Hit Enemy"), 1);
    EXPECT_FALSE(bullet);
    Seconds(2);
    EXPECT_TRUE(astray);
    Seconds(1.1f);
    EXPECT_FALSE(astray);
}

TEST_F(PlayerBulletTest, FastBulletsCannotTunnelThroughThinEnemiesOrWalls) {
    // 0.2 m thick targets; at 300 m/s a bullet flies 6 m per physics step.
    for (float speed : {100.0f, 300.0f}) {
        EnemyHealthManager* enemy = Enemy({0, 1, 12}, true);
        enemy->GetComponent<BoxCollider>()->SetSize({1, 2, 0.2f});
        GameObject& wall = Box("Wall", {5, 1, 12}, {2, 3, 0.2f});
        // Two metres behind the wall and in line with the second shot, so any loss of health here
        // means the bullet went through.
        EnemyHealthManager* behindWall = Enemy({5, 1, 14}, true);
        Fire({0, 1, 0}, {0, 0, speed});
        Fire({5, 1, 0}, {0, 0, speed});
        Frames(30);
        EXPECT_FLOAT_EQ(enemy->currentEnemyHealth, 70) << speed;
        EXPECT_FLOAT_EQ(behindWall->currentEnemyHealth, 100) << speed;
        // Destroying the container takes the enemy with it; the next speed places new targets at
        // the same spots.
        world.DestroyImmediate(enemy->transform().parent()->gameObject());
        world.DestroyImmediate(behindWall->transform().parent()->gameObject());
        world.DestroyImmediate(wall);
    }
}

TEST_F(PlayerBulletTest, AStateMachineEnemyTakesTheBulletsDamageAsABlow) {
    GameObject& puncher = world.CreateGameObject("Puncher");
    puncher.SetTag("Enemy");
    puncher.transform().SetPosition({0, 1, 6});
    puncher.AddComponent<BoxCollider>()->SetSize({1, 2, 1});
    auto* ai = puncher.AddComponent<AIController>();
    Frames(1);
    Ref<PlayerBullet> bullet = Fire({0, 1, 0}, {0, 0, 100});
    // Set before the next frame, so it is in force at impact. No AIData is present here, and the
    // 20 comes straight off 100.
    bullet->damage = 20;
    Frames(10);
    EXPECT_FLOAT_EQ(ai->health, 80);
}

TEST_F(PlayerBulletTest, EnemyWithoutSettingsOrAnUntaggedObjectTakesNoDamage) {
    EnemyHealthManager* loose = Enemy({0, 1, 5}, false);
    EnemyHealthManager* untagged = Enemy({3, 1, 5}, true);
    // This one has damage settings but loses the tag, while the other keeps the tag and has no
    // settings. The single log line expected below belongs to the tagged one: its hit is noticed
    // yet costs nothing.
    untagged->gameObject().SetTag("Untagged");
    Fire({0, 1, 0}, {0, 0, 20});
    Fire({3, 1, 0}, {0, 0, 20});
    Seconds(1);
    EXPECT_FLOAT_EQ(loose->currentEnemyHealth, 100);
    EXPECT_FLOAT_EQ(untagged->currentEnemyHealth, 100);
    EXPECT_EQ(Logged("Bullet Hit Enemy"), 1);
}

}  // namespace
}  // namespace skyline::test
