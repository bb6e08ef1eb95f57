#pragma once
// What a contact callback (OnCollisionEnter/Stay/Exit) receives. Valid for the duration of
// the callback only: copy what you need.
#include "platform/core/Math.h"

#include <vector>

namespace sky {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point{0, 0, 0};   // world space, on the surface of the other collider
    Vector3 normal{0, 0, 0};  // unit, from the other collider towards this one
    float separation = 0;     // metres; negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, or nullptr
    // Velocity of the other body relative to this one, metres per second.
    Vector3 relativeVelocity{0, 0, 0};
    // Total impulse the solver applied to the pair in the last step, newton seconds.
    Vector3 impulse{0, 0, 0};
    // Empty in the exit callback (the pair no longer touches).
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;  // of the other rigid body, else of the other collider
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace sky
