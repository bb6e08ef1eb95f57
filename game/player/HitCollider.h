#pragma once
// A melee hit volume on a fist, shared by the hero (IsPlayer: hurts "Enemy" colliders that carry
// a MeleeTarget) and the state-machine enemies (hurts the "Player" collider's
// PlayerHealthManager). Disarmed at rest; EnableTrigger arms it for 0.25 s, and one arming
// delivers at most one blow. Needs a CapsuleCollider on its object.
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace sky {
class CapsuleCollider;
class Collider;
}  // namespace sky

namespace skyline {

class HitCollider : public sky::Component {
public:
    bool IsPlayer = true;
    // Damage of the armed blow.
    float m_Damage = 0;
    sky::Ref<sky::CapsuleCollider> m_SphereCollider;
    // Hit reaction handed to a struck enemy.
    sky::AssetRef<sky::AnimatorOverrideController> m_EnemyController;

    // Arms the volume with the enemy's hit-reaction override (the hero's blows).
    void EnableTrigger(const sky::AssetRef<sky::AnimatorOverrideController>& DamageController);
    // Arms the volume keeping its override (the enemies' punches).
    void EnableTrigger();

    void Start() override;
    void OnTriggerEnter(sky::Collider& other) override;
    static void Reflect(sky::TypeBuilder<HitCollider>& t);

private:
    sky::Routine DisarmLater();
};

}  // namespace skyline
