/*
 * Drives the hero's fighting from press to hit. Attack takes a list index, passes the press
 * through the time checks, puts the next blow's damage on the fist's HitCollider and starts the
 * animation, whose impact event arms the fist. An armed fist delivers a single blow to a tagged
 * enemy and is switched off by that blow or by its time limit. Facing, the enemy's fist and Health
 * are tested apart from this chain, and Health in a world of its own.
 */
#include "HeroFixture.h"
#include "StandIns.h"

#include "game/player/Attack.h"
#include "game/player/Health.h"
#include "platform/audio/AudioSource.h"

namespace skyline::test {
namespace {

using namespace sky;

// Both lists hold the same three blows, with damage 10, 14 and 18, so damage tells the position
// within a list but not which list is playing. CurrentCombo tells that.
struct CombatTest : HeroFixture {
    HitCollider* fist = nullptr;
    void SetUp() override {
        StandInEnemy::Register();
        BuildHero();
        EnsureAttackAssets(world);
        Combos list;
        for (const char* blow : {"Jab", "Cross", "Hook"}) {
            AssetRef<Attack> a;
            a.path = std::string("animation/hero/attacks/") + blow + ".json";
            a.asset = world.assets().Load<Attack>(a.path);
            // A failed ASSERT in SetUp also keeps the test body from running, so no test plays a
            // list with a blow missing.
            ASSERT_TRUE(a.asset) << blow;
            list.Combo.push_back(a);
        }
        combat->Combo = {list, list};
        fist = combat->m_HitCollider.Get();
        Seconds(1.0f);  // past the start-up lock-out of the press and reset clocks
    }
    // The box is 1.8 high, so a centre at y = 0.9 stands it on the ground. The component is added
    // whatever the tag, which lets a test show that the tag decides who is hit.
    StandInEnemy& Enemy(const char* name, Vector3 at, const char* tag = "Enemy") {
        GameObject& g = Box(name, at, {0.6f, 1.8f, 0.6f});
        g.SetTag(tag);
        return *g.AddComponent<StandInEnemy>();
    }
};

// The gap is longer than the half second that swallows a press and shorter than the pause that
// resets the combo. The damage is read before a frame runs, so it is the press that sets it, and
// the fourth press is back at 10.
TEST_F(CombatTest, PressesEvery07SecondsWalkTheComboAndWrap) {
    std::vector<float> damage;
    for (int i = 0; i < 5; ++i) {
        combat->Attack(0);
        damage.push_back(fist->m_Damage);
        Frames(1);
        EXPECT_EQ(State(), "Attack") << i;
        Seconds(0.7f);
    }
    EXPECT_EQ(damage, (std::vector<float>{10, 14, 18, 10, 14}));
}

TEST_F(CombatTest, PressesWithinHalfASecondPlayOneBlow) {
    combat->Attack(0);
    Seconds(0.3f);  // past the Jab's impact
    combat->Attack(0);
    // The second press is dropped: the counter stays at 1 and the damage at 10, where an accepted
    // press would have set 14.
    EXPECT_EQ(combat->m_ComboCounter, 1);
    EXPECT_FLOAT_EQ(fist->m_Damage, 10);
}

TEST_F(CombatTest, APausedComboResetsThenLocksOutForHalfASecond) {
    combat->Attack(0);
    Seconds(0.7f);
    combat->Attack(0);  // blow 1
    Seconds(2.5f);      // played out, then 1 s without a press
    EXPECT_EQ(combat->m_ComboCounter, 0);
    const float resetAt = combat->m_LastComboEnd;
    EXPECT_GT(resetAt, 0);
    // The clock is set by hand and no frame runs, so the press falls exactly 0.3 s after the
    // reset, inside the half second. The later 0.6 falls outside it.
    world.time.time = resetAt + 0.3;  // inside the lock-out
    // An accepted press stamps this time, so an unchanged value shows that the press was refused.
    const float clicked = combat->m_LastClickedTime;
    combat->Attack(1);
    EXPECT_EQ(combat->m_LastClickedTime, clicked) << "refused";
    world.time.time = resetAt + 0.6;
    combat->Attack(1);
    EXPECT_FLOAT_EQ(fist->m_Damage, 10) << "blow 0 of the second list";
    EXPECT_EQ(combat->CurrentCombo, 1);
}

TEST_F(CombatTest, FacesTheNearestLivingEnemyOnTheMask) {
    combat->m_EnemyMask = LayerMask::Everything();
    // The ground is the first collider the overlap finds; it is no enemy and is passed over.
    Enemy("Right", {4, 0.9f, 0});
    combat->SetLookAt();
    EXPECT_NEAR(hero->transform().eulerAngles().y, 90, 0.5f);
    // The enemy's centre is 0.9 up, yet the hero must turn about the vertical axis only and not
    // tilt towards it.
    EXPECT_NEAR(hero->transform().eulerAngles().x, 0, 1e-3f);

    const int enemyLayer = 8;
    combat->m_EnemyMask = LayerMask::Layer(enemyLayer);
    // At 1 m the crate is the nearest collider on the enemy layer, so choosing by layer and
    // distance alone would turn the hero to the left.
    GameObject& crate = Box("Crate", {-1, 0.9f, 0}, {1, 1, 1});
    crate.SetLayer(enemyLayer);
    StandInEnemy& right = *world.Find("Right")->GetComponent<StandInEnemy>();
    right.gameObject().SetLayer(enemyLayer);
    StandInEnemy& behind = Enemy("Behind", {0, 0.9f, -6});
    behind.gameObject().SetLayer(enemyLayer);
    // The new boxes reach the physics queries only after a sync, and no frame runs before the next
    // look.
    physics().SyncTransforms();
    // Turned back first, so that a heading of 90 degrees comes from the next call and is not left
    // over from the one before.
    hero->transform().SetRotation(Quat::Identity());
    combat->SetLookAt();  // "Right" is nearer than "Behind", which was created later; the crate is no enemy
    EXPECT_NEAR(hero->transform().eulerAngles().y, 90, 0.5f);

    right.isDead = true;
    combat->SetLookAt();
    EXPECT_NEAR(hero->transform().eulerAngles().y, 180, 0.5f) << "a dead enemy is not faced";
    behind.isDead = true;
    hero->transform().SetRotation(Quat::Identity());
    combat->SetLookAt();
    EXPECT_NEAR(hero->transform().eulerAngles().y, 0, 1e-3f) << "no living enemy: the heading stays";
}

TEST_F(CombatTest, OneArmingDeliversOneBlowToAnEnemyOnly) {
    StandInEnemy& target = Enemy("Target", hero->transform().TransformPoint({0, 1.3f, 0.9f}));
    // Placed in the same spot as the target, so the fist touches both and only the tag can explain
    // why this one takes no blow.
    StandInEnemy& untagged = Enemy("Untagged", hero->transform().TransformPoint({0, 1.3f, 0.9f}), "Untagged");
    fist->m_Damage = 12;
    fist->EnableTrigger();
    Frames(3);
    EXPECT_EQ(target.blows, 1);
    EXPECT_FLOAT_EQ(target.lastDamage, 12);
    EXPECT_EQ(untagged.blows, 0);
    EXPECT_FALSE(fist->m_SphereCollider->enabled()) << "disarmed after the blow";
    // The fist still overlaps the target for this half second, so a count of 1 shows that contact
    // alone does not strike again without a new arming.
    Seconds(0.5f);
    EXPECT_EQ(target.blows, 1);
    // The impact event arms with the blow's hit reaction.
    combat->Attack(0);
    Seconds(0.4f);
    EXPECT_EQ(target.blows, 2);
    EXPECT_EQ(combat->m_ComboCounter, 1);
}

// A touch that is no enemy does not use up the arming. The limit of 0.25 s lies between the two
// checks, at 0.15 and 0.30 s.
TEST_F(CombatTest, AnUnsuitableTouchKeepsTheVolumeArmedFor025Seconds) {
    Enemy("Untagged", hero->transform().TransformPoint({0.3f, 1.3f, 0.9f}), "Untagged");
    fist->EnableTrigger();
    Seconds(0.15f);
    EXPECT_TRUE(fist->m_SphereCollider->enabled());
    Seconds(0.15f);
    EXPECT_FALSE(fist->m_SphereCollider->enabled());
}

TEST_F(CombatTest, AnEnemyFistHurtsThePlayer) {
    GameObject& enemyFist = world.CreateGameObject("EnemyFist");
    enemyFist.transform().SetPosition({0, 1.0f, 0.2f});
    enemyFist.AddComponent<CapsuleCollider>()->radius = 0.3f;
    auto* volume = enemyFist.AddComponent<HitCollider>();
    // Turns the volume against the player. One touch with 30 damage takes the hero from 100 to 70.
    volume->IsPlayer = false;
    volume->m_Damage = 30;
    Frames(1);
    volume->EnableTrigger();
    Frames(3);
    EXPECT_FLOAT_EQ(health->currentPlayerHealth, 70);
}

TEST(HealthTest, KeepsCountingBelowZeroAndDiesAgainOnEveryHit) {
    World world{HeroWorldOptions()};
    GameObject& box = world.CreateGameObject("Barrel");
    // Inactive until the controller, MaxHealth and the listener are in place, so the components
    // first wake with their setup complete.
    box.SetActive(false);
    auto* animator = box.AddComponent<Animator>();
    EnsureAnimationAssets(world);
    animator->controllerAsset.asset = world.assets().Load<RuntimeAnimatorController>("animation/hero/Hero.json");
    auto* health = box.AddComponent<Health>();
    health->MaxHealth = 20;
    int deaths = 0;
    health->OnDead.AddListener([&] { ++deaths; });
    box.SetActive(true);
    world.Step(2);
    health->GetHit(15);
    world.Step(2);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Damage");
    EXPECT_EQ(deaths, 0);
    health->GetHit(15);
    world.Step(2);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Dead");
    health->GetHit(15);
    // MaxHealth is itself the running count: 20 - 15 = 5, then -10, then -25. The second and third
    // hits each raise OnDead, and the third is counted without a step, so the event fires inside
    // GetHit.
    EXPECT_FLOAT_EQ(health->MaxHealth, -25);
    EXPECT_EQ(deaths, 2);
}

}  // namespace
}  // namespace skyline::test
