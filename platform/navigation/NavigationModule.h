#pragma once
// Registers the navigation components (NavMeshSurface, NavMeshAgent) and the control console's
// "navpath" request. Safe to call more than once.
namespace sky {
class Registry;
void RegisterNavigationModule(Registry& registry);
}  // namespace sky
