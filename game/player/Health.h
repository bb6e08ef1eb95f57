#pragma once
// Health of a simple hittable object: GetHit lowers MaxHealth, plays "Damage" (unless a
// "Damage"-tagged state already plays) and, at zero or below, "Dead" with OnDead. It keeps
// counting below zero, so every further hit plays "Dead" and raises OnDead again.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"

namespace sky {
class Animator;
}

namespace skyline {

class Health : public sky::Component {
public:
    // The remaining health.
    float MaxHealth = 0;
    sky::SceneEvent OnDead;
    sky::Ref<sky::Animator> m_Animator;

    void GetHit(float Damage);

    void Start() override;
    static void Reflect(sky::TypeBuilder<Health>& t);
};

}  // namespace skyline
