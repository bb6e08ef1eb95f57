#pragma once
// A state behaviour: on entering its state, sets the integer parameter ParameterName to a
// random value from OnExitMinValue (inclusive) to OnExitMaxValue (exclusive), or to
// OnExitMinValue when the two are equal. Uses the world's seeded random source.
#include "platform/animation/StateMachineBehaviour.h"

#include <string>

namespace skyline {

struct AnimationExit : sky::StateMachineBehaviour {
    std::string ParameterName;
    int OnExitMinValue = 0;
    int OnExitMaxValue = 0;

    void OnStateEnter(sky::Animator& animator, const sky::AnimatorStateInfo& state, int layerIndex) override;
    static void Reflect(sky::RecordBuilder<AnimationExit>& r) {
        r.Field("ParameterName", &AnimationExit::ParameterName)
            .Field("OnExitMinValue", &AnimationExit::OnExitMinValue)
            .Field("OnExitMaxValue", &AnimationExit::OnExitMaxValue);
    }
};

}  // namespace skyline
