#pragma once
// Bake input clean-up: flat triangles that change nothing Recast would build from the rest.
#include "platform/navigation/NavMeshGeometry.h"

#include <vector>

namespace sky::nav {

// Removes from `tris` (three vertex indices per triangle) every horizontal triangle that lies
// inside one larger horizontal triangle in the same plane (heights within `tolerance`
// metres): the bottom of a box standing on a floor, a floor tile drawn twice. Recast would
// merge its span into the larger one's, so the heightfield, and the mesh, are the same
// without it. A walkable (upward) triangle inside a downward one is kept: there the walkable
// one decides the span. Returns how many were removed.
int RemoveHiddenFlats(const NavMeshGeometry& geometry, std::vector<int>& tris, float tolerance);

}  // namespace sky::nav
