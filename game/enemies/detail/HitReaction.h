#pragma once
// Hit reactions shared by both enemy kinds.
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorOverrideController.h"

namespace skyline::detail {

// Swaps in a blow's hit-reaction override, then cross-fades to "Damage". The hero's blows carry
// one override per blow, built on one enemy controller; an override of another controller would
// replace this enemy's whole state machine (its parameters and states), so it is skipped and the
// enemy plays its own "Damage" clip.
inline void PlayHitReaction(sky::Animator& animator, const sky::AssetRef<sky::AnimatorOverrideController>& reaction,
                            float fadeSeconds) {
    if (const sky::AnimatorOverrideController* ov = reaction.asset.get()) {
        const sky::RuntimeAnimatorController* current = animator.controllerAsset.asset.get();
        const sky::AnimatorController* base = current ? &current->controller() : nullptr;
        if (base && ov->baseController && (ov->baseController.get() == base || (!base->path.empty() && ov->baseController->path == base->path)))
            animator.SetRuntimeAnimatorController(reaction.asset);
    }
    animator.CrossFadeInFixedTime("Damage", fadeSeconds);
}

}  // namespace skyline::detail
