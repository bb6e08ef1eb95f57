#pragma once
// What the hero's melee code needs of a state-machine enemy: taking one blow and telling whether
// it is dead. The enemy's controller implements it beside sky::Component, so the hero's fist
// volume and its facing search reach enemies without the hero module depending on theirs.
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/core/Assets.h"

namespace sky {
class GameObject;
}

namespace skyline {

class MeleeTarget {
public:
    virtual ~MeleeTarget() = default;
    // One blow of `damageAmount`; the enemy plays its hit reaction through `EnemyAO` (may be empty).
    virtual void ReceiveDamage(float damageAmount, const sky::AssetRef<sky::AnimatorOverrideController>& EnemyAO) = 0;
    // The enemy's death flag (`isDead`).
    virtual bool IsDeadTarget() const = 0;
};

// The first live MeleeTarget among the components of `object`, or nullptr.
MeleeTarget* FindMeleeTarget(const sky::GameObject& object);

}  // namespace skyline
