/*
 * Runs the UI module's registration, then adds three package types to the caller's registry, each
 * under a string that matches its class name.
 */
#include "platform/packages/PackagesModule.h"

#include "platform/packages/DamageIndicator.h"
#include "platform/packages/DissolveEffect.h"
#include "platform/packages/OrbitCameraRig.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/UiModule.h"

namespace sky {

void RegisterPackagesModule(Registry& registry) {
    RegisterUiModule(registry);
    registry.Register<OrbitCameraRig>("OrbitCameraRig");
    registry.Register<DissolveEffect>("DissolveEffect");
    registry.Register<DamageIndicator, Graphic>("DamageIndicator");
}

}  // namespace sky
