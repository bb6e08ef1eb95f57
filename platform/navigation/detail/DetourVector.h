#pragma once
// Passing vectors to and from Recast/Detour, which take points as float[3] (x, y, z).
#include "platform/core/Math.h"

namespace sky::nav {

// A view of v as Detour's float[3]; valid while v lives. glm keeps x, y, z contiguous.
inline const float* DetourPoint(const Vector3& v) { return &v.x; }
inline Vector3 FromDetourPoint(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace sky::nav
