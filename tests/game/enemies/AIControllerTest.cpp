/*
 * Drives enemy AI through a small simulated world and checks what it sees, how it patrols, chases,
 * attacks, takes damage and dies. The fixture bakes a flat navigation floor, places a hero far off
 * and builds enemies by hand. Each test then moves the hero or deals damage, lets frames or
 * seconds pass, and reads the state, events and health that result. Elapsed time matters
 * throughout, since rests, cool-downs and death delays are pinned by stopping just before and just
 * after them. The last test loads the enemy templates instead and checks their wiring.
 */
#include "game/enemies/AIController.h"
#include "game/enemies/EnemyBullet.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/player/HitCollider.h"
#include "game/player/PlayerManager.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Slider.h"

#include "EnemyFixture.h"

namespace skyline::test {
namespace {

using namespace sky;

// Feeds the navigation bake one box instead of scene geometry. Its second vector is half the size
// SetUp gives the Ground box at the same centre, so change the two together or agents and physics
// will disagree about the floor.
class FloorGeometry final : public NavMeshGeometrySource {
public:
    void Collect(World&, const NavMeshBuildSettings&, NavMeshGeometry& out) override {
        out.AddBox({0, -0.5f, 0}, {40, 0.5f, 40});
    }
};

// The hero is put on this layer and each enemy built by Enemy() has a detection mask of this layer
// alone, so walls and ground are not candidates for its sight.
constexpr int kHeroLayer = 8;

struct AIControllerTest : EnemyFixture {
    GameObject* hero = nullptr;
    PlayerHealthManager* heroHealth = nullptr;

    void SetUp() override {
        auto& nav = world.System<NavigationSystem>();
        // The source has to be in place before Bake, which takes its floor from it, and the bake
        // comes before any test creates an agent.
        nav.SetGeometrySource(std::make_shared<FloorGeometry>());
        nav.SetCacheDirectory({});
        nav.Bake({});
        Box("Ground", {0, -0.5f, 0}, {80, 1, 80});
        // 30 m lies beyond both the sight range and the 20 m chase radius of an enemy at the
        // origin, so enemies start unaware until a test calls PutHero.
        hero = &Hero({0, 0, 30});
        hero->SetLayer(kHeroLayer);
        heroHealth = hero->GetComponent<PlayerHealthManager>();
        // The manager of the real rigs would switch them; here it only names the hero.
        auto* manager = world.CreateGameObject("PlayerManager").AddComponent<PlayerManager>();
        manager->CurrentPlayer.Reset(&hero->transform());
    }

