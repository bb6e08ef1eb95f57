#pragma once
// An enemy's gun: a rate gate, a muzzle sound and flash, and one bullet per shot created at the
// muzzle and turned towards the aim point. Callers may try to fire every frame; the gate alone
// sets the rate. The cool-down runs as a routine on this component, so switching the weapon's
// object off mid cool-down leaves it not ready until CanShoot is forced back.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

#include <functional>

namespace sky {
class AudioSource;
class ParticleSystem;
}  // namespace sky

namespace skyline {

class EnemyWeapon : public sky::Component {
public:
    // The bullet to create; it carries an EnemyBullet. Required.
    sky::Template BulletTemplate;
    // The muzzle. Required.
    sky::Ref<sky::Transform> BulletPosition;
    // Minimum game seconds between two shots.
    float ShootFrequency = 0.14f;
    // Optional; restarted on every shot.
    sky::Ref<sky::AudioSource> FireSound;
    sky::Ref<sky::ParticleSystem> FireParticleSystem;
    // The weapon is ready; writable to force it.
    bool CanShoot = true;

    // Fires one bullet towards `positionWhereToFire` (world space) when ready. Returns whether it
    // fired.
    bool Fire(const sky::Vector3& positionWhereToFire);
    // Runs `action` once more than `delay` seconds have run out, counted frame by frame in game
    // time (real time when `timeIndependent`): never in the calling frame, even for 0.
    sky::RoutineHandle DelayAction(float delay, std::function<void()> action, bool timeIndependent);

    static void Reflect(sky::TypeBuilder<EnemyWeapon>& t);

private:
    sky::Routine DelayRoutine(float delay, std::function<void()> action, bool timeIndependent);
    bool m_warnedSetup = false;
};

}  // namespace skyline
