/*
 * Copies the two look axes, multiplied by one shared gain, into the rig's input fields.
 */
#include "game/player/CameraInput.h"

#include "platform/input/InputSystem.h"
#include "platform/packages/OrbitCameraRig.h"

namespace skyline {

void CameraInput::Update() {
    auto& input = world().System<sky::InputSystem>();
    // Both fields are overwritten, not accumulated, so a zero axis clears the previous frame's
    // input.
    Camera->horizontalInput = input.GetAxis("Mouse X") * Senstivity;
    Camera->verticalInput = input.GetAxis("Mouse Y") * Senstivity;
}

void CameraInput::Reflect(sky::TypeBuilder<CameraInput>& t) {
    t.Field("Senstivity", &CameraInput::Senstivity).Field("Camera", &CameraInput::Camera);
}

}  // namespace skyline
