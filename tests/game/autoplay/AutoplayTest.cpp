#include "game/autoplay/Autoplay.h"

#include "FlowFixture.h"
#include "game/flow/GameData.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"

#include <sstream>

namespace skyline::test {
namespace {

class AutoplayTest : public FlowTest {
protected:
    AutoplayTest() : FlowTest(SKYLINE_CONTENT_DIR) {}
};

TEST_F(AutoplayTest, WinsTheFirstLevelFromAFreshInstallThroughTheMenus) {
    ASSERT_NE(world->scenes().LoadSceneNow("Splash"), nullptr);
    std::ostringstream out;
    autoplay::Options options;
    options.level = 0;
    int result = autoplay::Run(*world, [this] { runner->Frame(); }, out, options);
    EXPECT_EQ(result, 0) << out.str();
    EXPECT_NE(out.str().find("    0  won"), std::string::npos) << out.str();
    EXPECT_EQ(GameData::UnlockedLevels(), 1);
    EXPECT_GT(GameData::PlayerCoins(), 0);
}

TEST_F(AutoplayTest, RefusesToStartAnywhereButTheSplash) {
    ASSERT_NE(world->scenes().LoadSceneNow("MainMenu"), nullptr);
    std::ostringstream out;
    EXPECT_EQ(autoplay::Run(*world, [this] { runner->Frame(); }, out), 1);
    EXPECT_NE(out.str().find("FAILED at splash"), std::string::npos);
}

// The car the hero leaves in the street is walked around by the level's enemies: on this seed
// a gunman stood inside it for many seconds, where neither fists nor bullets reach him.
class LastLevelAutoplayTest : public FlowTest {
protected:
    LastLevelAutoplayTest() : FlowTest(SKYLINE_CONTENT_DIR, 9) {}
};

TEST_F(LastLevelAutoplayTest, NoEnemyStandsInsideTheCarTheHeroLeft) {
    // As the game's own autoplay: services answer on the calling thread, on the runner's clock,
    // so the seed decides the play.
    sky::sdk::Services::Of(*world).SetDefaultThreading(sky::sdk::Threading::Inline);
    sky::sdk::Services::Of(*world).UseRunnerClock();
    GameData::SetUnlockedLevels(9);
    ASSERT_NE(world->scenes().LoadSceneNow("Splash"), nullptr);
    std::ostringstream out;
    autoplay::Options options;
    options.level = 9;
    int framesWithCar = 0;
    std::vector<std::string> inside;
    const int result = autoplay::Run(*world, [&] {
        runner->Frame();
        sky::GameObject* body = world->Find("ExitedCar/Model");
        const auto* box = body && body->activeInHierarchy() ? body->GetComponent<sky::NavMeshObstacle>() : nullptr;
        if (!box) return;
        ++framesWithCar;
        const sky::Transform& t = body->transform();
        for (const sky::NavMeshAgent* agent : world->FindObjectsOfType<sky::NavMeshAgent>()) {
            const sky::Vector3 local = glm::inverse(t.rotation()) * (agent->transform().position() - t.position()) - box->center;
            if (std::fabs(local.x) < box->size.x * 0.5f && std::fabs(local.z) < box->size.z * 0.5f && inside.size() < 5)
                inside.push_back(agent->gameObject().name() + " at " + std::to_string(world->time.time) + " s");
        }
    }, out, options);
    EXPECT_EQ(result, 0) << out.str();
    EXPECT_GT(framesWithCar, 60) << "the hero left no car near the enemies";
    EXPECT_TRUE(inside.empty()) << inside.front();
}

}  // namespace
}  // namespace skyline::test
