#include "game/autoplay/Autoplay.h"

#include "FlowFixture.h"
#include "game/flow/GameData.h"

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

}  // namespace
}  // namespace skyline::test
