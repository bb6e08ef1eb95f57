/*
 * Fills the registry with the player components, each under a string equal to its class name,
 * after the vehicle packages that the switching relies on. It creates no component itself; the
 * classes find one another later, at run time, through lookups on their own object or through a
 * singleton.
 */
#include "game/player/PlayerModule.h"

#include "game/player/AnimationExit.h"
#include "game/player/CameraInput.h"
#include "game/player/ClimbDetection.h"
#include "game/player/CollisionDetection.h"
#include "game/player/CombatSystem.h"
#include "game/player/GenerateCollider.h"
#include "game/player/Health.h"
#include "game/player/HitCollider.h"
#include "game/player/PlayerAttack.h"
#include "game/player/PlayerHealthManager.h"
#include "game/player/PlayerManager.h"
#include "game/player/PlayerMotor.h"
#include "game/player/RotationController.h"
#include "game/player/StraightMoveBuilding.h"
#include "game/player/SwingController.h"
#include "game/player/SwitchToCar.h"
#include "game/player/ThirdPersonCharacter.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/packages/VehiclePackages.h"
#include "platform/reflect/Registry.h"

namespace skyline {

void RegisterPlayerModule(sky::Registry& registry) {
    // The car rig, the traffic and the HUD markers the switching points at.
    sky::RegisterVehiclePackages(registry);

    registry.Register<ThirdPersonUserControl>("ThirdPersonUserControl");
    registry.Register<ThirdPersonCharacter>("ThirdPersonCharacter");
    registry.Register<CameraInput>("CameraInput");
    registry.Register<RotationController>("RotationController");
    registry.Register<PlayerMotor>("PlayerMotor");

    // ClimbDetection stands apart from the locomotion group above.
    registry.Register<ClimbDetection>("ClimbDetection");

    registry.Register<SwingController>("SwingController");
    // Belongs on buildings, not on the hero: SwingController looks for it on the collider its
    // aiming ray hits.
    registry.Register<StraightMoveBuilding>("StraightMoveBuilding");
    registry.Register<CollisionDetection>("CollisionDetection");
    registry.Register<GenerateCollider>("GenerateCollider");

    registry.Register<CombatSystem>("CombatSystem");
    registry.Register<HitCollider>("HitCollider");
    registry.Register<Health>("Health");
    // A behaviour of an animator state, not a component on an object, so it goes through its own
    // registration call.
    sky::RegisterStateBehaviour<AnimationExit>("AnimationExit");

    registry.Register<PlayerHealthManager>("PlayerHealthManager");
    registry.Register<PlayerAttack>("PlayerAttack");

    registry.Register<PlayerManager>("PlayerManager");
    // Works through PlayerManager's singleton to change rigs and to place the car.
    registry.Register<SwitchToCar>("SwitchToCar");
}

}  // namespace skyline
