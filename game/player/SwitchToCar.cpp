/*
 * Runs the getting-in sequence on two timed waits: rigs change 0.75 s after the fade is requested,
 * and the car is placed at 1.10 s, when PlayerManager's 0.25 s switch is over at normal game
 * speed.
 */
#include "game/player/SwitchToCar.h"

#include "game/flow/Fader.h"
#include "game/player/PlayerManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace skyline {

using namespace sky;

namespace {
constexpr float kCoverWait = 0.75f, kSettleWait = 0.35f;
constexpr float kFadeHold = 2.0f;
constexpr float kDropHeight = 1.0f;
}  // namespace

void SwitchToCar::SwitchPlayer() {
    // The fade runs on the fader, so it survives this object's destruction at the end of Switch.
    if (Fader* fader = Fader::Instance()) fader->StartRoutine(fader->Fading(kFadeHold));
    StartRoutine(Switch());
}

Routine SwitchToCar::Switch() {
    co_await WaitForSeconds{kCoverWait};
    TargetPosition->gameObject().SetActive(false);
    if (PlayerManager* manager = PlayerManager::Instance()) {
        manager->PaintCarLike(TargetPosition->gameObject());
        manager->SwitchPlayer(1);
    }
    co_await WaitForSeconds{kSettleWait};
    Transform& spot = *TargetPosition;
    spot.SetPosition(spot.position() + Vec3::Up * kDropHeight);
    if (PlayerManager* manager = PlayerManager::Instance()) manager->SetPosition(&spot);
    // Last, because this routine runs on the object being destroyed.
    world().Destroy(gameObject());
}

void SwitchToCar::Reflect(TypeBuilder<SwitchToCar>& t) {
    t.Field("TargetPosition", &SwitchToCar::TargetPosition)
        .Op("SwitchPlayer", &SwitchToCar::SwitchPlayer);
}

}  // namespace skyline
