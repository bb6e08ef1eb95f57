#pragma once
// Hands the window's keyboard, mouse and touch events to the touch-input layer.
#include <SDL.h>

namespace sky {
class World;
namespace detail {
void ForwardInputEvent(World& world, const SDL_Event& event);
// True while the input system holds the mouse pointer captured for play: its events then
// turn the view and press the attack buttons instead of reaching the UI.
bool PointerCaptured(World& world);
}
}  // namespace sky
