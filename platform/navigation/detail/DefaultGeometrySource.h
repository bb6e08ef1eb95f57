#pragma once
#include "platform/navigation/NavMeshGeometry.h"

#include <memory>

namespace sky::nav {
// The static colliders of the physics module, or nothing when the game is built without it.
std::shared_ptr<NavMeshGeometrySource> MakeDefaultGeometrySource();
}  // namespace sky::nav
