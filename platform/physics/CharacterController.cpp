/*
 * Moves an upright capsule through the scene by sweeping it instead of by forces. Move first
 * pushes the capsule out of overlaps, then works out a lift, a sideways slide and a drop on a
 * local position, and commits the result once through MoveCharacter. The sweeps and the overlap
 * test go through two callbacks that leave out triggers and the capsule itself. SimpleMove adds
 * gravity on top of Move and keeps its fall speed between calls, relying on the grounded state to
 * reset it.
 */
#include "platform/physics/CharacterController.h"

#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace sky {

using namespace detail;

namespace {
constexpr int kSlideIterations = 4;

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl& impl;
    const ColliderProxy& self;
    btVector3 dir;
    btVector3 normal{0, 1, 0}, point{0, 0, 0};
    SweepCallback(const PhysicsWorld::Impl& i, const ColliderProxy& s, const btVector3& d) : impl(i), self(s), dir(d) {}
    // This replaces Bullet's own group and mask test. Objects with neither tag are passed over;
    // whether the two colliders may interact is decided later, when the child that was hit is
    // known.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self.object.get()) return false;
        if (o->getUserIndex() == kTagCollider && static_cast<const ColliderProxy*>(o->getUserPointer())->trigger) return false;
        return o->getUserIndex() == kTagCollider || o->getUserIndex() == kTagBody;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we slide along or move away from do not stop the sweep.
        if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = PhysicsWorld::Impl::ColliderOf(r.m_hitCollisionObject, child);
        if (!c || c->trigger || c == &self || !impl.CollidersInteract(self, *c)) return m_closestHitFraction;
        // Shrinking the fraction makes Bullet drop anything farther away, so the last hit accepted
        // is the nearest one.
        m_closestHitFraction = r.m_hitFraction;
        normal = n.normalized();
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const ColliderProxy& self;
    float deepest = 0;
    btVector3 push{0, 0, 0};
    PenetrationCallback(const PhysicsWorld::Impl& i, const ColliderProxy& s) : impl(i), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self.object.get()) return false;
        if (o->getUserIndex() == kTagCollider && static_cast<const ColliderProxy*>(o->getUserPointer())->trigger) return false;
        return o->getUserIndex() == kTagCollider || o->getUserIndex() == kTagBody;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0, const btCollisionObjectWrapper* w1,
                             int, int i1) override {
        // Distance is negative in an overlap. Only the deepest contact is kept, and anything
        // shallower than 0.00001 is treated as mere touching.
        float d = cp.getDistance();
        if (d >= -1e-5f || d >= deepest) return 0;
        bool selfFirst = w0->getCollisionObject() == self.object.get();
        ColliderProxy* c = PhysicsWorld::Impl::ColliderOf(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                                          selfFirst ? i1 : i0);
        if (!c || c->trigger || !impl.CollidersInteract(self, *c)) return 0;
        // The normal points from the second object to the first.
        btVector3 towardsSelf = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        deepest = d;
        // The small extra leaves the surfaces just apart: an overlap of 0.02 gives a push of
        // 0.0201.
        push = towardsSelf * (-d + 1e-4f);
        return 0;
    }
};
}  // namespace

PhysicsWorld::Impl::SweepResult PhysicsWorld::Impl::SweepCapsule(const ColliderProxy& self, const btConvexShape& shape,
                                                                 const Vector3& from, const Vector3& delta) const {
    SweepResult out;
    float length = glm::length(delta);
    // Also guards the division below, which has no direction for a zero delta.
    if (length < 1e-7f) return out;
    SweepCallback cb(*this, self, ToBt(delta / length));
    dynamics->convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), ToBt(from)),
                              btTransform(btQuaternion::getIdentity(), ToBt(from + delta)), cb);
    if (!cb.hasHit()) return out;
    out.hit = true;
    out.distance = cb.m_closestHitFraction * length;
    out.normal = FromBt(cb.normal);
    out.point = FromBt(cb.point);
    return out;
}

