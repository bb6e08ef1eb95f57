#pragma once
// Registers the hero's components (locomotion and input, climbing, rope swinging and straight
// moves, melee, health, dodge and gun) and the character/vehicle switching. Register it before
// the flow module: the flow's stand-in "PlayerManager" steps aside for the one registered here.
// Calling it again is harmless.
namespace sky {
class Registry;
}

namespace skyline {
void RegisterPlayerModule(sky::Registry& registry);
}  // namespace skyline
