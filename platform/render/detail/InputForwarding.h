#pragma once
// Hands the window's keyboard, mouse and touch events to the touch-input layer.
#include <SDL.h>

namespace sky {
class World;
namespace detail {
void ForwardInputEvent(World& world, const SDL_Event& event);
}
}  // namespace sky
