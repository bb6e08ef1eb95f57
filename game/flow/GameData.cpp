/*
 * Every getter and setter goes through two helpers that look up the current world on each call, so
 * a value belongs to whichever world is current at that moment.
 */
#include "game/flow/GameData.h"

#include "platform/core/World.h"

namespace skyline {

namespace {

// The default of 0 gives a first run level 0, no coins and sound on, so nothing has to write the
// keys beforehand.
int Read(const char* key) {
    sky::World* w = sky::World::Current();
    return w ? w->settings().GetInt(key, 0) : 0;
}

void Write(const char* key, int value) {
    if (sky::World* w = sky::World::Current()) w->settings().SetInt(key, value);
}

}  // namespace

int GameData::CurrentActivity() { return Read(kActivityKey); }
void GameData::SetCurrentActivity(int value) { Write(kActivityKey, value); }
int GameData::UnlockedLevels() { return Read(kUnlockedLevelsKey); }
void GameData::SetUnlockedLevels(int value) { Write(kUnlockedLevelsKey, value); }
int GameData::PlayerCoins() { return Read(kCoinsKey); }
void GameData::SetPlayerCoins(int value) { Write(kCoinsKey, value); }
int GameData::Audio() { return Read(kAudioKey); }
void GameData::SetAudio(int value) { Write(kAudioKey, value); }

}  // namespace skyline
