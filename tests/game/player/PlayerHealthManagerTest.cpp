/*
 * Checks how the hero's health reacts to hits, dodging, death and a refill, and how many bullets a
 * held trigger fires. The fixture wires the health component to a real slider, a button object and
 * an activity whose failure event is counted. Tests call the health methods directly, then step
 * time where a delay matters: the end of a dodge, or the wait between death and mission failure.
 */
#include "HeroFixture.h"

#include "game/flow/Activity.h"
#include "game/flow/ActivityManager.h"
#include "game/player/PlayerAttack.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Slider.h"

namespace skyline::test {
namespace {

using namespace sky;

// Uses its own builder in place of BuildHero, adding just a body, a capsule and the health
// component. The inherited animator, character, control, combat, swing and capsule pointers
// therefore stay null in these tests.
struct HealthTestBase : HeroFixture {
    Slider* bar = nullptr;
    GameObject* regenerate = nullptr;
    int failures = 0;
    void SetUp() override {
        bar = world.CreateGameObject("HealthBar").AddComponent<Slider>();
        // Set before the hero wakes; the sums in the tests start from 100.
        bar->maxValue = 100;
        regenerate = &world.CreateGameObject("RegenerateButton");
        // The mission the death fails.
        GameObject& missions = world.CreateGameObject("Missions");
        auto* manager = missions.AddComponent<ActivityManager>();
        GameObject& level = world.CreateGameObject("Level0");
        auto* activity = level.AddComponent<Activity>();
        // Counts each time the event fires, so a repeated failure shows up as 2 and not merely as
        // true.
        activity->Level_Failed.AddListener([this] { ++failures; });
        manager->CurrentActivity.Reset(activity);
        BuildHeroWith();
        Seconds(0.3f);
    }
    void BuildHeroWith() {
        // Fields the designer sets must be in place before the health component wakes.
        Box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        hero = &world.CreateGameObject("Hero");
        hero->SetActive(false);
        body = hero->AddComponent<Rigidbody>();
        hero->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
        health = hero->AddComponent<PlayerHealthManager>();
        health->healthSlider.Reset(bar);
        health->RegenereateHealthBtn.Reset(regenerate);
        // The death test steps to 1.9 s and then 2.1 s, on either side of this value.
        health->deadTime = 2;
        hero->SetActive(true);
    }
};

// Health is not clamped: 100 goes to 70, 40, 10 and then -20, while the slider stops at 0. The
// refill depends on the health a hit finds, not on what it leaves: the third hit brings 40 down to
// 10 and reveals nothing, and the fourth, arriving at 10, does.
TEST_F(HealthTestBase, HitsOf30FromAHundredKillOnTheFourthAndRevealTheRefill) {
    std::vector<float> after;
    std::vector<bool> offered;
    for (int i = 0; i < 4; ++i) {
        health->PlayerTakeDamage(30, nullptr);
        after.push_back(health->currentPlayerHealth);
        offered.push_back(regenerate->activeSelf());
    }
    EXPECT_EQ(after, (std::vector<float>{70, 40, 10, -20}));
    EXPECT_EQ(offered, (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(health->isDead);
    EXPECT_FLOAT_EQ(bar->value(), 0) << "the bar clamps at its minimum";
}

// The first hit leaves 100 - 85 = 15. The dodged hit of 30 takes nothing, yet the button is on
// afterwards, so the offer is decided even when the damage is ignored. After 1.05 s the dodge is
// over and a hit of 5 counts again, leaving 10.
TEST_F(HealthTestBase, DodgingIgnoresHitsButMayStillOfferTheRefill) {
    health->PlayerTakeDamage(85, nullptr);
    health->Dodge();
    health->PlayerTakeDamage(30, nullptr);
    EXPECT_FLOAT_EQ(health->currentPlayerHealth, 15);
    EXPECT_TRUE(regenerate->activeSelf());
    Seconds(1.05f);
    EXPECT_FALSE(health->m_IsDodging);
    health->PlayerTakeDamage(5, nullptr);
    EXPECT_FLOAT_EQ(health->currentPlayerHealth, 10);
}

TEST_F(HealthTestBase, DeathFailsTheMissionOnceAfterDeadTime) {
    health->PlayerTakeDamage(150, nullptr);
    ASSERT_TRUE(health->isDead);
    health->PlayerTakeDamage(10, nullptr);
    EXPECT_FLOAT_EQ(health->currentPlayerHealth, -50) << "hits after death change nothing";
    Seconds(1.9f);
    EXPECT_EQ(failures, 0);
    Seconds(0.2f);
    EXPECT_EQ(failures, 1);
    // Three more seconds would expose a second failure, from a repeating timer or from the extra
    // hit on the dead hero.
    Seconds(3);
    EXPECT_EQ(failures, 1);
}

TEST_F(HealthTestBase, RefillUsesTheBarsMaximum) {
    // Raised after the health component woke, so a refill to 150 shows that the maximum is read
    // from the bar at that moment and not remembered from the start.
    bar->maxValue = 150;
    health->PlayerTakeDamage(90, nullptr);
    // A small second hit, arriving at health 10, makes sure the refill is on offer.
    health->PlayerTakeDamage(1, nullptr);
    ASSERT_TRUE(regenerate->activeSelf());
    health->IncreaseHealth();
    EXPECT_FLOAT_EQ(health->currentPlayerHealth, 150);
    EXPECT_FLOAT_EQ(bar->value(), 150);
    EXPECT_FALSE(regenerate->activeSelf());
}

TEST_F(HealthTestBase, HoldingTheTriggerFiresABulletEveryFrame) {
    GameObject& gun = world.CreateGameObject("Gun", &hero->transform());
    gun.transform().SetLocalPosition({0, 1.4f, 0.3f});
    GameObject& muzzle = world.CreateGameObject("BulletSpawnPos", &gun.transform());
    muzzle.transform().SetLocalPosition({0, 0, 0.5f});
    // Nothing here assigns spawnPoint: the component finds the muzzle itself while being added, so
    // the muzzle must already exist under the gun.
    auto* attack = gun.AddComponent<PlayerAttack>();
    attack->bulletTemplate.path = "templates/player/Bullet.json";
    ASSERT_EQ(attack->spawnPoint.Get(), &muzzle);
    // A trigger: the diagnostic ray reports it, the bullets fly through it and can be counted.
    Box("Wall", {0, 1.4f, 6}, {4, 4, 0.5f}).SetTag("Finish");
    world.Find("Wall")->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // Passes the wall's new position to physics before the first shot casts its ray.
    physics().SyncTransforms();
    input().PressKey(KeyCode::LeftControl, InputSource::Script);
    world.Step(60);
    input().ReleaseKey(KeyCode::LeftControl, InputSource::Script);
    // Two frames with the key up: the count must stay at 60, one for each of the 60 frames held.
    world.Step(2);
    int bullets = 0;
    for (SphereCollider* s : world.FindObjectsOfType<SphereCollider>()) bullets += s->name() == "PlayerBullet";
    EXPECT_EQ(bullets, 60);
    bool logged = false;
    for (const auto& line : world.console().Lines()) logged |= line.text == "Has hit of tag: Finish";
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace skyline::test
