#pragma once
// Registers the tweening module (nothing to register in the component registry today: tweens
// are made from code). Calling it again is harmless.
namespace sky {
class Registry;
void RegisterTweenModule(Registry& registry);
}  // namespace sky
