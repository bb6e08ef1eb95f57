#pragma once
// The smallest stand-ins for what the hero meets outside its module: a state-machine enemy
// that counts the blows it receives.
#include "game/player/MeleeTarget.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline::test {

struct StandInEnemy : sky::Component, MeleeTarget {
    int blows = 0;
    float lastDamage = 0;
    const sky::AnimatorOverrideController* lastReaction = nullptr;
    bool isDead = false;
    void ReceiveDamage(float damageAmount, const sky::AssetRef<sky::AnimatorOverrideController>& EnemyAO) override {
        ++blows;
        lastDamage = damageAmount;
        lastReaction = EnemyAO.get();
    }
    bool IsDeadTarget() const override { return isDead; }
    static void Register() { sky::Registry::Get().Register<StandInEnemy>("StandInEnemy"); }
};

}  // namespace skyline::test
