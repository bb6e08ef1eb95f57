/*
 * Checks how a gunman patrols, senses, chases, shoots, gives up and dies by stepping a simulated
 * world and reading the AI's state between frames. Make, or the shipped template in the last
 * tests, builds a container that holds the settings, with the gunman itself below it. The tests
 * move the hero or change its health by hand, and the gunman's reactions are read after further
 * frames have run. Damage enters through the AI or through its health component, and the resulting
 * death is read at least a frame later.
 */
#include "game/enemies/EnemyAI.h"
#include "game/enemies/EnemyHealthManager.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/enemies/TimedDestroy.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"

#include "GunmanFixture.h"

namespace skyline::test {
namespace {

using namespace sky;

using EnemyAITest = GunmanFixture;

// Route, sight object and player reference are read straight after Make, but the agent, audio
// source and attack distance only once a frame has run. A standing gunman ends up without patrol
// points even though a waypoint was given.
TEST_F(EnemyAITest, CreationBuildsTheRouteAndTheHiddenSightObject) {
    Gunman g = Make({0, 0, 0}, {{2, 0, 0}, {2, 0, 2}});
    ASSERT_TRUE(g.ai->sightObject);
    EXPECT_EQ(g.ai->sightObject->name(), "EnemyRadar");
    EXPECT_EQ(&g.ai->sightObject->transform().parent()->gameObject(), &g.ai->gameObject());
    EXPECT_TRUE(g.ai->sightObject->GetComponent<Collider>()->isTrigger);
    EXPECT_EQ(g.ai->waypointCount, 2);
    EXPECT_EQ(g.ai->player.Get(), hero);
    Frames(1);
    EXPECT_TRUE(g.ai->agent);
    EXPECT_TRUE(g.ai->mSource);
    EXPECT_GE(g.ai->distanceToAttackFrom, 4);
    EXPECT_LE(g.ai->distanceToAttackFrom, 8);
    Gunman standing = Make({10, 0, 0}, {{12, 0, 0}}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    Frames(1);
    EXPECT_EQ(standing.ai->enemyType, 2);
    EXPECT_TRUE(standing.ai->patrolPoints.empty());
}

TEST_F(EnemyAITest, SensesSwitchOffBeyondARangeNoShorterThanWhatTheySense) {
    struct Case { float setting; float used; };
    // The first value is the configured range, the second the one in force. 10 is replaced by 15
    // while 13 stays 13, so 15 stands in for a range that is too short and is not itself the
    // minimum.
    for (Case c : {Case{10, 15}, Case{13, 13}, Case{30, 30}}) {
        Gunman g = Make({0, 0, 0}, {}, [&](AIData& d) { d.switchOffRadarDistance = c.setting; });
        Frames(1);
        EXPECT_FLOAT_EQ(g.ai->switchOffRadarDistance, c.used);
        hero->transform().SetPosition({0, 0, c.used - 0.5f});
        Frames(1);
        EXPECT_TRUE(g.ai->sightObject->activeSelf());
        hero->transform().SetPosition({0, 0, c.used + 0.5f});
        Frames(1);
        EXPECT_FALSE(g.ai->sightObject->activeSelf());
        world.DestroyImmediate(g.info->gameObject());
    }
}

TEST_F(EnemyAITest, PatrolPausesThenVisitsThePointsInOrderOrNeverTheSameTwice) {
    const std::vector<Vector3> square{{2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {0, 0, 0}};
    for (bool random : {false, true}) {
        // A wait drawn at or below zero lasts 1 s.
        Gunman g = Make({0, 0, 0}, square, [&](AIData& d) {
            d.maxPatrolWaitTime = 0;
            d.randomPatroler = random;
        });
        std::vector<int> visits;
        int previous = -1;
        // Runs for at most 40 seconds at 60 frames a second, so a patrol that gets stuck ends the
        // loop and fails the count below.
        for (int frame = 0; frame < 60 * 40 && visits.size() < 8; ++frame) {
            Frames(1);
            // A changed destPoint means a point has just been taken. On the first frame the
            // difference from -1 is only the start value being read, so it is not counted as a
            // visit.
            if (g.ai->destPoint != previous && frame > 0) {
                // The point just taken is the one before the new destPoint.
                const Vector3 dest = g.ai->agent->destination;
                for (int i = 0; i < 4; ++i)
                    if (Vec::Distance(Vector3(dest.x, 0, dest.z), square[static_cast<size_t>(i)]) < 0.3f) visits.push_back(i);
            }
            previous = g.ai->destPoint;
        }
        ASSERT_GE(visits.size(), 6u) << random;
        if (!random) {
            for (size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(visits[i], static_cast<int>(i % 4));
        } else {
            for (size_t i = 1; i < visits.size(); ++i) EXPECT_NE(visits[i], visits[i - 1]);
        }
        world.DestroyImmediate(g.info->gameObject());
    }
}

TEST_F(EnemyAITest, FirstPauseLastsOneSecondWhenTheDrawIsNotPositive) {
    // 2.5 - 3 makes the limit -0.5, so the wait falls back to one second. With the two frames
    // included, the checks come about 0.98 and 1.08 seconds in, on either side of its end.
    Gunman g = Make({0, 0, 0}, {{3, 0, 0}}, [](AIData& d) { d.maxPatrolWaitTime = 2.5f - 3; });
    Frames(2);
    EXPECT_TRUE(g.ai->isWaiting);
    Seconds(0.95f);
    EXPECT_TRUE(g.ai->isWaiting);
    Seconds(0.1f);
    EXPECT_FALSE(g.ai->isWaiting);
    EXPECT_FLOAT_EQ(Blend(g), 0.125f);
}

TEST_F(EnemyAITest, DetectedHeroIsRunDownAndShotInBursts) {
    Gunman g = Make({0, 0, 0}, {}, [&](AIData& d) {
        d.enemyBehavior = EnemyType::Standing;
        // Equal limits fix the attack distance at 5, so a hero 11 metres off leaves about 6 metres
        // to run: the gunman is still running after one second and shooting after four.
        d.minAttackDistance = d.maxAttackDistance = 5;
    });
    GameObject& gun = world.CreateGameObject("Gun", &g.ai->transform());
    gun.transform().SetLocalPosition({0.3f, 1.5f, 0.5f});
    auto* weapon = gun.AddComponent<EnemyWeapon>();
    weapon->BulletTemplate.path = "templates/enemies/EnemyBullet.json";
    weapon->BulletPosition.Reset(&gun.transform());
    weapon->ShootFrequency = 0.25f;
    g.info->m_EnemyWeapon.Reset(weapon);
    Frames(1);
    hero->transform().SetPosition({0, 0, 11});
    const float before = heroHealth->currentPlayerHealth;
    Frames(3);
    ASSERT_TRUE(g.ai->playerDetected);
    Seconds(1);
    EXPECT_FLOAT_EQ(Blend(g), 0.25f);
    EXPECT_GT(g.ai->transform().position().z, 1.5f);
    Seconds(3);
    EXPECT_FLOAT_EQ(Blend(g), 0.375f);
    EXPECT_LT(heroHealth->currentPlayerHealth, before);
    // Shots come in bursts: nothing lands during a 3 s pause.
    float last = heroHealth->currentPlayerHealth;
    // A frame in which the health changes restarts the count, so the longest run is the longest
    // gap between hits. Asking for two of the three seconds leaves room for a pause cut short by
    // the six-second window.
    int quietFrames = 0, longestQuiet = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        Frames(1);
        quietFrames = heroHealth->currentPlayerHealth == last ? quietFrames + 1 : 0;
        longestQuiet = std::max(longestQuiet, quietFrames);
        last = heroHealth->currentPlayerHealth;
    }
    EXPECT_GE(longestQuiet, 2 * 60);
}

TEST_F(EnemyAITest, GivesUpWhenThePathGrowsTooLong) {
    Gunman g = Make({0, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    Frames(1);
    hero->transform().SetPosition({0, 0, 20});
    // Detection is set by hand here. At 20 metres the path is too long to follow, and within two
    // frames the gunman has dropped the chase.
    g.ai->setPlayerDetected();
    Frames(2);
    EXPECT_FALSE(g.ai->playerDetected);
    EXPECT_FALSE(g.ai->patrolReset);
}

TEST_F(EnemyAITest, DeadEnemyIsRemovedAfterItsDelayOrAtOnceLeavingItsItems) {
    for (bool items : {false, true}) {
        Gunman g = Make({0, 0, 0}, {}, [&](AIData& d) {
            d.enemyDeathSound.asset = AudioClip::Tone("Death", 300, 1);
            if (items) d.deathSpawnItems = {Template{"templates/effects/BulletHole.json"}};
        });
        Ref<GameObject> container(&g.info->gameObject());
        Ref<EnemyAI> ai(g.ai);
        Frames(1);
        ai->enemyTakeDamage(150, {});
        Frames(1);
        if (items) {
            // Removed with the frame that ran the death.
            EXPECT_FALSE(container);
            EXPECT_FALSE(ai);
            // The pass without items runs first and drops nothing, so exactly one timed object can
            // be in the world here.
            auto drops = world.FindObjectsOfType<TimedDestroy>();
            ASSERT_EQ(drops.size(), 1u);
            EXPECT_FLOAT_EQ(drops[0]->_delay, 3);
        } else {
            EXPECT_TRUE(ai->hasKilledEnemy);
            EXPECT_EQ(ai->mSource->oneShotCount(), 1u);
            Frames(1);
            EXPECT_EQ(ai->mSource->oneShotCount(), 1u);  // once only
            // The body lasts about six seconds: it is still there 5.8 seconds and a frame after
            // the death, and gone 0.2 seconds later.
            Seconds(5.8f);
            EXPECT_TRUE(container);
            Seconds(0.2f);
            EXPECT_FALSE(container);
        }
    }
}

TEST_F(EnemyAITest, ThePlayersBulletsEndItsLifeThroughItsHealth) {
    Gunman g = Make({0, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    auto* health = g.ai->gameObject().AddComponent<EnemyHealthManager>();
    Frames(1);
    // The hits go to the health component alone; the AI has to notice on its next frame that the
    // health has run out.
    for (int i = 0; i < 4; ++i) health->TakeDamage(g.info->enemyTakeDamageValue);
    Frames(1);
    EXPECT_TRUE(g.ai->hasKilledEnemy);
}

TEST_F(EnemyAITest, AfterTheHerosDeathTheSensesStayOffForTenSeconds) {
    Gunman g = Make({0, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    hero->transform().SetPosition({0, 0, 6});
    Frames(3);
    // The health is set directly, with no damage call, so the AI has to find the death by reading
    // the value itself.
    heroHealth->currentPlayerHealth = 0;
    Frames(2);
    EXPECT_TRUE(g.ai->playerIsDead);
    EXPECT_FALSE(g.ai->playerDetected);
    EXPECT_FALSE(g.ai->sightObject->activeSelf());
    Seconds(9.8f);
    EXPECT_FALSE(g.ai->sightObject->activeSelf());
    Seconds(0.4f);
    // Back on for a frame, then the next reset takes it off again for another 10 s.
    EXPECT_TRUE(g.ai->enemyRetreating);
    EXPECT_FALSE(g.ai->playerDetected);
}

}  // namespace
}  // namespace skyline::test

namespace skyline::test {
namespace {

TEST_F(EnemyAITest, APlayerRigNotSwitchedOnYetIsNotDead) {
    // The hero rig is off before its Awake has set the health: it reads 0 then.
    hero->SetActive(false);
    heroHealth->currentPlayerHealth = 0;
    Gunman g = Make({0, 0, 30}, {{4, 0, 30}, {4, 0, 34}});
    Frames(15);
    EXPECT_FALSE(g.ai->playerIsDead);
    hero->SetActive(true);
    heroHealth->currentPlayerHealth = 100;
    // The hero is now six metres ahead of the gunman. Had the inactive rig passed for dead, the
    // senses would be off for ten seconds and detection within two would fail.
    hero->transform().SetPosition({0, 0, 36});
    Seconds(2);
    EXPECT_FALSE(g.ai->playerIsDead);
    EXPECT_TRUE(g.ai->playerDetected);
}

TEST_F(EnemyAITest, AGunmanThatWakesBeforeThePlayerExistsFindsItLater) {
    PlayerManager* manager = world.FindObjectOfType<PlayerManager>();
    // Cleared before the gunman is made, so it starts without a player. Nothing in the test tells
    // it when the player is set again; it has to look for itself, and both the AI and its settings
    // must then refer to the hero.
    manager->CurrentPlayer.Reset();
    Gunman g = Make({0, 0, 30}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    Frames(5);
    EXPECT_FALSE(g.ai->player);
    manager->CurrentPlayer.Reset(&hero->transform());
    hero->transform().SetPosition({0, 0, 36});
    Seconds(1);
    EXPECT_EQ(g.ai->player.Get(), hero);
    EXPECT_EQ(g.info->player.Get(), hero);
    EXPECT_TRUE(g.ai->playerDetected);
}

TEST_F(EnemyAITest, HerosFistHurtsItThroughItsHealthAndItsDeathIsReportedOnce) {
    Gunman g = Make({0, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    auto* health = g.ai->gameObject().AddComponent<EnemyHealthManager>();
    int deaths = 0;
    g.ai->OnDead.AddListener([&deaths] { ++deaths; });
    Frames(2);
    MeleeTarget* target = FindMeleeTarget(g.ai->gameObject());
    ASSERT_EQ(target, static_cast<MeleeTarget*>(g.ai));
    target->ReceiveDamage(60, {});
    EXPECT_FLOAT_EQ(health->currentEnemyHealth, 40);
    EXPECT_NEAR(g.ai->HealthFraction(), 0.4f, 1e-5f);
    // From 40 this takes the health to -20. The next blow lands before any frame has run, and
    // another follows after the death was handled, yet the listener must count one death.
    target->ReceiveDamage(60, {});
    target->ReceiveDamage(60, {});  // two blows in one frame on a dying enemy
    Frames(2);
    EXPECT_TRUE(g.ai->hasKilledEnemy);
    EXPECT_TRUE(target->IsDeadTarget());
    target->ReceiveDamage(60, {});
    Frames(2);
    EXPECT_EQ(deaths, 1);
}

TEST_F(EnemyAITest, AHeroDestroyedMidFightLeavesTheGunmenStandingQuietly) {
    Gunman g = Make({0, 0, 30}, {{4, 0, 30}, {4, 0, 34}});
    hero->transform().SetPosition({0, 0, 36});
    Seconds(1.5f);
    ASSERT_TRUE(g.ai->playerDetected);
    // Cleared so that only lines written from the hero's removal onwards are counted; any line
    // that is not plain log level is a complaint.
    world.console().Clear();
    world.DestroyImmediate(*hero);
    Seconds(2);
    int complaints = 0;
    for (const auto& line : world.console().Lines()) complaints += line.level != sky::LogLevel::Log;
    EXPECT_EQ(complaints, 0);
    EXPECT_FALSE(g.ai->hasKilledEnemy);
}

TEST_F(GunmanFixture, GunmanTemplateLoadsArranged) {
    sky::GameObject* g = world.Instantiate(sky::Template{"templates/enemies/Gunman.json"}, {5, 0, 0}, sky::Quat::Identity());
    ASSERT_NE(g, nullptr);
    auto* info = g->GetComponent<AIData>();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->m_EnemyWeapon);
    auto* ai = g->GetComponentInChildren<EnemyAI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->waypointCount, 2);
    EXPECT_EQ(ai->info.Get(), info);
    Frames(2);
    EXPECT_TRUE(ai->isWaiting);
}

TEST_F(GunmanFixture, TheShippedGunmansMarkerGoesAtDeathNotWithTheBody) {
    sky::GameObject* g = world.Instantiate(sky::Template{"templates/enemies/Gunman.json"}, {5, 0, 0}, sky::Quat::Identity());
    ASSERT_NE(g, nullptr);
    auto* ai = g->GetComponentInChildren<EnemyAI>();
    auto* health = ai->gameObject().GetComponent<EnemyHealthManager>();
    ASSERT_NE(health, nullptr);
    // The marker is held separately because it must be inactive once the death has been handled,
    // while the body stays active until its removal delay is over.
    sky::Ref<sky::GameObject> marker(&ai->transform().Find("NavMarker")->gameObject());
    Frames(1);
    ASSERT_TRUE(marker->activeInHierarchy());
    while (!health->isDead) health->TakeDamage(g->GetComponent<AIData>()->enemyTakeDamageValue);
    Frames(1);
    ASSERT_TRUE(ai->hasKilledEnemy);
    EXPECT_TRUE(g->activeInHierarchy());  // the body is still there
    EXPECT_FALSE(marker->activeInHierarchy());
}

}  // namespace
}  // namespace skyline::test
