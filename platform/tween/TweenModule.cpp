/*
 * A registration hook that leaves the registry it gets untouched.
 */
#include "platform/tween/TweenModule.h"

namespace sky {

void RegisterTweenModule(Registry&) {}

}  // namespace sky
