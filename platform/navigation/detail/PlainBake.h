#pragma once
// The bake's reference path: every input triangle rasterised by Recast, none left out or
// drawn another way. The bake's shortcuts must give the same tiles byte for byte; tests and
// benchmarks compare them against it. Off by default; the setting stays with the system.
#include "platform/navigation/NavigationSystem.h"

namespace sky::nav {

void SetPlainBake(NavigationSystem& system, bool plain);

}  // namespace sky::nav
