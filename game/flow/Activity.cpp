/*
 * Takes one mission from activation to its result. Activation fires the start event, places the
 * player and hands the objective to the HUD. Both endings pass through AcceptResult, which stores
 * the first result before an event fires. The HUD is looked up at each use, so a scene without one
 * still gets the events.
 */
#include "game/flow/Activity.h"

#include "game/flow/UiManager.h"
#include "game/flow/detail/FlowSupport.h"
#include "platform/core/Console.h"
#include "platform/core/World.h"

namespace skyline {

void Activity::Awake() {
    m_hidden = true;
    gameObject().SetActive(false);
}

void Activity::OnEnable() {
    // The activation that created the object is not a start: Awake has just hidden it.
    if (!m_hidden || !gameObject().activeInHierarchy()) return;
    // Listeners run first, so the player is moved and the objective set after whatever they did.
    In_It.Invoke();
    if (PlayerStartPosition) detail::MovePlayerTo(world(), *PlayerStartPosition);
    if (UiManager* hud = UiManager::Instance()) hud->SetObjective(LevelObjective);
}

bool Activity::AcceptResult(Result result, const char* call) {
    if (m_result == Result::None) {
        // Stored before the caller fires its event, so a listener that calls LevelComplete or
        // LevelFailed in turn is refused.
        m_result = result;
        return true;
    }
    world().console().Log("Activity " + gameObject().name() + ": already " +
                          (m_result == Result::Completed ? "completed" : "failed") + ", " + call + " ignored");
    return false;
}

void Activity::LevelComplete() {
    if (!AcceptResult(Result::Completed, "LevelComplete")) return;
    Level_Complete.Invoke();
    if (UiManager* hud = UiManager::Instance()) hud->LevelComplete(RewardCash);
}

void Activity::LevelFailed() {
    if (!AcceptResult(Result::Failed, "LevelFailed")) return;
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
