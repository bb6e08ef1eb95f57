#include "game/flow/Activity.h"

#include "game/flow/UiManager.h"
#include "game/flow/detail/FlowSupport.h"

namespace skyline {

void Activity::Awake() {
    m_hidden = true;
    gameObject().SetActive(false);
}

void Activity::OnEnable() {
    // The activation that created the object is not a start: Awake has just hidden it.
    if (!m_hidden || !gameObject().activeInHierarchy()) return;
    In_It.Invoke();
    if (PlayerStartPosition) detail::MovePlayerTo(world(), *PlayerStartPosition);
    if (UiManager* hud = UiManager::Instance()) hud->SetObjective(LevelObjective);
}

void Activity::LevelComplete() {
    Level_Complete.Invoke();
    if (UiManager* hud = UiManager::Instance()) hud->LevelComplete(RewardCash);
}

void Activity::LevelFailed() {
    Level_Failed.Invoke();
    if (UiManager* hud = UiManager::Instance()) hud->LevelFailed();
}

void Activity::Reflect(sky::TypeBuilder<Activity>& t) {
    t.Field("RewardCash", &Activity::RewardCash)
        .Field("LevelObjective", &Activity::LevelObjective)
        .Field("PlayerStartPosition", &Activity::PlayerStartPosition)
        .Field("In_It", &Activity::In_It)
        .Field("Level_Complete", &Activity::Level_Complete)
        .Field("Level_Failed", &Activity::Level_Failed)
        .Op("LevelComplete", &Activity::LevelComplete)
        .Op("LevelFailed", &Activity::LevelFailed);
}

}  // namespace skyline
