/*
 * Rolls an animator integer as a state is entered; a maximum below the minimum, like an equal one,
 * yields the minimum.
 */
#include "game/player/AnimationExit.h"

#include "platform/animation/Animator.h"
#include "platform/core/World.h"

namespace skyline {

void AnimationExit::OnStateEnter(sky::Animator& animator, const sky::AnimatorStateInfo&, int) {
    const int value = OnExitMaxValue > OnExitMinValue ? animator.world().random.Range(OnExitMinValue, OnExitMaxValue)
                                                      : OnExitMinValue;
    animator.SetInteger(ParameterName, value);
}

}  // namespace skyline
