#pragma once
// A capsule collider: a cylinder with hemispherical ends along local axis `direction`
// (0 X, 1 Y, 2 Z), `height` metres from end to end (a height below 2 x radius gives a sphere)
// and `radius` metres, around `center`. Height scales with the axis's scale, radius with the
// larger of the other two. The hero crouches by halving height and center at run time.
#include "platform/physics/Collider.h"

namespace sky {

class CapsuleCollider final : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    void SetCenter(const Vector3& c) { center = c; ApplyChanges(); }
    void SetRadius(float r) { radius = r; ApplyChanges(); }
    void SetHeight(float h) { height = h; ApplyChanges(); }
    void SetDirection(int d) { direction = d; ApplyChanges(); }

    ColliderGeometry Geometry() const override {
        ColliderGeometry g;
        g.shape = ColliderShape::Capsule;
        g.center = center;
        g.radius = radius;
        g.height = height;
        g.direction = direction;
        return g;
    }
    static void Reflect(TypeBuilder<CapsuleCollider>& t) {
        t.Field("center", &CapsuleCollider::center)
            .Field("radius", &CapsuleCollider::radius)
            .Field("height", &CapsuleCollider::height)
            .Field("direction", &CapsuleCollider::direction);
    }
};

}  // namespace sky
