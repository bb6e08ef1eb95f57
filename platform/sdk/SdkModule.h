#pragma once
// Registration of the outside-services module: its components and its control-console
// requests "events" (recorded analytics events) and "sandbox" (steer the sandboxes). Calling
// it again does nothing more.
namespace sky {
class Registry;
void RegisterSdkModule(Registry& registry);
}  // namespace sky
