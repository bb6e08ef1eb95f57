/*
 * Swaps the active player rig by switching all rigs off and, after a short real-time wait, one
 * back on, then points the HUD and the traffic at the new body. Awake, SwitchPlayer and the exit
 * sequence all start the same ChangePlayer routine and do not wait for it, so code that needs the
 * new rig running has to outwait the switch. CurrentPlayer changes before that wait, which lets
 * SetPosition address the new body while its rig is still off.
 */
#include "game/player/PlayerManager.h"

#include "game/flow/Fader.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/HudNavigation.h"
#include "platform/packages/TrafficSystem.h"
#include "platform/render/CarFigure.h"

namespace skyline {

using namespace sky;

namespace {
constexpr float kRigSwitchSeconds = 0.25f;  // real time
// At normal game speed the 0.35 s settle wait outlasts the 0.25 s rig switch, so the new rig is on
// when it ends.
constexpr float kCoverWait = 0.75f, kSettleWait = 0.35f;
constexpr float kFadeHold = 2.0f;

// Both callers pass a car that is switched off at that moment, hence the true in the lookups.
void CopyPaint(const GameObject& from, GameObject& to) {
    const CarFigure* source = from.GetComponentInChildren<CarFigure>(true);
    CarFigure* target = to.GetComponentInChildren<CarFigure>(true);
    if (!source || !target) return;
    target->paintColor = source->paintColor;
    target->glassColor = source->glassColor;
    target->trimColor = source->trimColor;
}
}  // namespace

void PlayerManager::Awake() {
    instance.Claim(this);
    StartRoutine(ChangePlayer(0));
}

void PlayerManager::SwitchPlayer(int Index) { StartRoutine(ChangePlayer(Index)); }

void PlayerManager::OffAllPlayers() {
    for (const PlayerData& rig : Players) {
        if (GameObject* o = rig.PlayerController.Get()) o->SetActive(false);
        if (GameObject* o = rig.PlayerControls.Get()) o->SetActive(false);
        if (GameObject* o = rig.Camera.Get()) o->SetActive(false);
    }
}

Routine PlayerManager::ChangePlayer(int Index) {
    // Checked before anything is switched off, so a bad index leaves the present rig running.
    if (Index < 0 || Index >= static_cast<int>(Players.size())) {
        world().console().Error("PlayerManager: no player rig " + std::to_string(Index));
        co_return;
    }
    OffAllPlayers();
    const PlayerData& rig = Players[static_cast<size_t>(Index)];
    CurrentPlayer.Reset(&rig.PlayerController->transform());
    co_await WaitForSecondsRealtime{kRigSwitchSeconds};
    // Looked up again, because a reference kept across the wait would dangle if Players were
    // reallocated meanwhile.
    const PlayerData& shown = Players[static_cast<size_t>(Index)];
    if (GameObject* o = shown.PlayerController.Get()) o->SetActive(true);
    if (GameObject* o = shown.PlayerControls.Get()) o->SetActive(true);
    if (GameObject* o = shown.Camera.Get()) o->SetActive(true);
    Transform& body = shown.PlayerController->transform();
    if (HudNavigationSystem* hud = HudSystem.Get()) hud->PlayerController.Reset(&body);
    if (TrafficSystem* traffic = world().FindObjectOfType<TrafficSystem>()) traffic->player.Reset(&body);
}

void PlayerManager::SetPosition(Transform* Target) {
    if (!Target) return;
    CurrentPlayer->SetPositionAndRotation(Target->position(), Target->rotation());
}

void PlayerManager::ExitCar() { StartRoutine(SwitchToCharacterWithDummyCar()); }

Routine PlayerManager::SwitchToCharacterWithDummyCar() {
    if (Fader* fader = Fader::Instance()) fader->Fade(kFadeHold);
    co_await WaitForSeconds{kCoverWait};
    // Started, not awaited, so the settle wait runs alongside it: switch at 0.75 s, hero on at
    // 1.00 s, parked car placed at 1.10 s.
    StartRoutine(ChangePlayer(0));
    co_await WaitForSeconds{kSettleWait};
    if (Players.size() < 2) co_return;
    const Transform& car = Players[1].PlayerController->transform();
    // The car rig is off by now, but its transform still holds the pose the driver left it in.
    const Vector3 at = car.position();
    const Quaternion facing = car.rotation();
    if (GameObject* left = world().Instantiate(DummyCar, at, facing)) CopyPaint(car.gameObject(), *left);
    // CurrentPlayer is already the hero here, since ChangePlayer(0) set it at its start.
    CurrentPlayer->SetPositionAndRotation(at, facing);
}

void PlayerManager::PaintCarLike(const GameObject& parked) {
    if (Players.size() < 2 || !Players[1].PlayerController) return;
    CopyPaint(parked, *Players[1].PlayerController);
}

void PlayerManager::Reflect(TypeBuilder<PlayerManager>& t) {
    t.Field("HudSystem", &PlayerManager::HudSystem)
        .Field("Players", &PlayerManager::Players)
        .Field("DummyCar", &PlayerManager::DummyCar)
        .Field("CurrentPlayer", &PlayerManager::CurrentPlayer)
        .Op("SwitchPlayer", &PlayerManager::SwitchPlayer)
        .Op("OffAllPlayers", &PlayerManager::OffAllPlayers)
        .Op("SetPosition", &PlayerManager::SetPosition)
        .Op("ExitCar", &PlayerManager::ExitCar);
}

}  // namespace skyline
