#pragma once
// Registers the enemies' components (the state-machine enemy, the gunmen's settings, guns,
// bullets, health and timed removal) and the bullet-decal asset loader. Register it after the
// player module. Calling it again is harmless.
namespace sky {
class Registry;
}

namespace skyline {
void RegisterEnemiesModule(sky::Registry& registry);
}  // namespace skyline
