#pragma once
// A rigid body: puts its object under the physics simulation. The non-trigger colliders on
// its object and on children (down to the next Rigidbody) form its shape.
//
// Dynamic bodies are moved by the simulation and write their pose back to the transform after
// each step; a transform set by code teleports the body (velocity kept). Kinematic bodies
// follow their transforms (or MovePosition/MoveRotation) and push dynamic bodies, but nothing
// pushes them. The centre of mass is the object's origin.
//
// Public fields may be changed at run time; the body follows at the next sync, at once
// through the setters. A mass that is zero, negative or not finite logs one console error and
// the body keeps its last valid mass; non-finite velocities, forces and positions are refused
// the same way.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

namespace sky {

enum class ForceMode {
    Force,           // newtons, applied over the next step (mass-dependent)
    Acceleration,    // metres per second squared over the next step (mass-independent)
    Impulse,         // newton seconds, at once (mass-dependent)
    VelocityChange,  // metres per second, at once (mass-independent)
};
template <> struct EnumNames<ForceMode> {
    static constexpr const char* names[] = {"Force", "Acceleration", "Impulse", "VelocityChange"};
};

// Bits of Rigidbody::constraints: freezes motion along or rotation about world axes.
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 1;
inline constexpr int FreezePositionY = 1 << 2;
inline constexpr int FreezePositionZ = 1 << 3;
inline constexpr int FreezeRotationX = 1 << 4;
inline constexpr int FreezeRotationY = 1 << 5;
inline constexpr int FreezeRotationZ = 1 << 6;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

namespace detail {
struct BodyProxy;
struct PhysicsAccess;
}  // namespace detail

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float mass = 1.0f;          // kilograms, > 0
    float drag = 0.0f;          // linear damping per second, >= 0
    float angularDrag = 0.05f;  // angular damping per second, >= 0
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;

    void SetMass(float m);
    void SetDrag(float d);
    void SetAngularDrag(float d);
    void SetUseGravity(bool g);
    // Switching to kinematic stops the body where it is (velocities cleared); switching back
    // lets it fall from rest.
    void SetIsKinematic(bool k);
    void SetConstraints(int c);
    bool freezeRotation() const { return (constraints & RigidbodyConstraints::FreezeRotation) == RigidbodyConstraints::FreezeRotation; }
    void SetFreezeRotation(bool freeze);

    // Metres per second, world space.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    // Radians per second about world axes.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    // The velocity of a world point moving with the body.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // The body's pose as the simulation holds it.
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports body and transform.
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    // Moves there during the next step: a kinematic body sweeps (pushing dynamic bodies), a
    // dynamic one is placed there.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    // Force at a world point: also turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    // Newton metres (or the other modes' units) about world axes.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    Vector3 worldCenterOfMass() const;

    // Bodies at rest fall asleep (no simulation cost) and wake when touched or pushed.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    bool isRegistered() const { return m_proxy != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t) {
        t.Field("mass", &Rigidbody::mass)
            .Field("drag", &Rigidbody::drag)
            .Field("angularDrag", &Rigidbody::angularDrag)
            .Field("useGravity", &Rigidbody::useGravity)
            .Field("isKinematic", &Rigidbody::isKinematic)
            .Field("constraints", &Rigidbody::constraints)
            .Op("WakeUp", &Rigidbody::WakeUp)
            .Op("Sleep", &Rigidbody::Sleep)
            .Op("SetIsKinematic", &Rigidbody::SetIsKinematic)
            .Op("SetUseGravity", &Rigidbody::SetUseGravity);
    }

private:
    friend struct detail::PhysicsAccess;
    detail::BodyProxy* m_proxy = nullptr;
};

}  // namespace sky
