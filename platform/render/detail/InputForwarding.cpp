/*
 * Bridges window events to InputSystem; when SKY_HAS_INPUT is off, forwarding does nothing and the
 * pointer never counts as captured.
 */
#include "platform/render/detail/InputForwarding.h"

#if SKY_HAS_INPUT
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#endif

namespace sky::detail {

void ForwardInputEvent([[maybe_unused]] World& world, [[maybe_unused]] const SDL_Event& event) {
#if SKY_HAS_INPUT
    world.System<InputSystem>().HandleSdlEvent(event);
#endif
}

bool PointerCaptured([[maybe_unused]] World& world) {
#if SKY_HAS_INPUT
    // A world without an InputSystem falls through to false.
    if (auto* input = world.FindSystem<InputSystem>()) return input->pointerCaptured();
#endif
    return false;
}

}  // namespace sky::detail
