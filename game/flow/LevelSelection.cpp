/*
 * On waking, asks for the banner, opens the buttons that stored progress allows and prints the
 * balance; a press then hands the scene change to the Loading object. The chosen level travels
 * through GameData, since LoadScene takes only a scene name.
 */
#include "game/flow/LevelSelection.h"

#include "game/flow/GameData.h"
#include "game/flow/Loading.h"
#include "game/flow/detail/FlowSupport.h"
#include "monetisation/facade/AddsCalling.h"

#include <algorithm>

namespace skyline {

void LevelSelection::Awake() {
    if (auto* ads = detail::Facade()) ads->ShowBanner();
    UnlockLevels();
    if (CoinsText) CoinsText->text = std::to_string(GameData::PlayerCoins());
}

// Locks every button first, so a repeated call gives the same result and also closes levels again
// if the stored value has dropped.
void LevelSelection::UnlockLevels() {
    for (auto& b : Levels)
        if (b) b->interactable = false;
    // UnlockedLevels may reach the level count (after the last level); a negative value from
    // a damaged store still opens the first level.
    int unlocked = GameData::UnlockedLevels();
    // With 5 buttons, a stored 5 gives 4 and a stored -2 gives 0. With no buttons the result is -1
    // and the loop is skipped; the cast to int keeps that -1 from wrapping.
    int last = std::min<int>(std::max(unlocked, 0), static_cast<int>(Levels.size()) - 1);
    for (int i = 0; i <= last; ++i)
        if (Levels[static_cast<size_t>(i)]) Levels[static_cast<size_t>(i)]->interactable = true;
}

void LevelSelection::BtnClickSound() {
    if (Source && BtnSound.asset) Source->PlayOneShot(BtnSound);
}

void LevelSelection::SelectLevel(int Index) {
    BtnClickSound();
    // Written before the load starts, so the level is in place when the next scene reads it.
    GameData::SetCurrentActivity(Index);
    if (Loading* loading = Loading::Instance()) loading->LoadScene("GamePlay");
    if (auto* ads = detail::Facade()) ads->ShowInterestitial();
}

void LevelSelection::BackToMainMenu() {
    BtnClickSound();
    if (Loading* loading = Loading::Instance()) loading->LoadScene("MainMenu");
}

void LevelSelection::Reflect(sky::TypeBuilder<LevelSelection>& t) {
    t.Field("Source", &LevelSelection::Source)
        .Field("BtnSound", &LevelSelection::BtnSound)
        .Field("CoinsText", &LevelSelection::CoinsText)
        .Field("Levels", &LevelSelection::Levels)
        .Op("SelectLevel", &LevelSelection::SelectLevel)
        .Op("BackToMainMenu", &LevelSelection::BackToMainMenu)
        .Op("BtnClickSound", &LevelSelection::BtnClickSound)
        .Op("UnlockLevels", &LevelSelection::UnlockLevels);
}

}  // namespace skyline
