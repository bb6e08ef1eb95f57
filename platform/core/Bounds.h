#pragma once
// An axis-aligned box, in the units of whatever it bounds (metres in the world, mesh units for
// a mesh's own bounds). Shared by the renderer (mesh culling) and physics (collider bounds).
#include "platform/core/Math.h"

namespace sky {

struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};  // half the size on each axis, never negative

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(glm::abs(size) * 0.5f) {}
    // Corners in either order.
    static Bounds FromMinMax(const Vector3& a, const Vector3& b) { return Bounds((a + b) * 0.5f, b - a); }

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(const Vector3& p) const {
        return glm::all(glm::lessThanEqual(glm::abs(p - center), extents));
    }
    bool Intersects(const Bounds& o) const {
        return glm::all(glm::lessThanEqual(glm::abs(o.center - center), extents + o.extents));
    }
    void Encapsulate(const Vector3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
};

}  // namespace sky
