#pragma once
// The control console's "navpath" request:
//   {"op": "navpath", "from": [x, y, z], "to": [x, y, z], "areaMask": -1 (optional)}
// answers {"status": "complete" | "partial" | "invalid", "corners": [[x, y, z], ...],
// "length": metres}. A bad field, or a World without a navigation mesh, throws (the console
// turns it into {"ok": false, "error": ...}).
#include <nlohmann/json.hpp>

namespace sky {
class World;
namespace nav {
nlohmann::json AnswerNavPath(World& world, const nlohmann::json& request);
}  // namespace nav
}  // namespace sky
