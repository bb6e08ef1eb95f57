#pragma once
// The player's progress between runs: four integers in the stored settings of the current
// world, read and written at the moment of use (nothing is cached, so every screen sees what
// the previous one wrote). Absent keys read as 0.
//
//   CurrentActivity  "Activity"        level being played or next to play (0-based)
//   UnlockedLevels   "UnlockedLevels"  highest selectable level; may reach the level count
//   PlayerCoins      "Coins"           coin balance
//   Audio            "Audio"           0 sound on, 1 muted (other values count as on)
//
// Without a current world every read is 0 and every write is dropped.
namespace skyline {

class GameData {
public:
    GameData() = delete;

    static int CurrentActivity();
    static void SetCurrentActivity(int value);
    static int UnlockedLevels();
    static void SetUnlockedLevels(int value);
    static int PlayerCoins();
    static void SetPlayerCoins(int value);
    static int Audio();
    static void SetAudio(int value);

    static constexpr const char* kActivityKey = "Activity";
    static constexpr const char* kUnlockedLevelsKey = "UnlockedLevels";
    static constexpr const char* kCoinsKey = "Coins";
    static constexpr const char* kAudioKey = "Audio";
};

}  // namespace skyline
