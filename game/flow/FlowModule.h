#pragma once
// Registers the game-flow components (progress screens, loading, fader, missions, HUD, scene
// utilities). Register the hero module first: the stand-in "PlayerManager" registered here
// steps aside when one is already registered. Calling it again is harmless.
namespace sky {
class Registry;
}

namespace skyline {
void RegisterFlowModule(sky::Registry& registry);
}  // namespace skyline
