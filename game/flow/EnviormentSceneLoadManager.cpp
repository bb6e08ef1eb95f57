/*
 * Brings a gameplay scene up in stages inside one routine that Awake starts. Each wait gives the
 * frame back, so the game keeps running meanwhile.
 */
#include "game/flow/EnviormentSceneLoadManager.h"

#include "game/flow/ActivityManager.h"
#include "game/flow/detail/FlowSupport.h"

namespace skyline {

void EnviormentSceneLoadManager::Awake() { StartRoutine(SwitchScene("Controller")); }

void EnviormentSceneLoadManager::OnEnable() { world().assets().UnloadUnused(); }

sky::Routine EnviormentSceneLoadManager::SwitchScene(std::string SceneName) {
    if (Enviorment) Enviorment->SetActive(true);
    // Additive loading keeps this scene loaded, and with it the component this routine runs on.
    auto op = world().scenes().LoadSceneAsync(SceneName, sky::LoadSceneMode::Additive);
    while (!op->isDone) co_await sky::NextFrame{};
    while (!detail::FindPlayerManager(world())) co_await sky::NextFrame{};
    // Starting a mission can move the player to its start position, so the wait for a player
    // manager comes first.
    if (ActivityManager* missions = ActivityManager::Instance()) missions->InIt();
    In_IT.Invoke();
}

void EnviormentSceneLoadManager::Reflect(sky::TypeBuilder<EnviormentSceneLoadManager>& t) {
    t.Field("Enviorment", &EnviormentSceneLoadManager::Enviorment).Field("In_IT", &EnviormentSceneLoadManager::In_IT);
}

}  // namespace skyline
