/*
 * Turns the stored level number into a running mission, and that mission's end into progress.
 * Start_Activity keeps the matching row's mission in CurrentActivity, and the complete and fail
 * calls act on it. The level number and the unlock count live in GameData and are read afresh at
 * each use.
 */
#include "game/flow/ActivityManager.h"

#include "game/flow/GameData.h"
#include "game/flow/detail/FlowSupport.h"
#include "monetisation/facade/AddsCalling.h"

#include <string>

namespace skyline {

ActivityManager* ActivityManager::Instance() { return instance.Get(); }

void ActivityManager::Awake() {
    world().time.timeScale = 1;
    instance.Claim(this);
}

void ActivityManager::InIt() {
    Start_Activity();
    if (auto* ads = detail::Facade()) ads->ShowBanner();
}

void ActivityManager::Start_Activity() {
    const int level = GameData::CurrentActivity();
    for (const ActivityData& row : Activites) {
        if (row.Index != level || !row.activity) continue;
        // Set before the activation, so code run by the mission's start event already finds it
        // here.
        CurrentActivity = row.activity;
        row.activity->gameObject().SetActive(true);
    }
    // Sent even when no row matched, with the stored level number.
    if (auto* ads = detail::Facade()) ads->ParameterizedLog("LevelStarted_Mode" + std::to_string(0), "LevelNo", std::to_string(level));
}

void ActivityManager::CurrentActivityComplete() {
    if (!CurrentActivity) return;
    // A second completion of the same play is refused by the mission; it must not unlock.
    const bool first = CurrentActivity->result() == Activity::Result::None;
    // The result has to be read before this call, because LevelComplete sets it.
    CurrentActivity->LevelComplete();
    if (first) UnlockNextLevel();
}

void ActivityManager::CurrentActivityFailed() {
    if (!CurrentActivity) return;
    CurrentActivity->LevelFailed();
}

void ActivityManager::UnlockNextLevel() {
    const int unlocked = GameData::UnlockedLevels();
    // With 3 stored as unlocked, completing level 3 stores 4, while replaying level 1 changes
    // nothing.
    if (GameData::CurrentActivity() == unlocked) GameData::SetUnlockedLevels(unlocked + 1);
}

void ActivityManager::Reflect(sky::TypeBuilder<ActivityManager>& t) {
    t.Field("Activites", &ActivityManager::Activites)
        .Field("CurrentActivity", &ActivityManager::CurrentActivity)
        .Op("InIt", &ActivityManager::InIt)
        .Op("Start_Activity", &ActivityManager::Start_Activity)
        .Op("CurrentActivityComplete", &ActivityManager::CurrentActivityComplete)
        .Op("CurrentActivityFailed", &ActivityManager::CurrentActivityFailed)
        .Op("UnlockNextLevel", &ActivityManager::UnlockNextLevel);
}

}  // namespace skyline
