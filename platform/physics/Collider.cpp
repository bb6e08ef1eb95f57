/*
 * Ties a collider's fields to the physics world and answers geometric questions about it. Enabling
 * registers the collider and disabling removes it; in between, m_proxy links it to its
 * physics-side state, and a null m_proxy means not registered. Setters write the field first, then
 * have the proxy synced. Bounds and nearest-point queries work from the fields even without a
 * proxy, while Raycast needs one.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace sky {

using namespace detail;

Collider::~Collider() = default;

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("material", &Collider::material).Op("SetIsTrigger", &Collider::SetIsTrigger);
}

void Collider::OnEnable() { world().System<PhysicsWorld>().impl().AddCollider(*this); }

void Collider::OnDisable() {
    if (auto* im = FindImpl(*this)) im->RemoveCollider(*this);
}

// Without a proxy there is nothing to sync; the new field values simply stay in place for later
// Geometry() calls.
void Collider::ApplyChanges() {
    if (!m_proxy) return;
    if (auto* im = FindImpl(*this)) im->SyncCollider(*m_proxy, true);
}

void Collider::SetIsTrigger(bool trigger) {
    isTrigger = trigger;
    ApplyChanges();
}

void Collider::SetMaterial(std::shared_ptr<PhysicMaterial> m) {
    material.asset = std::move(m);
    material.path.clear();
    ApplyChanges();
}

// While registered, the answer is the body the proxy is grouped under, which may be none.
// Otherwise the hierarchy is searched instead.
Rigidbody* Collider::attachedRigidbody() const {
    if (m_proxy) return m_proxy->body ? m_proxy->body->rb : nullptr;
    return GetComponentInParent<Rigidbody>();
}

namespace {
// The shape as the fields say now, or the last valid one when the fields are bad.
bool EffectiveShape(const Collider& c, const ColliderProxy* p, WorldShape& s) {
    // The error text is dropped here, so queries with bad fields stay quiet. With a radius of -1,
    // say, the proxy's stored geometry is resolved against the current transform, so the old shape
    // still follows the object.
    std::string error;
    bool upright = ComponentCast<CharacterController>(&c) != nullptr;
    if (ResolveShape(c.Geometry(), c.transform(), upright, s, error)) return true;
    return p && p->hasShape && ResolveShape(p->geometry, c.transform(), upright, s, error);
}
}  // namespace

Bounds Collider::bounds() const {
    WorldShape s;
    if (!EffectiveShape(*this, m_proxy, s)) return Bounds(transform().position(), Vector3(0));
    return ShapeBounds(s);
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    if (!IsFinite(position)) {
        LogError("Collider.ClosestPoint: position " + Describe(position) + " is not finite");
        return position;
    }
    WorldShape s;
    if (!EffectiveShape(*this, m_proxy, s)) return position;
    return detail::ClosestPoint(s, position);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // Reset first, so a false return never leaves data from an earlier cast in hit.
    hit = RaycastHit{};
    if (!m_proxy || !m_proxy->hasShape) return false;
    if (!IsFinite(ray.origin) || !IsFinite(ray.direction) || glm::length2(ray.direction) < 1e-12f || std::isnan(maxDistance) ||
        maxDistance < 0) {
        LogError("Collider.Raycast: the ray or distance is not valid; no hit reported");
        return false;
    }
    auto* im = FindImpl(*this);
    if (!im) return false;
    im->EnsureSynced();
    const ColliderProxy& p = *m_proxy;
    // Caps the length, since an infinite maxDistance would otherwise give an end point that is not
    // finite.
    float length = std::min(maxDistance, im->RayLengthLimit(ray.origin));
    Vector3 dir = glm::normalize(ray.direction);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * length);
    // A shape inside a compound body has no world pose of its own, so it is the body's pose times
    // the child's local one.
    btTransform pose = p.standalone() ? p.object->getWorldTransform() : p.body->body->getWorldTransform() * p.childLocal;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    // A temporary object carrying just this shape keeps other colliders, and the rest of a
    // compound, out of the test.
    btCollisionObject probe;
    probe.setCollisionShape(p.bulletShape());
    probe.setWorldTransform(pose);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    &probe, p.bulletShape(), pose, cb);
    if (!cb.hasHit()) return false;
    WorldShape s;
    // A ray that starts inside the shape counts as a miss.
    if (m_proxy->CurrentShape(s) && ContainsPoint(s, ray.origin)) return false;
    // The fraction runs from 0 to 1 along the ray and dir is unit length, so 0.25 of a 40 metre
    // ray is 10 metres.
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = Vec::Normalized(FromBt(cb.m_hitNormalWorld));
    im->FillHit(p, hit);
    return true;
}

Rigidbody* RaycastHit::rigidbody() const {
    const Collider* c = collider.Get();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    const Collider* c = collider.Get();
    if (!c) return nullptr;
    Rigidbody* rb = c->attachedRigidbody();
    return rb ? &rb->transform() : &c->transform();
}

GameObject* Collision::gameObject() const {
    if (rigidbody) return &rigidbody->gameObject();
    return collider ? &collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* go = gameObject();
    return go ? &go->transform() : nullptr;
}

}  // namespace sky
