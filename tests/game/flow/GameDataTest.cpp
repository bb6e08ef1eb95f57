/*
 * GameData's static accessors take no world; they work on the settings of whichever sky::World is
 * current. Most tests therefore just construct a World and call them. The last one checks what
 * happens when none exists.
 */
#include "game/flow/GameData.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace skyline {
namespace {

TEST(GameDataTest, FreshInstallReadsLevelZeroNoCoinsSoundOn) {
    sky::World world;
    EXPECT_EQ(GameData::CurrentActivity(), 0);
    EXPECT_EQ(GameData::UnlockedLevels(), 0);
    EXPECT_EQ(GameData::PlayerCoins(), 0);
    EXPECT_EQ(GameData::Audio(), 0);
}

TEST(GameDataTest, EachPropertyUsesItsOwnKey) {
    sky::World world;
    GameData::SetCurrentActivity(4);
    GameData::SetUnlockedLevels(6);
    GameData::SetPlayerCoins(1200);
    GameData::SetAudio(1);
    EXPECT_EQ(world.settings().GetInt("Activity"), 4);
    EXPECT_EQ(world.settings().GetInt("UnlockedLevels"), 6);
    EXPECT_EQ(world.settings().GetInt("Coins"), 1200);
    EXPECT_EQ(world.settings().GetInt("Audio"), 1);
}

TEST(GameDataTest, ProgressSurvivesARestart) {
    // The process id keeps test processes that run at the same time off each other's file.
    auto file = std::filesystem::temp_directory_path() / ("flow-progress-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(file);
    {
        sky::WorldOptions o;
        o.settingsPath = file.string();
        // The inner scope destroys this world before the second opens the same file, which stands
        // in for a restart.
        sky::World first(o);
        GameData::SetUnlockedLevels(3);
        GameData::SetPlayerCoins(450);
    }
    {
        sky::WorldOptions o;
        o.settingsPath = file.string();
        sky::World second(o);
        EXPECT_EQ(GameData::UnlockedLevels(), 3);
        EXPECT_EQ(GameData::PlayerCoins(), 450);
    }
    std::filesystem::remove(file);
}

TEST(GameDataTest, WithoutAWorldReadsZeroAndDropsWrites) {
    // Holds only if worlds from earlier tests are gone; otherwise the write below would reach real
    // settings.
    ASSERT_EQ(sky::World::Current(), nullptr);
    GameData::SetPlayerCoins(5);
    EXPECT_EQ(GameData::PlayerCoins(), 0);
}

}  // namespace
}  // namespace skyline
