/*
 * Looks for the player's health on the struck collider's object first, then on the hit transform's
 * object, which can differ, and destroys the bullet whether or not either search succeeds.
 */
#include "game/enemies/EnemyBullet.h"

#include "game/player/PlayerHealthManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

namespace skyline {

void EnemyBullet::OnBulletCollision(const sky::RaycastHit& hit) {
    PlayerHealthManager* health = hit.collider ? hit.collider->gameObject().GetComponent<PlayerHealthManager>() : nullptr;
    if (!health && hit.transform()) health = hit.transform()->gameObject().GetComponent<PlayerHealthManager>();
    if (health) health->PlayerTakeDamage(damage, &gameObject());
    world().Destroy(gameObject());
}

}  // namespace skyline
