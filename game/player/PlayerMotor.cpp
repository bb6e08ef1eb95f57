/*
 * Moves its object each frame through the CharacterController that Start finds beside it; Update
 * needs that controller to exist.
 */
#include "game/player/PlayerMotor.h"

#include "platform/input/InputSystem.h"
#include "platform/physics/CharacterController.h"

namespace skyline {

using namespace sky;

void PlayerMotor::Start() { mController.Reset(GetComponent<CharacterController>()); }

void PlayerMotor::Update() {
    auto& input = world().System<InputSystem>();
    const Vector3 motion{input.GetAxis("Horizontal") * speed, 0, input.GetAxis("Vertical") * speed};
    // Scaling by the frame time turns units per second into this frame's step.
    mController->Move(motion * world().time.deltaTime);
}

void PlayerMotor::Reflect(TypeBuilder<PlayerMotor>& t) {
    t.Field("mController", &PlayerMotor::mController).Field("speed", &PlayerMotor::speed);
}

}  // namespace skyline
