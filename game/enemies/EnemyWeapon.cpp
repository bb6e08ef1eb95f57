/*
 * Fires bullets at a limited rate. Fire closes the CanShoot gate, starts a delay routine that
 * reopens it, then plays the effects and creates the bullet.
 */
#include "game/enemies/EnemyWeapon.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

namespace skyline {

using namespace sky;

bool EnemyWeapon::Fire(const Vector3& positionWhereToFire) {
    if (!CanShoot) return false;
    // A gun set up without a muzzle or a bullet stays silent: one warning, not one per shot.
    if (!BulletPosition || !BulletTemplate) {
        if (!m_warnedSetup)
            world().console().Warning("EnemyWeapon on \"" + gameObject().name() + "\" has no " +
                                      (BulletPosition ? "BulletTemplate" : "BulletPosition") + "; it does not fire");
        m_warnedSetup = true;
        // Returns before the gate closes, so a weapon that gets its missing parts later can fire
        // at once.
        return false;
    }
    CanShoot = false;
    DelayAction(ShootFrequency, [this] { CanShoot = true; }, false);
    if (FireSound) {
        FireSound->Stop();
        FireSound->Play();
    }
    if (FireParticleSystem) {
        FireParticleSystem->Stop();
        FireParticleSystem->Play();
    }
    Transform& muzzle = *BulletPosition;
    // The muzzle must turn first, because the bullet copies its rotation.
    muzzle.LookAt(positionWhereToFire);
    world().Instantiate(BulletTemplate, muzzle.position(), muzzle.rotation());
    return true;
}

RoutineHandle EnemyWeapon::DelayAction(float delay, std::function<void()> action, bool timeIndependent) {
    return StartRoutine(DelayRoutine(delay, std::move(action), timeIndependent));
}

Routine EnemyWeapon::DelayRoutine(float delay, std::function<void()> action, bool timeIndependent) {
    float remaining = delay;
    for (;;) {
        // Tested before subtracting and strictly below zero, so a delay of 0 still waits a frame.
        // With 0.14 and frames of 0.05, remaining goes 0.09, 0.04, -0.01 and the action runs on
        // the third resume.
        if (remaining < 0) {
            if (action) action();
            co_return;
        }
        remaining -= timeIndependent ? world().time.unscaledDeltaTime : world().time.deltaTime;
        co_await NextFrame{};
    }
}

void EnemyWeapon::Reflect(TypeBuilder<EnemyWeapon>& t) {
    t.Field("BulletTemplate", &EnemyWeapon::BulletTemplate)
        .Field("BulletPosition", &EnemyWeapon::BulletPosition)
        .Field("ShootFrequency", &EnemyWeapon::ShootFrequency)
        .Field("FireSound", &EnemyWeapon::FireSound)
        .Field("FireParticleSystem", &EnemyWeapon::FireParticleSystem)
        .Field("CanShoot", &EnemyWeapon::CanShoot);
}

}  // namespace skyline
