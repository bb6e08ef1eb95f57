#pragma once
// Registration of the Vantora library's components. Calling it again does nothing more.
namespace sky {
class Registry;
void RegisterVantoraModule(Registry& registry);
}  // namespace sky
