#pragma once
// A box collider: `size` metres on each local axis around `center` (local space, scaled).
#include "platform/physics/Collider.h"

namespace sky {

class BoxCollider final : public Collider {
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    void SetCenter(const Vector3& c) { center = c; ApplyChanges(); }
    void SetSize(const Vector3& s) { size = s; ApplyChanges(); }

    ColliderGeometry Geometry() const override {
        ColliderGeometry g;
        g.shape = ColliderShape::Box;
        g.center = center;
        g.size = size;
        return g;
    }
    static void Reflect(TypeBuilder<BoxCollider>& t) { t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size); }
};

}  // namespace sky