    // An enemy at `at` facing +z, built as the enemy templates build it. `configure` runs while
    // the object is still inactive.
    template <class F = void (*)(AIController&)>
    AIController& Enemy(Vector3 at, PlayerType type, F configure = [](AIController&) {}) {
        GameObject& g = world.CreateGameObject("Enemy");
        g.SetActive(false);
        g.SetTag("Enemy");
        g.transform().SetPosition(at);
        g.AddComponent<NavMeshAgent>()->radius = 0.4f;
        auto* capsule = g.AddComponent<CapsuleCollider>();
        capsule->center = {0, 0.9f, 0};
        capsule->height = 1.8f;
        capsule->radius = 0.35f;
        auto* animator = g.AddComponent<Animator>();
        animator->controllerAsset.path = "animation/enemies/Enemy.json";
        animator->controllerAsset.asset = world.assets().Load<RuntimeAnimatorController>("animation/enemies/Enemy.json");
        EXPECT_TRUE(animator->controllerAsset.asset);
        g.AddComponent<AudioSource>();
        GameObject& fist = world.CreateGameObject("Fist", &g.transform());
        fist.transform().SetLocalPosition({0.25f, 1.3f, 0.55f});
        fist.AddComponent<CapsuleCollider>()->radius = 0.25f;
        auto* hit = fist.AddComponent<HitCollider>();
        hit->IsPlayer = false;
        auto* ai = g.AddComponent<AIController>();
        ai->playerType = type;
        ai->detectionLayer = LayerMask::Layer(kHeroLayer);
        ai->HitCollider.Reset(hit);
        configure(*ai);
        // Activation comes last, so the controller wakes with its type, mask, fist and whatever
        // configure changed. Values that are read on waking, such as maxHealth, have to be set in
        // configure and not on the returned reference.
        g.SetActive(true);
        return *ai;
    }
    void PutHero(Vector3 at) { hero->transform().SetPosition(at); }
    std::string AnimatorState(AIController& ai) { return ai.m_Animator->GetCurrentAnimatorStateInfo(0).name; }
};

TEST_F(AIControllerTest, SightTakesTheFirstColliderInsideSphereAndConeWallsOrNot) {
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching);
    Frames(1);
    struct Case { Vector3 hero; float fov; bool wall; bool seen; };
    for (Case c : {Case{{0, 0, 5}, 0, false, true},       // dead ahead is on the edge of a zero-width cone
                   Case{{0, 0, 5}, 45, true, true},       // no line of sight: a wall does not hide
                   Case{{5, 0, 5}, 45, false, false},     // 45 degrees off a 45-degree cone
                   Case{{0, 0, 9.9f}, 45, false, true},
                   Case{{0, 0, 10.5f}, 45, false, false},  // outside detectionRange
                   Case{{0, 0, -5}, 45, false, false}}) {
        PutHero(c.hero);
        ai.fieldOfViewAngle = c.fov;
        GameObject* wall = c.wall ? &Box("Wall", {0, 1, 2.5f}, {4, 3, 0.3f}) : nullptr;
        Frames(1);
        // The frame before this lets the enemy act on what it sees, which may move or turn it.
        // Putting it back at the origin facing +z keeps the distances and angles of the table true
        // when CanSeeTarget is called directly.
        ai.transform().SetPositionAndRotation({0, 0, 0}, Quat::Identity());
        EXPECT_EQ(ai.CanSeeTarget() == hero, c.seen) << c.hero.x << "," << c.hero.z << " fov " << c.fov;
        // A wall left standing would still be there for the rows that follow.
        if (wall) world.DestroyImmediate(*wall);
    }
    PutHero({0, 0, 5});
    Frames(1);
    ai.transform().SetPositionAndRotation({0, 0, 0}, Quat::Identity());
    // The hero stands 5 m dead ahead, where he was seen before, so only the flag can make the
    // result null.
    heroHealth->isDead = true;
    EXPECT_EQ(ai.CanSeeTarget(), nullptr);
}

TEST_F(AIControllerTest, RangeLimitsAreInclusive) {
    AIController& puncher = Enemy({-10, 0, 0}, PlayerType::Punching);
    AIController& shooter = Enemy({10, 0, 0}, PlayerType::Shooting);
    AIController& other = Enemy({0, 0, -10}, PlayerType::Other);
    Frames(1);
    for (AIController* ai : {&puncher, &shooter, &other}) ai->navMeshAgent->SetEnabled(false);  // hold them still
    // Measures from where the enemy is now and not from where it was created, because the frame
    // above may have shifted it by more than the 0.01 m that separates the paired cases.
    auto at = [](AIController& ai, float dz) { return ai.transform().position() + Vector3(0, 0, dz); };
    PutHero(at(puncher, 2));
    EXPECT_TRUE(puncher.CanAttackPlayer());
    PutHero(at(puncher, 2.01f));
    EXPECT_FALSE(puncher.CanAttackPlayer());
    PutHero(at(shooter, 10));
    EXPECT_TRUE(shooter.CanAttackPlayer());
    PutHero(at(shooter, 10.01f));
    EXPECT_FALSE(shooter.CanAttackPlayer());
    // This type has no attack even at 1 m, yet it still answers to the chase radius, tested here
    // at 20 m and just past it.
    PutHero(at(other, 1));
    EXPECT_FALSE(other.CanAttackPlayer());
    PutHero(at(other, 20));
    EXPECT_TRUE(other.IsWithinChaseRadius());
    PutHero(at(other, 20.01f));
    EXPECT_FALSE(other.IsWithinChaseRadius());
}

// Follows one timeline: a 3 s rest at the start, a 6 m walk to A, another rest, then 6 m to B. The
// checks at 2.9 s and 0.2 s later bracket the end of the first rest.
TEST_F(AIControllerTest, NewEnemyRestsFirstThenWalksTheWaypointsInOrder) {
    GameObject& a = world.CreateGameObject("A");
    a.transform().SetPosition({6, 0, 0});
    GameObject& b = world.CreateGameObject("B");
    b.transform().SetPosition({6, 0, 6});
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching, [&](AIController& e) {
        e.usingWaypoints = true;
        e.patrolWaypoints = {Ref<Transform>(&a.transform()), Ref<Transform>(&b.transform())};
        e.patrolWaitTime = 3;
    });
    // Leaves out height, so any vertical offset of the agent from the floor does not count against
    // the tolerances.
    auto flatDistance = [&ai](Vector3 p) {
        const Vector3 d = ai.transform().position() - p;
        return Vec::Magnitude(Vector3(d.x, 0, d.z));
    };
    Frames(2);
    EXPECT_TRUE(ai.isWaiting);
    Seconds(2.9f);
    EXPECT_LT(flatDistance({0, 0, 0}), 0.05f);
    Seconds(0.2f);
    EXPECT_FALSE(ai.isWaiting);
    // The enemy is only now setting out for A, which is entry 0, so the index already names the
    // waypoint after the current goal.
    EXPECT_EQ(ai.currentWaypointIndex, 1);
    EXPECT_FLOAT_EQ(ai.navMeshAgent->speed, ai.WalkSpeed);
    Seconds(3.5f);  // 6 m at walking speed, then resting at A
    EXPECT_LT(flatDistance({6, 0, 0}), 0.6f);
    EXPECT_TRUE(ai.isWaiting);
    // Covers what is left of the rest at A and the walk to B. Having set out for B, the index has
    // wrapped from 1 to 0.
    Seconds(6);
    EXPECT_LT(flatDistance({6, 0, 6}), 0.6f);
    EXPECT_EQ(ai.currentWaypointIndex, 0);
}

