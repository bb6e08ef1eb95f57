/*
 * Connects a Rigidbody's fields and calls to its Bullet body, reached through m_proxy while the
 * component is registered. OnEnable adds the body to the world's physics system and OnDisable
 * removes it; without a proxy, pose calls fall back to the transform, velocities read as zero and
 * forces are dropped. Vectors and rotations are checked for finite values before they are used.
 * Calls that push the body then sync it, leave it alone when kinematic, apply the change and wake
 * it. On a registered body, MovePosition and MoveRotation just record a target in the proxy.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace sky {

using namespace detail;

namespace {
// True means the value was logged and the caller must return before changing anything.
bool Refuse(const Rigidbody& rb, const char* what, const Vector3& v) {
    if (IsFinite(v)) return false;
    LogError(std::string("Rigidbody on '") + rb.gameObject().name() + "': " + what + " " + Describe(v) +
             " is not finite; ignored");
    return true;
}
}  // namespace

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { world().System<PhysicsWorld>().impl().AddBody(*this); }

void Rigidbody::OnDisable() {
    // The lookup can come back null, and then there is no simulation to remove the body from.
    if (auto* im = FindImpl(*this)) im->RemoveBody(*this);
}

// Brings Bullet up to date with this body's fields and transform before reading or acting.
#define SKY_BODY_OR(fallback)                        \
    auto* im = m_proxy ? FindImpl(*this) : nullptr;  \
    if (!im) return fallback;                        \
    im->SyncBody(*m_proxy);                          \
    btRigidBody& body = *m_proxy->body

// The field is stored even while unregistered; a registered body is synced at once. An unusable
// value still lands in the field, which is why the force methods read validMass instead of mass.
void Rigidbody::SetMass(float m) {
    mass = m;
    if (m_proxy)
        if (auto* im = FindImpl(*this)) im->SyncBodySettings(*m_proxy);
}
void Rigidbody::SetDrag(float d) {
    drag = d;
    if (m_proxy)
        if (auto* im = FindImpl(*this)) im->SyncBodySettings(*m_proxy);
}
void Rigidbody::SetAngularDrag(float d) {
    angularDrag = d;
    if (m_proxy)
        if (auto* im = FindImpl(*this)) im->SyncBodySettings(*m_proxy);
}
void Rigidbody::SetUseGravity(bool g) {
    useGravity = g;
    if (m_proxy)
        if (auto* im = FindImpl(*this)) im->SyncBodySettings(*m_proxy);
}
void Rigidbody::SetIsKinematic(bool k) {
    isKinematic = k;
    if (m_proxy)
        if (auto* im = FindImpl(*this)) im->SyncBodySettings(*m_proxy);
}
void Rigidbody::SetConstraints(int c) {
    constraints = c;
    if (m_proxy)
        if (auto* im = FindImpl(*this)) im->SyncBodySettings(*m_proxy);
}
// The three rotation bits change together and the position bits stay. With FreezePositionY (4)
// set, freezing gives 4 | 112 = 116 and unfreezing returns to 4; a single rotation axis frozen
// earlier is released too.
void Rigidbody::SetFreezeRotation(bool freeze) {
    SetConstraints(freeze ? (constraints | RigidbodyConstraints::FreezeRotation)
                          : (constraints & ~RigidbodyConstraints::FreezeRotation));
}

// Reads Bullet's value without a sync, so field or transform edits still waiting for one do not
// show here.
Vector3 Rigidbody::velocity() const {
    if (!m_proxy) return Vector3(0);
    return FromBt(m_proxy->body->getLinearVelocity());
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (Refuse(*this, "velocity", v)) return;
    SKY_BODY_OR();
    // Tested after the sync, so an isKinematic field that was changed directly already counts.
    if (m_proxy->kinematic) return;
    // Bullet stores the velocity as given, so the axis factor is applied by hand: (3, 2, 0) with
    // factor (1, 0, 1) becomes (3, 0, 0).
    body.setLinearVelocity(ToBt(v) * body.getLinearFactor());
    // A sleeping body is not integrated; without waking it the new velocity would have no visible
    // effect.
    body.activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    if (!m_proxy) return Vector3(0);
    return FromBt(m_proxy->body->getAngularVelocity());
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (Refuse(*this, "angular velocity", w)) return;
    SKY_BODY_OR();
    if (m_proxy->kinematic) return;
    body.setAngularVelocity(ToBt(w) * body.getAngularFactor());
    body.activate(true);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    if (!m_proxy) return Vector3(0);
    const btRigidBody& body = *m_proxy->body;
    // Bullet expects the offset from the body's origin in world axes and returns v + w x offset.
    // At rest but spinning at (0, 2, 0), a point at offset (1, 0, 0) moves at (0, 0, -2).
    return FromBt(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getWorldTransform().getOrigin()));
}

Vector3 Rigidbody::position() const {
    if (!m_proxy) return transform().position();
    // A queued move reads back as its target before the step has carried it out.
    if (m_proxy->pendingPosition) return m_proxy->pendingPos;
    return FromBt(m_proxy->body->getWorldTransform().getOrigin());
}

Quaternion Rigidbody::rotation() const {
    if (!m_proxy) return transform().rotation();
    if (m_proxy->pendingRotation) return m_proxy->pendingRot;
    return FromBt(m_proxy->body->getWorldTransform().getRotation());
}

void Rigidbody::SetPosition(const Vector3& p) {
    if (Refuse(*this, "position", p)) return;
    transform().SetPosition(p);
    if (m_proxy) {
        // Drops a queued MovePosition, which would otherwise still be pending after the teleport.
        // A queued rotation is kept.
        m_proxy->pendingPosition = false;
        if (auto* im = FindImpl(*this)) im->SyncBody(*m_proxy);
    }
}

void Rigidbody::SetRotation(const Quaternion& q) {
    if (!IsFinite(q)) {
        LogError("Rigidbody on '" + gameObject().name() + "': rotation is not finite; ignored");
        return;
    }
    transform().SetRotation(q);
    if (m_proxy) {
        m_proxy->pendingRotation = false;
        if (auto* im = FindImpl(*this)) im->SyncBody(*m_proxy);
    }
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (Refuse(*this, "target position", p)) return;
    if (!m_proxy) {
        transform().SetPosition(p);
        return;
    }
    // Nothing moves yet. A second call before the target is consumed replaces the first.
    m_proxy->pendingPosition = true;
    m_proxy->pendingPos = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!IsFinite(q)) {
        LogError("Rigidbody on '" + gameObject().name() + "': target rotation is not finite; ignored");
        return;
    }
    if (!m_proxy) {
        transform().SetRotation(q);
        return;
    }
    m_proxy->pendingRotation = true;
    // Stored at unit length, so rotation() returns the normalised target and not the exact input.
    m_proxy->pendingRot = glm::normalize(q);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (Refuse(*this, "force", force)) return;
    SKY_BODY_OR();
    if (m_proxy->kinematic) return;
    btVector3 f = ToBt(force);
    float m = m_proxy->validMass;
    switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    // Bullet divides by mass, so multiplying first cancels it: 5 m/s² on 2 kg is applied as 10 N
    // and yields 5 m/s².
    case ForceMode::Acceleration: body.applyCentralForce(f * m); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    // Same cancelling for an impulse: 3 m/s on 2 kg becomes 6 N s, which changes the velocity by 3
    // m/s.
    case ForceMode::VelocityChange: body.applyCentralImpulse(f * m); break;
    }
    body.activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    // rotation() gives the queued target if there is one. The finite check and the kinematic test
    // are left to AddForce.
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (Refuse(*this, "force", force) || Refuse(*this, "force position", worldPoint)) return;
    SKY_BODY_OR();
    if (m_proxy->kinematic) return;
    // The lever arm from the body's origin; Bullet adds the torque rel x f. A force of (0, 10, 0)
    // at offset (1, 0, 0) turns the body with (0, 0, 10).
    btVector3 f = ToBt(force), rel = ToBt(worldPoint) - body.getWorldTransform().getOrigin();
    float m = m_proxy->validMass;
    switch (mode) {
    case ForceMode::Force: body.applyForce(f, rel); break;
    case ForceMode::Acceleration: body.applyForce(f * m, rel); break;
    case ForceMode::Impulse: body.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: body.applyImpulse(f * m, rel); break;
    }
    body.activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (Refuse(*this, "torque", torque)) return;
    SKY_BODY_OR();
    if (m_proxy->kinematic) return;
    btVector3 t = ToBt(torque);
    // The mass-independent modes scale by the inertia so every body turns alike.
    btMatrix3x3 inertia = body.getInvInertiaTensorWorld().inverse();
    switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    // Bullet multiplies torque by the inverse inertia, which leaves t as the angular acceleration.
    case ForceMode::Acceleration: body.applyTorque(inertia * t); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    // Written straight to the velocity, so inertia plays no part; the angular factor must be
    // applied here because the setter does not do it.
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor()); break;
    }
    body.activate(true);
}

Vector3 Rigidbody::worldCenterOfMass() const { return position(); }

bool Rigidbody::IsSleeping() const {
    // Unregistered and kinematic bodies report false, whatever their motion.
    return m_proxy && !m_proxy->kinematic && !m_proxy->body->isActive();
}

void Rigidbody::Sleep() {
    SKY_BODY_OR();
    if (m_proxy->kinematic) return;
    // Velocities are cleared first, or the body would resume its old motion when woken.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    SKY_BODY_OR();
    if (!m_proxy->kinematic) body.activate(true);
}

#undef SKY_BODY_OR

}  // namespace sky
