/*
 * Runs the automatic playthrough on the shipped content, one runner frame per callback, and judges
 * it by its return code, its log text and the saved progress.
 */
#include "game/flow/Autoplay.h"

#include "FlowFixture.h"
#include "game/flow/GameData.h"

#include <sstream>

namespace skyline::test {
namespace {

class AutoplayTest : public FlowTest {
protected:
    AutoplayTest() : FlowTest(SKYLINE_CONTENT_DIR) {}
};

TEST_F(AutoplayTest, PlaysFromTheSplashToTheNextLevel) {
    ASSERT_NE(world->scenes().LoadSceneNow("Splash"), nullptr);
    std::ostringstream out;
    int result = RunAutoplay(*world, [this] { runner->Frame(); }, out);
    EXPECT_EQ(result, 0) << out.str();
    EXPECT_NE(out.str().find("autoplay: level complete"), std::string::npos) << out.str();
    // Levels count from 0, so finishing the first one unlocks and selects level 1; the coins start
    // from none.
    EXPECT_EQ(GameData::UnlockedLevels(), 1);
    EXPECT_EQ(GameData::CurrentActivity(), 1);
    EXPECT_EQ(GameData::PlayerCoins(), 150);
}

TEST_F(AutoplayTest, RefusesToStartAnywhereButTheSplash) {
    ASSERT_NE(world->scenes().LoadSceneNow("MainMenu"), nullptr);
    std::ostringstream out;
    EXPECT_EQ(RunAutoplay(*world, [this] { runner->Frame(); }, out), 1);
    EXPECT_NE(out.str().find("FAILED at splash"), std::string::npos);
}

}  // namespace
}  // namespace skyline::test
