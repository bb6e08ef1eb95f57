#pragma once
// The hero's gun: while shootKey is held it fires one physics bullet per frame from the muzzle
// child "BulletSpawnPos", at 100 units per second along the shooter's forward. Bullets carry
// "PlayerBullet" (added when the template lacks it), which damages the enemies it hits.
#include "platform/audio/AudioClip.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/input/KeyCode.h"
#include "platform/physics/RaycastHit.h"
#include "platform/reflect/Registry.h"

namespace sky {
class AudioSource;
class ParticleSystem;
}

namespace skyline {

class PlayerAttack : public sky::Component {
public:
    // Trigger key code, read through the touch-input layer (LeftControl).
    int shootKey = static_cast<int>(sky::KeyCode::LeftControl);
    // The bullet: a template with a Rigidbody and a collider.
    sky::Template bulletTemplate;
    // The muzzle; found at creation as the child named "BulletSpawnPos".
    sky::Ref<sky::GameObject> spawnPoint;
    // Length of the diagnostic ray, units.
    float bulletRange = 10;
    // Result of the last diagnostic ray.
    sky::RaycastHit hit;
    // The report, played on shotSource (the hero root's audio source when unset) at most every
    // shotSoundInterval game seconds while the trigger is held. Enemies hear the hero through it.
    sky::AssetRef<sky::AudioClip> shotSound;
    sky::Ref<sky::AudioSource> shotSource;
    float shotSoundInterval = 0.12f;
    // Optional muzzle flash: a few particles are emitted on every shot.
    sky::Ref<sky::ParticleSystem> muzzleFlash;

    void Fire();

    void Awake() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<PlayerAttack>& t);

private:
    bool m_warnedNoBullet = false;
    double m_lastShotSound = -1e9;
};

}  // namespace skyline
