#pragma once
// Added by the hero's gun to each of its physics-driven bullets. A contact with an object tagged
// enemyTag whose parent (the enemy's container) carries AIData costs that enemy's
// EnemyHealthManager AIData::enemyTakeDamageValue. The bullet is not stopped by a hit; it
// removes itself 3 game seconds after creation.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace skyline {

class AIData;

class PlayerBullet : public sky::Component {
public:
    // Settings of the enemy struck last (found on each hit).
    sky::Ref<AIData> info;
    // Tag of enemy objects.
    std::string enemyTag;

    static constexpr float kLifeTime = 3;

    void Awake() override;
    void OnCollisionEnter(const sky::Collision& collision) override;
    static void Reflect(sky::TypeBuilder<PlayerBullet>& t);
};

}  // namespace skyline