// The controller clears usingWaypoints itself when the list is empty. The 0.2 s rest ends within
// the first half second, which leaves three seconds for a random walk to show as movement.
TEST_F(AIControllerTest, WaypointPatrolWithoutWaypointsFallsBackToRandomPointsForGood) {
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching, [](AIController& e) {
        e.usingWaypoints = true;
        e.patrolWaitTime = 0.2f;
    });
    Seconds(0.5f);
    EXPECT_FALSE(ai.usingWaypoints);
    Seconds(3);
    EXPECT_GT(Vec::Distance(ai.transform().position(), {0, 0, 0}), 0.5f);
}

TEST_F(AIControllerTest, ChasesWhatItSeesAndGivesUpBeyondTheChaseRadius) {
    // A rest of 100 s keeps patrolling from moving the enemy, so the distance covered below can
    // only come from the chase.
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Other, [](AIController& e) { e.patrolWaitTime = 100; });
    PutHero({0, 0, 8});
    Frames(2);
    EXPECT_EQ(ai.currentState, AIState::Chase);
    // The state changes first and the running speed is read a frame later, once the chase has had
    // a frame to apply it.
    Frames(1);
    EXPECT_FLOAT_EQ(ai.navMeshAgent->speed, ai.RunSpeed);
    Seconds(1);
    EXPECT_GT(ai.transform().position().z, 1.0f);
    PutHero({0, 0, 35});
    Frames(2);
    EXPECT_EQ(ai.currentState, AIState::Patrol);
    // Losing the hero does not resume the long rest the enemy began with; it goes back to patrol
    // ready to walk.
    EXPECT_FALSE(ai.isWaiting);
}

TEST_F(AIControllerTest, PunchesOncePerCooldownAndArmsTheFistThatHurtsTheHero) {
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching, [](AIController& e) { e.AttackDamage = 7; });
    int punches = 0;
    ai.OnAttack.AddListener([&punches] { ++punches; });
    PutHero({0, 0, 1.0f});
    Frames(1);
    // Puts the last attack far in the past, so the first punch need not wait for the cool-down and
    // the timings below count from it.
    ai.lastAttackTime = -10;
    const float before = heroHealth->currentPlayerHealth;
    Frames(3);
    EXPECT_EQ(ai.currentState, AIState::Attack);
    EXPECT_EQ(punches, 1);
    Seconds(0.15f);
    EXPECT_EQ(AnimatorState(ai), "Punch");
    Seconds(0.45f);  // the punch clip's impact event arms the fist
    EXPECT_FLOAT_EQ(heroHealth->currentPlayerHealth, before - 7);
    // 1.75 s have now passed since the first punch was counted and there is still only one.
    // Another 0.3 s brings the second, which places the cool-down at about 2 s.
    Seconds(1.15f);
    EXPECT_EQ(punches, 1);
    Seconds(0.3f);
    EXPECT_EQ(punches, 2);
}

