#pragma once
// Added by the hero's gun to each of its physics-driven bullets. Before every physics step the
// bullet sweeps its collider's sphere over the distance it is about to fly (its velocity x the
// fixed step), so it cannot pass through an enemy or a wall between two steps at any speed up
// to several hundred m/s. What it strikes first:
//   - an object tagged enemyTag whose parent (the enemy's container) carries AIData: logs
//     "Bullet Hit Enemy" and costs that enemy's EnemyHealthManager AIData::enemyTakeDamageValue;
//   - another object tagged enemyTag that takes blows (a state-machine enemy): `damage`;
//   - anything else: only decals.
// A strike leaves the decals of the struck surface (when `decals` is set) and spends the bullet.
// An unspent bullet removes itself 3 game seconds after creation.
#include "game/enemies/BulletDecals.h"
#include "platform/core/Component.h"
#include "platform/physics/Layers.h"
#include "platform/physics/RaycastHit.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace skyline {

class AIData;

class PlayerBullet : public sky::Component {
public:
    // Settings of the enemy struck last (found on each hit).
    sky::Ref<AIData> info;
    // Tag of enemy objects.
    std::string enemyTag = "Enemy";
    // Damage to a struck enemy that has no AIData (state-machine enemies).
    float damage = 25;
    // Layers the bullet can strike; triggers are never struck.
    sky::LayerMask hitLayers = sky::LayerMask::DefaultRaycastLayers();
    // Optional.
    sky::AssetRef<BulletDecals> decals;

    static constexpr float kLifeTime = 3;

    // Applies a strike on `struck` (the damage rules above); true when it was an enemy.
    bool Strike(sky::GameObject& struck);

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const sky::Collision& collision) override;
    static void Reflect(sky::TypeBuilder<PlayerBullet>& t);

private:
    void Spend(const sky::RaycastHit& hit);
    bool m_spent = false;
    bool m_checkedStart = false;
};

}  // namespace skyline
