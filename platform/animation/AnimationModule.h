#pragma once
// Registers the animation module: the Animator component and the "anim" console request
//   {"op": "anim", "path": "Hero"}  ->  {"layers": [{"name", "state", "tag", "normalizedTime",
//   "length", "inTransition", "next"}...], "parameters": {name: value}, "speed", "applyRootMotion",
//   "controller"}
// Calling it again is harmless.
namespace sky {
class Registry;
void RegisterAnimationModule(Registry& registry);
}  // namespace sky