// Returns a corrected centre without moving anything for good. contactTest reads the object's own
// transform, so the object is set to each trial place and put back at the end. Each round resolves
// only the deepest contact, which may uncover another; after four rounds the last position is
// returned even if some overlap remains.
Vector3 PhysicsWorld::Impl::Depenetrate(ColliderProxy& self, const Vector3& position) {
    Vector3 p = position;
    btTransform saved = self.object->getWorldTransform();
    for (int i = 0; i < 4; ++i) {
        self.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
        PenetrationCallback cb(*this, self);
        dynamics->contactTest(self.object.get(), cb);
        if (cb.deepest >= 0) break;
        p += FromBt(cb.push);
    }
    self.object->setWorldTransform(saved);
    return p;
}

void PhysicsWorld::Impl::MoveCharacter(ColliderProxy& self, const Vector3& newCenter) {
    Transform& t = self.collider->transform();
    Vector3 oldCenter = FromBt(self.object->getWorldTransform().getOrigin());
    // Moves by the difference of the centres, because the object's origin need not be the
    // capsule's centre. With the centre 1 above the feet, a centre going from 1 to 1.3 lifts the
    // origin from 0 to 0.3.
    t.SetPosition(t.position() + (newCenter - oldCenter));
    PlaceStandalone(self, true);
}

