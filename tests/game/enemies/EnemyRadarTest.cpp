#include "game/enemies/EnemyRadar.h"

#include "platform/audio/AudioSource.h"
#include "platform/navigation/NavMeshAgent.h"

#include "GunmanFixture.h"

namespace skyline::test {
namespace {

using namespace sky;

struct EnemyRadarTest : GunmanFixture {
    // The hero with its origin level with the sight object, `ahead` metres in front of it and
    // `side` metres to the right.
    void HeroAt(const Gunman& g, float ahead, float side = 0) {
        const Vector3 eye = g.ai->sightObject->transform().position();
        hero->transform().SetPosition({eye.x + side, eye.y, eye.z + ahead});
    }
};

TEST_F(EnemyRadarTest, SeesOnlyInsideTheConeAndNotThroughWalls) {
    Gunman g = Make({0, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    Frames(2);
    struct Case { float ahead, side, viewAngle; bool wall; bool detected; };
    for (Case c : {Case{6, 0, 90, false, true}, Case{6, 0, 0, false, false},  // on the edge is out
                   Case{6, 6.5f, 90, false, false}, Case{11.5f, 0, 90, false, true},
                   Case{6, 0, 90, true, false}}) {
        g.radar()->gameObject().SetActive(false);  // a re-activation forgets earlier sightings
        g.info->viewAngle = c.viewAngle;
        HeroAt(g, c.ahead, c.side);
        GameObject* wall = c.wall ? &Box("Wall", {0, 1, 3}, {6, 3, 0.3f}) : nullptr;
        Frames(1);
        g.radar()->gameObject().SetActive(true);
        Frames(2);
        EXPECT_EQ(g.ai->playerDetected, c.detected) << c.ahead << "," << c.side << " angle " << c.viewAngle;
        if (wall) {
            ASSERT_FALSE(g.radar()->seenObjects.empty());
            EXPECT_EQ(g.radar()->seenObjects.front().Get(), wall);
            world.DestroyImmediate(*wall);
        }
    }
}

TEST_F(EnemyRadarTest, DetectionSticksUntilReactivationAndSightingsLastHalfARealSecond) {
    Gunman g = Make({0, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    Frames(2);
    HeroAt(g, 6);
    Frames(2);  // the first frame switches the senses on: the hero started beyond their range
    ASSERT_TRUE(g.ai->playerDetected);
    EXPECT_FALSE(g.radar()->seenObjects.empty());
    world.time.timeScale = 0.0001f;  // the window runs on real time
    hero->transform().SetPosition({0, 0, -6});
    Seconds(0.45f);
    EXPECT_FALSE(g.radar()->seenObjects.empty());
    Seconds(0.1f);
    EXPECT_TRUE(g.radar()->seenObjects.empty());
    EXPECT_TRUE(g.ai->playerDetected);
    g.radar()->gameObject().SetActive(false);
    g.radar()->gameObject().SetActive(true);
    EXPECT_FALSE(g.ai->playerDetected);
}

TEST_F(EnemyRadarTest, HearsAnySourcePlayingAboveTheThresholdWhateverTheOrder) {
    Gunman g = Make({0, 0, 0}, {}, [](AIData& d) { d.enemyBehavior = EnemyType::Standing; });
    auto* first = hero->AddComponent<AudioSource>();
    auto* second = hero->AddComponent<AudioSource>();
    for (AudioSource* s : {first, second}) {
        s->SetClip(AudioClip::Tone("Step", 200, 30));
        s->loop = true;
    }
    hero->transform().SetPosition({0, 0, -10});  // behind: heard, not seen
    Frames(2);
    struct Case { float firstVolume; bool firstPlays; float secondVolume; bool secondPlays; bool heard; };
    for (Case c : {Case{0.5f, true, 0.5f, false, true}, Case{0.5f, false, 0.5f, true, true},
                   Case{0.3f, true, 0.35f, true, false}, Case{0.9f, false, 0.9f, false, false}}) {
        first->volume = c.firstVolume;
        second->volume = c.secondVolume;
        c.firstPlays ? first->Play() : first->Stop();
        c.secondPlays ? second->Play() : second->Stop();
        g.ai->isSeeking = !c.heard;
        Frames(1);
        EXPECT_EQ(g.ai->isSeeking, c.heard) << c.firstVolume << " " << c.secondVolume;
    }
    // Out of range, only the enemy's own collider answers: not heard.
    first->Play();
    first->volume = 1;
    hero->transform().SetPosition({0, 0, -16});
    g.ai->isSeeking = true;
    Frames(1);
    EXPECT_FALSE(g.ai->isSeeking);
    // Deaf: the flag is left alone.
    g.info->canHear = false;
    hero->transform().SetPosition({0, 0, -5});
    g.ai->isSeeking = false;
    Frames(1);
    EXPECT_FALSE(g.ai->isSeeking);
}

TEST_F(EnemyRadarTest, IgnoresItsOwnSightCubeAndCastsNoRayWithoutADirection) {
    // Ten gunmen with a cone wide enough to take in their own body and sight cube.
    std::vector<Gunman> gunmen;
    for (int i = 0; i < 10; ++i)
        gunmen.push_back(Make({i * 3.0f - 15, 0, 0}, {}, [](AIData& d) {
            d.enemyBehavior = EnemyType::Standing;
            d.viewAngle = 360;
        }));
    Frames(60);
    int errors = 0;
    for (const auto& line : world.console().Lines())
        if (line.level == sky::LogLevel::Error && line.text.find("PlayerManager") == std::string::npos) {
            ++errors;
            ADD_FAILURE() << line.text;
        }
    EXPECT_EQ(errors, 0);
    for (const Gunman& g : gunmen)
        for (const auto& seen : g.radar()->seenObjects) {
            EXPECT_NE(seen.Get(), &g.radar()->gameObject());
            EXPECT_NE(seen.Get(), &g.ai->gameObject());
        }
}

}  // namespace
}  // namespace skyline::test
