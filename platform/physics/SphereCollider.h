#pragma once
// A sphere collider: `radius` metres around `center`; the radius scales with the largest
// axis of the transform's lossy scale.
#include "platform/physics/Collider.h"

namespace sky {

class SphereCollider final : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;

    void SetCenter(const Vector3& c) { center = c; ApplyChanges(); }
    void SetRadius(float r) { radius = r; ApplyChanges(); }

    ColliderGeometry Geometry() const override {
        ColliderGeometry g;
        g.shape = ColliderShape::Sphere;
        g.center = center;
        g.radius = radius;
        return g;
    }
    static void Reflect(TypeBuilder<SphereCollider>& t) {
        t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
    }
};

}  // namespace sky
