/*
 * Two components share the work on the player's body: the manager teleports CurrentPlayer, and the
 * body component walks its own object each frame from the input axes.
 */
#include "game/flow/StandInPlayerManager.h"

#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/CharacterController.h"

namespace skyline::standin {

void PlayerManager::SetPosition(sky::Transform* Target) {
    if (!Target || !CurrentPlayer) return;
    CurrentPlayer->SetPositionAndRotation(Target->position(), Target->rotation());
}

void PlayerManager::Reflect(sky::TypeBuilder<PlayerManager>& t) {
    t.Field("CurrentPlayer", &PlayerManager::CurrentPlayer).Op("SetPosition", &PlayerManager::SetPosition);
}

void StandInPlayerBody::Update() {
    auto& input = world().System<sky::InputSystem>();
    sky::Vector3 move{input.GetAxis("Horizontal"), 0, input.GetAxis("Vertical")};
    // Relative to the body's facing, so a teleport's rotation sets the way "forward" goes.
    sky::Vector3 motion = transform().rotation() * move * speed;
    // SimpleMove takes a velocity, so motion goes in unscaled; the direct move must multiply by
    // the frame time itself. At speed 6 and a 0.02 s frame, full deflection on one axis moves
    // 0.12.
    if (auto* mover = GetComponent<sky::CharacterController>()) mover->SimpleMove(motion);
    else transform().SetPosition(transform().position() + motion * world().time.deltaTime);
}

}  // namespace skyline::standin
