/*
 * Moves damage from a flying bullet to what it meets. FixedUpdate first checks the starting place
 * once, then sweeps the path of each step; OnCollisionEnter covers the remaining contacts. All
 * three routes apply damage through Strike, and m_spent keeps a bullet that has finished from
 * striking again.
 */
#include "game/enemies/PlayerBullet.h"

#include "game/enemies/AIController.h"
#include "game/enemies/AIData.h"
#include "game/enemies/EnemyHealthManager.h"
#include "game/player/MeleeTarget.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace skyline {

using namespace sky;

// Scheduled at creation, so a bullet that meets nothing still goes away.
void PlayerBullet::Awake() { world().Destroy(gameObject(), kLifeTime); }

bool PlayerBullet::Strike(GameObject& struck) {
    if (!struck.CompareTag(enemyTag)) return false;
    world().console().Log("Bullet Hit Enemy");
    Transform* container = struck.transform().parent();
    info.Reset(container ? container->gameObject().GetComponent<AIData>() : nullptr);
    if (info) {
        if (EnemyHealthManager* health = struck.GetComponent<EnemyHealthManager>())
            health->TakeDamage(info->enemyTakeDamageValue);
        // An enemy with AIData ends here even without an EnemyHealthManager, so it never also
        // takes the flat damage below.
        return true;
    }
    // AIController is tried first; a melee target is looked up only when there is none, and a dead
    // one takes no damage though the strike still counts.
    if (AIController* enemy = struck.GetComponent<AIController>()) enemy->TakeShot(damage);
    else if (MeleeTarget* target = FindMeleeTarget(struck); target && !target->IsDeadTarget()) target->ReceiveDamage(damage, {});
    return true;
}

void PlayerBullet::FixedUpdate() {
    if (m_spent) return;
    const Rigidbody* body = GetComponent<Rigidbody>();
    const SphereCollider* sphere = GetComponent<SphereCollider>();
    if (!body) return;
    auto& physics = world().System<PhysicsWorld>();
    const Vector3 from = transform().position();
    // The largest axis scale sizes the sphere: radius 0.05 at scale (1, 1, 2) sweeps 0.1. Without
    // a sphere collider, 0.05 is used unscaled.
    const float radius = sphere ? sphere->radius * std::max({transform().lossyScale().x, transform().lossyScale().y,
                                                             transform().lossyScale().z})
                                : 0.05f;
    // A sweep does not report what it already overlaps, so a bullet fired point-blank into an
    // enemy looks at its starting place once.
    if (!m_checkedStart) {
        m_checkedStart = true;
        for (Collider* collider : physics.OverlapSphere(from, radius, hitLayers, QueryTriggerInteraction::Ignore)) {
            // Overlapping objects that are not enemies are passed over, so a muzzle touching a
            // wall does not spend the bullet here.
            if (collider->gameObject().CompareTag(enemyTag) && Strike(collider->gameObject())) {
                m_spent = true;
                world().Destroy(gameObject());
                return;
            }
        }
    }
    const Vector3 velocity = body->velocity();
    const float speed = Vec::Magnitude(velocity);
    // A bullet at rest has no direction, and the division below would break down.
    if (speed <= 0.0001f) return;
    // At 200 m/s and a 0.02 s step the sweep covers 4 m.
    const float travel = speed * world().time.fixedDeltaTime;
    RaycastHit hit;
    if (physics.SphereCast(from, radius, velocity / speed, hit, travel, hitLayers, QueryTriggerInteraction::Ignore) &&
        hit.collider) {
        // The result is ignored because walls stop the bullet too; Spend runs for whatever was
        // hit.
        Strike(hit.collider->gameObject());
        Spend(hit);
    }
}

void PlayerBullet::Spend(const RaycastHit& hit) {
    m_spent = true;
    if (decals) decals->InstantiateDecals(world(), hit);
    world().Destroy(gameObject());
}

void PlayerBullet::OnCollisionEnter(const Collision& collision) {
    // Only for contacts the sweep could not see (something moved into the bullet).
    if (m_spent || !collision.collider) return;
    // Unlike the sweep, a contact with something other than an enemy leaves the bullet alive.
    if (Strike(collision.collider->gameObject())) {
        m_spent = true;
        world().Destroy(gameObject());
    }
}

void PlayerBullet::Reflect(TypeBuilder<PlayerBullet>& t) {
    t.Field("info", &PlayerBullet::info)
        .Field("enemyTag", &PlayerBullet::enemyTag)
        .Field("damage", &PlayerBullet::damage)
        .Field("hitLayers", &PlayerBullet::hitLayers)
        .Field("decals", &PlayerBullet::decals);
}

}  // namespace skyline
