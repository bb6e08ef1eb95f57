#include "game/player/RotationController.h"

#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"

namespace skyline {

using namespace sky;

void RotationController::FixedUpdate() {
    auto& input = world().System<InputSystem>();
    if (!input.GetKey(KeyCode::Space)) return;
    const float dt = world().time.deltaTime;
    transform().Rotate(Vec3::Left, 20.0f * dt, Space::Self);
    // The current forward vector taken as an axis of the object's own frame.
    transform().Rotate(transform().forward(), input.GetAxis("Horizontal") * HorizontalMovement * dt, Space::Self);
}

}  // namespace skyline
