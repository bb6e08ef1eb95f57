#pragma once
// The control console's `{"op": "sandbox", "service": "ads", ...}`: steers the two sandbox ad
// networks and answers their state. Every key is checked before anything changes; an unknown
// key or value refuses the whole request (docs/ads.md lists the keys).
#include <nlohmann/json.hpp>

namespace sky {
class World;
namespace sdk {
void AdsSandboxRequest(World& world, const nlohmann::json& request, nlohmann::json& answer);
}  // namespace sdk
}  // namespace sky
