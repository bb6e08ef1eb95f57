/*
 * Hands the game's three sound components to the type registry, each under a string equal to its
 * class name.
 */
#include "game/audio/GameAudioModule.h"

#include "game/audio/CarSounds.h"
#include "game/audio/GameMusic.h"
#include "game/audio/HeroSounds.h"
#include "platform/reflect/Registry.h"

namespace skyline {

void RegisterGameAudioModule(sky::Registry& registry) {
    registry.Register<HeroSounds>("HeroSounds");
    registry.Register<CarSounds>("CarSounds");
    registry.Register<GameMusic>("GameMusic");
}

}  // namespace skyline
