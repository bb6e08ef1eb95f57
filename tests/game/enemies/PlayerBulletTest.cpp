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
        body->useGravity = false;
        body->mass = 0.05f;
        g.AddComponent<SphereCollider>()->radius = 0.06f;
        auto* bullet = g.AddComponent<PlayerBullet>();
        bullet->enemyTag = "Enemy";
        body->SetVelocity(velocity);
        return Ref<PlayerBullet>(bullet);
    }
    int Logged(const std::string& text) {
        int n = 0;
        for (const auto& line : world.console().Lines()) n += line.text == text;
        return n;
    }
};

TEST_F(PlayerBulletTest, HitOnAnEnemyCostsItsSettingsDamageAndTheBulletLivesOn) {
    EnemyHealthManager* enemy = Enemy({0, 1, 5}, true);
    Ref<PlayerBullet> bullet = Fire({0, 1, 0}, {0, 0, 20});
    Seconds(1);
    EXPECT_FLOAT_EQ(enemy->currentEnemyHealth, 70);
    EXPECT_EQ(Logged("Bullet Hit Enemy"), 1);
    ASSERT_TRUE(bullet);
    EXPECT_EQ(bullet->info.Get(), enemy->transform().parent()->gameObject().GetComponent<AIData>());
    Seconds(2.1f);
    EXPECT_FALSE(bullet);
}

TEST_F(PlayerBulletTest, EnemyWithoutSettingsOrAnUntaggedObjectTakesNoDamage) {
    EnemyHealthManager* loose = Enemy({0, 1, 5}, false);
    EnemyHealthManager* untagged = Enemy({3, 1, 5}, true);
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
