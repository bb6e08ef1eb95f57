/*
 * Awake resolves the muzzle and the audio source, Update calls Fire in each frame the key is down,
 * and Fire does the rest in one pass: spawn, launch, collision exemptions, flash, sound and ray.
 * The ray only fills hit and writes a log line; it plays no part in damage.
 */
#include "game/player/PlayerAttack.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"

namespace skyline {

using namespace sky;

namespace {
constexpr float kBulletSpeed = 100.0f;
}  // namespace

void PlayerAttack::Awake() {
    // A muzzle found by name replaces an assigned spawnPoint, whereas an assigned shotSource is
    // kept.
    if (Transform* muzzle = transform().Find("BulletSpawnPos")) spawnPoint.Reset(&muzzle->gameObject());
    if (!shotSource) shotSource.Reset(transform().root().gameObject().GetComponent<AudioSource>());
}

void PlayerAttack::Update() {
    if (world().System<InputSystem>().GetKey(static_cast<KeyCode>(shootKey))) Fire();
}

void PlayerAttack::Fire() {
    // Needs a valid spawnPoint; there is no check here.
    const Transform& muzzle = spawnPoint->transform();
    GameObject* bullet = world().Instantiate(bulletTemplate, muzzle.position(), muzzle.rotation());
    // A failed spawn ends the shot before flash, sound and ray.
    if (!bullet) return;
    // The short-circuit order matters: the component is added only when absent, and the warning
    // comes only when adding fails, once per gun. The bullet still flies in that case.
    if (!bullet->GetComponent("PlayerBullet") && !bullet->AddComponent("PlayerBullet") && !m_warnedNoBullet) {
        m_warnedNoBullet = true;
        world().console().Warning("PlayerAttack: no \"PlayerBullet\" component is registered; bullets do no damage");
    }
    // The bullet takes its rotation from the muzzle but its course from the gun's own forward.
    if (Rigidbody* body = bullet->GetComponent<Rigidbody>()) body->SetVelocity(transform().forward() * kBulletSpeed);
    Collider* bulletCollider = bullet->GetComponentInChildren<Collider>();
    auto& physics = world().System<PhysicsWorld>();
    // The shooter is the body carrying the gun, not the transform root: on the rope the root is
    // the swing pivot. Every collider of that body (its capsule and its own trigger volumes,
    // the swing bumper around the muzzle included) lets the bullet through.
    const Rigidbody* shooterBody = GetComponentInParent<Rigidbody>();
    // Without a Rigidbody above the gun, the whole hierarchy from the root counts as the shooter.
    const GameObject& shooter = shooterBody ? shooterBody->gameObject() : transform().root().gameObject();
    // Each bullet brings a new collider, so the exemptions have to be set again for every shot.
    if (bulletCollider)
        for (Collider* own : shooter.GetComponentsInChildren<Collider>(true)) physics.IgnoreCollision(*bulletCollider, *own);
    if (ParticleSystem* flash = muzzleFlash.Get()) flash->Emit(3);
    // At 60 frames per second a held trigger fires every 0.0167 s, but 0.12 s is first reached on
    // the 8th frame, so the sound repeats about every 0.133 s. The initial -1e9 lets the first
    // shot sound at once.
    if (AudioSource* source = shotSource.Get(); source && shotSound && world().time.time - m_lastShotSound >= shotSoundInterval) {
        m_lastShotSound = world().time.time;
        source->PlayOneShot(shotSound);
    }
    // Starts at the gun's transform, not at the muzzle.
    if (physics.Raycast(transform().position(), transform().forward(), hit, bulletRange) && hit.collider)
        world().console().Log("Has hit of tag: " + hit.collider->tag());
}

void PlayerAttack::Reflect(TypeBuilder<PlayerAttack>& t) {
    t.Field("shootKey", &PlayerAttack::shootKey)
        .Field("bulletTemplate", &PlayerAttack::bulletTemplate)
        .Field("spawnPoint", &PlayerAttack::spawnPoint)
        .Field("bulletRange", &PlayerAttack::bulletRange)
        .Field("shotSound", &PlayerAttack::shotSound)
        .Field("shotSource", &PlayerAttack::shotSource)
        .Field("shotSoundInterval", &PlayerAttack::shotSoundInterval)
        .Field("muzzleFlash", &PlayerAttack::muzzleFlash)
        .Op("Fire", &PlayerAttack::Fire);
}

}  // namespace skyline