// Blows arrive 1 s apart, closer together than the roughly 2 s between punches, and hold the
// attack off although the hero stands in reach at 1.2 m. Six blows of 1 leave 94 of the default
// 100 health.
TEST_F(AIControllerTest, APuncherHitEverySecondNeverPunches) {
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching);
    int punches = 0;
    ai.OnAttack.AddListener([&punches] { ++punches; });
    Frames(1);
    PutHero({0, 0, 1.2f});
    for (int i = 0; i < 6; ++i) {
        ai.ReceiveDamage(1, {});
        Seconds(1);
    }
    EXPECT_EQ(punches, 0);
    EXPECT_FLOAT_EQ(ai.health, 94);
}

TEST_F(AIControllerTest, ShooterFiresAtTheHerosChestOncePerCooldown) {
    GameObject* gun = nullptr;
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Shooting, [&](AIController& e) {
        gun = &world.CreateGameObject("Gun", &e.transform());
        gun->transform().SetLocalPosition({0, 1.4f, 0.4f});
        auto* weapon = gun->AddComponent<EnemyWeapon>();
        weapon->BulletTemplate.path = "templates/enemies/EnemyBullet.json";
        weapon->BulletPosition.Reset(&gun->transform());
        e.Weapon.Reset(weapon);
        e.ShootingCooldown = 0.5f;
    });
    PutHero({1, 0, 6});
    Frames(1);
    const float before = heroHealth->currentPlayerHealth;
    // Stops short of 2.0 s, when a fourth shot would fall due and spoil the count of three
    // bullets.
    Seconds(1.95f);
    EXPECT_EQ(ai.currentState, AIState::Attack);
    // The cool-down counts from game time 0: shots at 0.5, 1.0 and 1.5 s, each reaching the
    // hero's chest within a frame or two.
    const float perBullet = 3;  // templates/enemies/EnemyBullet.json
    EXPECT_NEAR(heroHealth->currentPlayerHealth, before - 3 * perBullet, 1e-4f);
    // The barrel is 1.4 m up and the aim point 1.25 m. The hero is about 6.1 m away and the gun
    // sits 0.4 m ahead of its owner, leaving some 5.7 m, so the forward vector should dip by about
    // 0.026.
    EXPECT_NEAR(Vec::Normalized(gun->transform().forward()).y, (1.25f - 1.4f) / 5.7f, 0.02f);
    // 15 m is past the 10 m shooting range but inside the 20 m chase radius, so the shooter
    // follows instead of giving up.
    PutHero({0, 0, 15});
    Frames(1);
    EXPECT_EQ(ai.currentState, AIState::Chase);
}

TEST_F(AIControllerTest, DeadlyBlowRaisesOnDeadOnceAndTheBodyGoesAfterItsDelay) {
    auto* bar = world.CreateGameObject("Bar").AddComponent<Slider>();
    // The range reaches below zero so that the bar can show overkill: 5 health minus 15 damage
    // reads -10.
    bar->minValue = -100;
    bar->maxValue = 100;
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching, [&](AIController& e) {
        e.maxHealth = 5;
        e.healthSlider.Reset(bar);
        e.deathDuration = 1;
    });
    int deaths = 0, damages = 0;
    ai.OnDead.AddListener([&deaths] { ++deaths; });
    ai.OnDamage.AddListener([&damages] { ++damages; });
    Frames(1);
    EXPECT_FLOAT_EQ(bar->value(), 5);
    ai.ReceiveDamage(15, {});
    EXPECT_FLOAT_EQ(bar->value(), -10);
    EXPECT_EQ(ai.currentState, AIState::Dead);
    // The state is already Dead, so this blow must raise neither event again; both counters stay
    // at 1.
    ai.ReceiveDamage(15, {});  // before the death handling runs
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(damages, 1);
    EXPECT_TRUE(ai.IsDeadTarget());
    // The reference empties when the object is destroyed, which lets the last check ask about the
    // body without touching a dead object.
    Ref<GameObject> body(&ai.gameObject());
    Frames(1);
    EXPECT_TRUE(ai.isDead);
    EXPECT_TRUE(ai.navMeshAgent->isStopped);
    EXPECT_FALSE(ai.GetComponent<CapsuleCollider>()->enabled());
    Seconds(0.5f);
    EXPECT_EQ(AnimatorState(ai), "Dead");
    // Brings the total to a little over 1.1 s, past the deathDuration of 1 s.
    Seconds(0.6f);
    EXPECT_FALSE(body);
}