int CharacterController::Move(const Vector3& motion) {
    if (!detail::IsFinite(motion)) {
        LogError("CharacterController on '" + gameObject().name() + "': motion " + Describe(motion) + " is not finite; not moved");
        return CollisionFlags::None;
    }
    ColliderProxy* proxy = PhysicsAccess::Proxy(*this);
    auto* im = proxy ? FindImpl(*this) : nullptr;
    if (!im || !proxy->hasShape || !proxy->object) {
        LogWarning("CharacterController on '" + gameObject().name() + "': Move called while the controller is not active");
        return CollisionFlags::None;
    }
    im->EnsureSynced();
    ColliderProxy& self = *proxy;
    float dt = world().time.deltaTime;
    // A motion this short reports the flags of the last completed move. With minMoveDistance at 0
    // even a zero motion runs on, including the push out of overlaps.
    if (glm::length(motion) < std::max(0.0f, minMoveDistance)) {
        m_velocity = Vector3(0);
        return m_flags;
    }

    WorldShape shape;
    std::string error;
    ResolveShape(self.geometry, Vector3(0), Quaternion(1, 0, 0, 0), self.scale, true, shape, error);
    // Bullet's height is that of the cylinder between the two round ends, without the caps.
    btCapsuleShape capsule(std::max(shape.radius, 1e-3f), shape.halfHeight * 2);
    const float skin = std::max(0.0f, skinWidth);
    // Compared with the upward part of a unit normal: a limit of 45 degrees gives 0.707, so a
    // normal with y 0.8 is walkable and one with 0.6 is not.
    const float cosLimit = std::cos(Mathf::Clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
    const Vector3 up = Vec3::Up;

    const Vector3 start = FromBt(self.object->getWorldTransform().getOrigin());
    const Vector3 horizontal(motion.x, 0, motion.z);
    const float vertical = motion.y;
    // Casts `length` metres along `dir` plus the skin, so surfaces within the skin count as
    // touched; the returned move keeps the skin free.
    struct Cast {
        bool hit;
        float moved;
        Vector3 normal;
    };
    auto cast = [&](const Vector3& from, const Vector3& dir, float length) {
        auto h = im->SweepCapsule(self, capsule, from, dir * (length + skin));
        if (!h.hit) return Cast{false, length, Vector3(0)};
        // For a length of 0.1 and a skin of 0.08 the sweep covers 0.18. A hit at 0.12 allows a
        // move of 0.04; one at 0.05 is already within the skin and allows none.
        return Cast{true, Mathf::Clamp(h.distance - skin, 0.0f, length), h.normal};
    };

    // One attempt: up (step and upward motion), across with sliding, then down.
    auto attempt = [&](float step, Vector3& pos) {
        int flags = CollisionFlags::None;
        float upDistance = step + std::max(0.0f, vertical);
        float raised = 0;
        if (upDistance > 0) {
            Cast h = cast(pos, up, upDistance);
            raised = h.moved;
            // A ceiling that only cuts the step lift short is not reported, since the caller asked
            // for no upward motion.
            if (h.hit && vertical > 0) flags |= CollisionFlags::Above;
            pos += up * raised;
        }
        Vector3 remaining = horizontal;
        for (int i = 0; i < kSlideIterations && glm::length(remaining) > 1e-6f; ++i) {
            float len = glm::length(remaining);
            Vector3 dir = remaining / len;
            Cast h = cast(pos, dir, len);
            pos += dir * h.moved;
            if (!h.hit) break;
            Vector3 n = h.normal;
            if (n.y < cosLimit) {
                // Too steep to walk: a wall, whatever its tilt.
                flags |= CollisionFlags::Sides;
                // Flattening the normal keeps the slide level, so a steep face cannot turn
                // sideways motion into climbing. A walkable slope keeps its tilt, and the slide
                // follows it up.
                n.y = 0;
                if (glm::length2(n) < 1e-8f) break;
                n = glm::normalize(n);
            }
            // What is left loses its part into the surface. With 0.75 left along x and a normal of
            // (-0.8, 0, 0.6), the slide goes on with (0.27, 0, 0.36).
            remaining = dir * (len - h.moved);
            remaining -= n * glm::dot(remaining, n);
        }
        // Only the lift made for stepping is taken back, while a jump's height stays: raised 0.5
        // with vertical 0.2 leaves 0.3 to come down.
        float stepPart = std::max(0.0f, raised - std::max(0.0f, vertical));
        float downDistance = stepPart + std::max(0.0f, -vertical);
        bool steepLanding = false;
        // With nothing to go down there is no cast and Below stays unset, so a caller standing
        // still must pass some downward motion to be told of the ground.
        if (downDistance > 0) {
            Cast h = cast(pos, -up, downDistance);
            pos -= up * h.moved;
            if (h.hit) {
                if (h.normal.y >= cosLimit - 1e-4f) flags |= CollisionFlags::Below;
                else {
                    flags |= CollisionFlags::Sides;
                    steepLanding = true;
                }
            }
        }
        return std::make_pair(flags, steepLanding && stepPart > 0);
    };

    Vector3 pos = im->Depenetrate(self, start);
    Vector3 stepped = pos;
    // Stepping needs sideways motion; a purely vertical move is not lifted first.
    float step = glm::length(horizontal) > 1e-6f ? std::max(0.0f, stepOffset) : 0.0f;
    auto [flags, steppedOntoSteep] = attempt(step, stepped);
    if (steppedOntoSteep) {
        // Stepping must not carry the character up a slope it could not walk.
        Vector3 flat = pos;
        // The retry starts again from the position before the step, and its flags replace those of
        // the first attempt.
        flags = attempt(0, flat).first;
        stepped = flat;
    }
    im->MoveCharacter(self, stepped);
    // Taken from the distance really covered, so a blocked move gives a lower speed than asked
    // for; the push out of overlaps counts too.
    m_velocity = dt > 0 ? (stepped - start) / dt : Vector3(0);
    m_flags = flags;
    return flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    if (!detail::IsFinite(speed)) {
        LogError("CharacterController on '" + gameObject().name() + "': speed " + Describe(speed) + " is not finite; not moved");
        return isGrounded();
    }
    float dt = world().time.deltaTime;
    auto* pw = world().FindSystem<PhysicsWorld>();
    float g = pw ? pw->gravity().y : -9.81f;
    // Clearing the fall speed on the ground stops it from building up while standing. Gravity is
    // still added afterwards: at -9.81 and 0.02 s this gives -0.196 m/s, a downward motion of
    // about 0.004 that lets Move find the ground. The y of `speed` is not used.
    if (isGrounded()) m_fallSpeed = 0;
    m_fallSpeed += g * dt;
    Move(Vector3(speed.x * dt, m_fallSpeed * dt, speed.z * dt));
    return isGrounded();
}

}  // namespace sky
