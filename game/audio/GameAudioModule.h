#pragma once
// Registers the game's sound components (hero movement, cars, gameplay music). Calling it again
// is harmless.
namespace sky {
class Registry;
}

namespace skyline {
void RegisterGameAudioModule(sky::Registry& registry);
}  // namespace skyline
