#pragma once
// The triangles an object's MeshFilter draws, as plain arrays. Kept in its own file because the
// render and physics headers cannot meet in one translation unit (both declare sky::Bounds).
#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

namespace sky {
class GameObject;
}

namespace skyline::detail {

// False when the object has no MeshFilter or its mesh is empty.
bool DrawnTriangles(const sky::GameObject& object, std::vector<sky::Vector3>& vertices, std::vector<int>& indices);

}  // namespace skyline::detail
