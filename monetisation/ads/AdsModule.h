#pragma once
// Registration of the ad managers: their component types, and the accessors through which the
// library core reaches each manager's singleton. Calling it again does nothing more.
namespace sky {
class Registry;
}
namespace vantora {
void RegisterAdsModule(sky::Registry& registry);
}  // namespace vantora
