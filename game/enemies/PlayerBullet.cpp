#include "game/enemies/PlayerBullet.h"

#include "game/enemies/AIData.h"
#include "game/enemies/EnemyHealthManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace skyline {

using namespace sky;

void PlayerBullet::Awake() { world().Destroy(gameObject(), kLifeTime); }

void PlayerBullet::OnCollisionEnter(const Collision& collision) {
    if (!collision.collider) return;
    GameObject& struck = collision.collider->gameObject();
    if (!struck.CompareTag(enemyTag)) return;
    world().console().Log("Bullet Hit Enemy");
    Transform* container = struck.transform().parent();
    info.Reset(container ? container->gameObject().GetComponent<AIData>() : nullptr);
    if (!info) return;
    if (EnemyHealthManager* health = struck.GetComponent<EnemyHealthManager>())
        health->TakeDamage(info->enemyTakeDamageValue);
    else
        world().console().Warning("PlayerBullet: enemy \"" + struck.name() + "\" has no EnemyHealthManager");
}

void PlayerBullet::Reflect(TypeBuilder<PlayerBullet>& t) {
    t.Field("info", &PlayerBullet::info).Field("enemyTag", &PlayerBullet::enemyTag);
}

}  // namespace skyline
