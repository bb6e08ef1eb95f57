#pragma once
// Registers the engine packages (OrbitCameraRig, DissolveEffect, DamageIndicator, and the
// packages added beside them). Safe to call twice.
namespace sky {
class Registry;
void RegisterPackagesModule(Registry& registry);
}  // namespace sky
