#pragma once
// Results of ray, line and sphere casts.
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace sky {

class Collider;
class Rigidbody;
class Transform;

// A ray: origin in world space, direction normalised on construction (zero stays zero).
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(Vec::Normalized(d)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// One hit of a cast. The collider reference empties itself when the collider is destroyed, so
// a hit kept in a field stays safe to test (`if (hit.collider)`). The body and transform are
// read through the collider (one counted reference per hit keeps casts as cheap as Bullet's):
// both are null once the collider is gone.
struct RaycastHit {
    Vector3 point{0, 0, 0};   // world space; for sphere casts the contact point on the collider
    Vector3 normal{0, 0, 0};  // unit surface normal at the point, facing the caster
    float distance = 0;       // metres along the cast direction from its origin
    Ref<Collider> collider;
    // The collider's attached rigid body; null when it is static.
    Rigidbody* rigidbody() const;
    // The rigid body's transform when there is one, else the collider's.
    Transform* transform() const;
};

}  // namespace sky