// A dropped entry leaves itemsToSpawn, so no entry is used twice. Five entries give 3 drops and
// leave 2; two entries give 2 and leave none. The same template fills every entry, so it is
// entries that count, not distinct files.
TEST_F(AIControllerTest, DropsAtMostMaxItemsEachTemplateOnce) {
    const Template item{"templates/effects/BulletHole.json"};
    struct Case { int templates; int dropped; int left; };
    for (Case c : {Case{5, 3, 2}, Case{2, 2, 0}}) {
        AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching, [&](AIController& e) {
            e.maxHealth = 1;
            e.itemsToSpawn.assign(static_cast<size_t>(c.templates), item);
        });
        Frames(1);
        ai.ReceiveDamage(1, {});
        Frames(1);
        const Vector3 body = ai.transform().position();
        int dropped = 0;
        // Drops are told apart by the name their template gives them. Each must lie in a flat ring
        // 1 to 3 m from the body, with a millimetre allowed for rounding.
        for (GameObject* g : world.FindGameObjectsWithTag("Untagged")) {
            if (g->name() != "BulletHole") continue;
            const Vector3 off = g->transform().position() - body;
            const float d = Vec::Magnitude(Vector3(off.x, 0, off.z));
            EXPECT_GE(d, 1 - 1e-3f);
            EXPECT_LE(d, 3 + 1e-3f);
            ++dropped;
            // Clearing the drops, and the enemy after the loop, lets the next case count only its
            // own.
            world.DestroyImmediate(*g);
        }
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(static_cast<int>(ai.itemsToSpawn.size()), c.left);
        world.DestroyImmediate(ai.gameObject());
    }
}

TEST_F(AIControllerTest, TheHerosFistReachesItAsAMeleeTarget) {
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching);
    Frames(1);
    EXPECT_EQ(FindMeleeTarget(ai.gameObject()), &ai);
}

TEST_F(AIControllerTest, DeadHeroSendsAttackersBackToPatrol) {
    AIController& ai = Enemy({0, 0, 0}, PlayerType::Punching);
    PutHero({0, 0, 1.2f});
    Frames(3);
    ASSERT_EQ(ai.currentState, AIState::Attack);
    heroHealth->isDead = true;
    // Marks the running attack as over, so the controller can leave the Attack state without the
    // test waiting for the swing to finish.
    ai.attackEndTime = 0;
    Frames(2);
    EXPECT_EQ(ai.currentState, AIState::Patrol);
    // The dead hero still stands 1.2 m ahead; further frames show that he does not draw the enemy
    // back into an attack.
    Frames(5);
    EXPECT_EQ(ai.currentState, AIState::Patrol);
}

}  // namespace
}  // namespace skyline::test

namespace skyline::test {
namespace {

TEST_F(AIControllerTest, EnemyTemplatesLoadWired) {
    for (const char* path : {"templates/enemies/PunchingEnemy.json", "templates/enemies/ShootingEnemy.json"}) {
        sky::GameObject* g = world.Instantiate(sky::Template{path}, {0, 0, 0}, sky::Quat::Identity());
        ASSERT_NE(g, nullptr) << path;
        auto* ai = g->GetComponent<AIController>();
        ASSERT_NE(ai, nullptr);
        EXPECT_TRUE(g->CompareTag("Enemy"));
        EXPECT_TRUE(ai->HitCollider);
        // A weapon must be present exactly when the type is Shooting, so a puncher with a gun
        // fails as surely as a shooter without one.
        EXPECT_EQ(ai->Weapon.Get() != nullptr, ai->playerType == PlayerType::Shooting) << path;
        if (ai->Weapon) {
            EXPECT_TRUE(ai->Weapon->BulletPosition);
        }
    }
    Frames(2);
    // The templates cannot name the hero, so this shows that each controller finds him at run
    // time.
    for (auto* ai : world.FindObjectsOfType<AIController>()) EXPECT_EQ(ai->player.Get(), hero);
}

}  // namespace
}  // namespace skyline::test
