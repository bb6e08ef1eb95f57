// Scene queries: rays, lines, sphere casts, sphere overlaps, and the static geometry export.
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace sky {

using namespace detail;

namespace {

// The filter every query applies to one collider.
struct QueryFilter {
    // Callers build this by brace initialization with the mask first and then the flag that
    // ReportsTriggers works out, so the order of the two fields matters.
    LayerMask mask;
    bool triggers;
    // A collider whose shape could not be built is refused whatever the mask says, because there
    // is nothing to test it against.
    bool Accepts(const ColliderProxy& c) const { return c.hasShape && mask.Contains(c.layer) && (triggers || !c.trigger); }
    // Broadphase check of one Bullet object (bodies are checked per child on a hit).
    bool Accepts(const btBroadphaseProxy* proxy) const {
        // The layer is packed into the proxy's bits as a plain layer number, so a whole object can
        // be refused without reading its collider.
        const int bits = QueryBitsOf(proxy);
        if (!(bits & kQueryable)) return false;
        // Children are never triggers; a body of mixed layers is filtered child by child.
        if (bits & kQueryCompound) return !(bits & kQueryOneLayer) || mask.Contains(bits & kQueryLayerBits);
        return mask.Contains(bits & kQueryLayerBits) && (triggers || !(bits & kQueryTrigger));
    }
};

// Where Bullet holds the collider now, with its last valid dimensions.
WorldShape BulletShape(const ColliderProxy& p) {
    // The dimensions are copied from the proxy, then position and rotation are overwritten with
    // Bullet's, so exact tests see the same pose as the ray or sweep that Bullet ran.
    WorldShape s = p.dimensions;
    // A collider that belongs to a body has no pose of its own in Bullet: its pose is the body's
    // times the child offset. With an unrotated body at x = 10 and a child offset of x = 2, the
    // child is at x = 12.
    btTransform pose = p.standalone() ? p.object->getWorldTransform()
                                      : p.body->body->getWorldTransform() * p.childLocal;
    s.position = FromBt(pose.getOrigin());
    s.rotation = FromBt(pose.getRotation());
    return s;
}

// Whether p lies in the object's broadphase bounds: a cheap test before the exact "starts
// inside" check of a ray hit, which most hits fail.
bool InBounds(const btCollisionObject* o, const Vector3& p) {
    const btBroadphaseProxy* h = o->getBroadphaseHandle();
    // With no bounds to test, the answer is the cautious one: true only costs the caller the exact
    // check, while false would skip it.
    if (!h) return true;
    return p.x >= h->m_aabbMin.x() && p.x <= h->m_aabbMax.x() && p.y >= h->m_aabbMin.y() && p.y <= h->m_aabbMax.y() &&
           p.z >= h->m_aabbMin.z() && p.z <= h->m_aabbMax.z();
}

// Checks the input that ray and sphere casts have in common. It logs at most one error, for the
// first bad value, and the caller turns false into "no hit".
bool CheckDirection(const char* query, const Vector3& origin, const Vector3& direction, float maxDistance) {
    if (!IsFinite(origin)) {
        LogError(std::string("Physics.") + query + ": origin " + Describe(origin) + " is not finite; no hit reported");
        return false;
    }
    // The limit is on the squared length, so directions shorter than 1e-6 are refused. Callers
    // normalize the direction next, which needs a usable length.
    if (!IsFinite(direction) || glm::length2(direction) < 1e-12f) {
        LogError(std::string("Physics.") + query + ": direction " + Describe(direction) +
                 " has no length or is not finite; no hit reported");
        return false;
    }
    // NaN is tested by itself because NaN < 0 is false. Infinity passes and is cut down later by
    // RayLengthLimit; 0 passes too, and the callers then return a miss without an error.
    if (std::isnan(maxDistance) || maxDistance < 0) {
        LogError(std::string("Physics.") + query + ": maxDistance " + std::to_string(maxDistance) +
                 " must be 0 or more; no hit reported");
        return false;
    }
    return true;
}

bool CheckSphereArgs(const char* query, const Vector3& center, float radius) {
    if (!IsFinite(center)) {
        LogError(std::string("Physics.") + query + ": position " + Describe(center) + " is not finite; nothing reported");
        return false;
    }
    // Infinity is refused here, unlike for a cast's distance, because nothing clips a radius
    // later.
    if (!std::isfinite(radius) || radius < 0) {
        LogError(std::string("Physics.") + query + ": radius " + std::to_string(radius) +
                 " must be a finite number, 0 or more; nothing reported");
        return false;
    }
    return true;
}

// Keeps the nearest accepted hit. Bullet asks needsCollision for each object whose bounds the ray
// crosses, then calls addSingleResult for hits nearer than m_closestHitFraction. Returning that
// fraction unchanged refuses a hit and leaves the ray at its full remaining length.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    Vector3 origin;
    int bestChild = -1;
    btVector3 normal;
    ClosestRay(QueryFilter f, const Vector3& o) : filter(f), origin(o) {
        // Mesh triangles struck from behind are not reported.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        // For a compound shape Bullet puts the child's index in m_triangleIndex; for a mesh the
        // same field holds a triangle index. ColliderOf turns the object and this number into a
        // collider.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // A standalone collider passed the filter in the broadphase and can only contain the
        // origin when its bounds do: most hits need nothing more than the proxy.
        const bool compound = (QueryBitsOf(o->getBroadphaseHandle()) & kQueryCompound) != 0;
        const bool maybeInside = InBounds(o, origin);
        if (compound || maybeInside) {
            ColliderProxy* c = PhysicsWorld::Impl::ColliderOf(o, child);
            // A body with mixed layers passes the broadphase check as a whole, so the child that
            // was hit may still be on a layer outside the mask.
            if (!c || !filter.Accepts(*c)) return m_closestHitFraction;
            // The ray starts inside this collider, so the hit is dropped without shortening the
            // ray, and a collider farther along can still be found.
            if (maybeInside && ContainsPoint(BulletShape(*c), origin)) return m_closestHitFraction;
        }
        // No comparison with the earlier best is needed, since Bullet only reports hits nearer
        // than this fraction. Lowering it is what rules out everything farther away.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = o;
        bestChild = child;
        // The hit's collider is read once the ray is done: start fetching it while Bullet
        // goes on testing the rest of the ray.
        __builtin_prefetch(o->getUserPointer());
        // A normal given in the object's space is only rotated, not moved, so the basis is used
        // and not the full transform.
        normal = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    // Null until a hit has been accepted. The collider is looked up here, once, and not for each
    // nearer hit during the ray.
    ColliderProxy* Best() const { return m_collisionObject ? PhysicsWorld::Impl::ColliderOf(m_collisionObject, bestChild) : nullptr; }
};

// Collects one hit per collider. It never lowers m_closestHitFraction, so Bullet goes on along the
// whole ray and reports far hits as well as near ones, in no useful order; RaycastAll sorts them
// afterwards.
struct AllRay final : btCollisionWorld::RayResultCallback {
    struct Hit {
        ColliderProxy* collider;
        float fraction;
        btVector3 normal;
    };
    QueryFilter filter;
    Vector3 origin;
    std::vector<Hit> hits;
    AllRay(QueryFilter f, const Vector3& o) : filter(f), origin(o) { m_flags = btTriangleRaycastCallback::kF_FilterBackfaces; }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = PhysicsWorld::Impl::ColliderOf(r.m_collisionObject, child);
        // The bounds test comes first so that the exact containment test runs only for the few
        // colliders that could hold the origin.
        if (!c || !filter.Accepts(*c) || (InBounds(r.m_collisionObject, origin) && ContainsPoint(BulletShape(*c), origin)))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A mesh can report several triangles for one ray. If the same collider comes in at
        // fraction 0.6 and then at 0.2, its single entry ends up as 0.2 with that hit's normal.
        auto it = std::find_if(hits.begin(), hits.end(), [c](const Hit& h) { return h.collider == c; });
        if (it == hits.end()) hits.push_back({c, r.m_hitFraction, n});
        else if (r.m_hitFraction < it->fraction) *it = {c, r.m_hitFraction, n};
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }
};

// Whether a sphere at `center` already overlaps the collider (those are not sphere-cast hits).
bool SphereOverlapsAtStart(btCollisionWorld& world, btCollisionObject& probe, const ColliderProxy& c, const Vector3& center,
                           float radius) {
    if (c.geometry.shape != ColliderShape::Mesh) {
        WorldShape s = BulletShape(c);
        // The small margin keeps a sphere that merely touches the collider from counting as
        // overlapping. With radius 0.5, a closest point 0.45 away is an overlap, while one exactly
        // 0.5 away is not and can still be a hit.
        return glm::length(ClosestPoint(s, center) - center) < radius - 1e-4f;
    }
    struct Any final : btCollisionWorld::ContactResultCallback {
        bool found = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                                 int) override {
            // Contact distance is negative when the shapes penetrate, so this is the same margin
            // as in the closed-form test above.
            if (cp.getDistance() < -1e-4f) found = true;
            return 0;
        }
    } any;
    // Only the pose is set here. SphereCast must have given the query sphere its radius before the
    // sweep starts.
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    world.contactPairTest(&probe, c.object.get(), any);
    return any.found;
}

// The sweep's counterpart of ClosestRay. It resolves the collider on each hit because the
// start-overlap test needs it, and so can keep the proxy itself as the best hit.
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    btCollisionWorld& world;
    btCollisionObject& probe;
    Vector3 origin;
    float radius;
    ColliderProxy* best = nullptr;
    btVector3 normal, point;
    ClosestSweep(QueryFilter f, btCollisionWorld& w, btCollisionObject& p, const Vector3& o, float r)
        : filter(f), world(w), probe(p), origin(o), radius(r) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = PhysicsWorld::Impl::ColliderOf(r.m_hitCollisionObject, child);
        if (!c || !filter.Accepts(*c)) return m_closestHitFraction;
        // This runs after the cheap filter since it may need a narrow-phase test. A refused
        // collider leaves the fraction alone, so the sweep can still find one behind it.
        if (SphereOverlapsAtStart(world, probe, *c, origin, radius)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // SphereCast passes this point on as a world-space position, with no further transform.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// Sphere overlaps: the broadphase lists the objects whose bounds meet the sphere's box, and an
// exact test against each collider's shape decides. Box, sphere and capsule are tested in
// closed form; meshes go through Bullet's narrow phase with the query sphere.
struct OverlapGather final : btBroadphaseAabbCallback {
    QueryFilter filter;
    btCollisionWorld& world;
    btCollisionObject& probe;
    Vector3 center;
    float radius;
    // The caller's vector, filled in broadphase order and possibly with repeats; OverlapSphere
    // sorts it and removes duplicates.
    std::vector<Collider*>& found;
    OverlapGather(QueryFilter f, btCollisionWorld& w, btCollisionObject& p, const Vector3& c, float r, std::vector<Collider*>& out)
        : filter(f), world(w), probe(p), center(c), radius(r), found(out) {}

    bool process(const btBroadphaseProxy* proxy) override {
        if (!filter.Accepts(proxy)) return true;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The user index says what the user pointer points to, so it must be checked before the
        // cast. Objects with neither tag add nothing.
        if (o->getUserIndex() == kTagCollider) {
            Consider(*static_cast<const ColliderProxy*>(o->getUserPointer()));
        } else if (o->getUserIndex() == kTagBody) {
            // The sphere met the bounds of the whole body, which says nothing about a single
            // child, so each child goes through the filter and the exact test.
            for (const ColliderProxy* child : static_cast<const BodyProxy*>(o->getUserPointer())->children) Consider(*child);
        }
        return true;
    }
    void Consider(const ColliderProxy& c) {
        if (filter.Accepts(c) && Touches(c)) found.push_back(c.collider);
    }
    bool Touches(const ColliderProxy& c) {
        if (c.geometry.shape != ColliderShape::Mesh) {
            const WorldShape s = BulletShape(c);
            // Squared lengths avoid a square root. Touching counts here, unlike at the start of a
            // sphere cast: with radius 0.5 and a closest point offset by (0.3, 0.4, 0), 0.25 <=
            // 0.25 is a hit.
            return glm::length2(ClosestPoint(s, center) - center) <= radius * radius;
        }
        struct Any final : btCollisionWorld::ContactResultCallback {
            bool found = false;
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // Zero distance is contact without penetration, so touching a mesh counts as it
                // does for the other shapes.
                if (cp.getDistance() <= 0) found = true;
                return 0;
            }
        } any;
        world.contactPairTest(&probe, c.object.get(), any);
        return any.found;
    }
};

}  // namespace

float PhysicsWorld::Impl::RayLengthLimit(const Vector3& origin) const {
    // Casts of unbounded length stop just beyond the farthest object: a huge segment would
    // cost Bullet precision in the hit fraction.
    btVector3 mn, mx;
    // These bounds are those of the last sync, so callers run EnsureSynced before asking for the
    // limit.
    broadphase->getBroadphaseAabb(mn, mx);
    // Per axis, the larger distance to the two bounds leads to the farthest corner. For bounds
    // from -10 to 10 on each axis and an origin at (20, 0, 0), that is (30, 10, 10), about 33.2
    // long, giving a limit of about 34.2.
    Vector3 a = glm::abs(origin - FromBt(mn)), b = glm::abs(origin - FromBt(mx));
    Vector3 far = glm::max(a, b);
    float d = glm::length(far);
    // If the bounds or the length are not finite, a fixed large length is used so that the cast
    // still gets a finite end point.
    return std::isfinite(d) ? d + 1.0f : 1e6f;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask layerMask, QueryTriggerInteraction triggers) {
    // The hit is cleared only on a miss: a hit on the collider it already names keeps its
    // reference as it is.
    auto miss = [&hit] {
        hit = RaycastHit{};
        return false;
    };
    if (!CheckDirection("Raycast", origin, direction, maxDistance)) return miss();
    Impl& im = *m_impl;
    im.EnsureSynced();
    Vector3 dir = glm::normalize(direction);
    float length = std::min(maxDistance, im.RayLengthLimit(origin));
    // Reached with maxDistance 0, which is valid input that cannot hit anything, so no error is
    // logged.
    if (length <= 0) return miss();
    Vector3 to = origin + dir * length;
    ClosestRay cb({layerMask, im.ReportsTriggers(triggers)}, origin);
    im.dynamics->rayTest(ToBt(origin), ToBt(to), cb);
    ColliderProxy* best = cb.Best();
    if (!best) return miss();
    // Bullet's fraction runs from 0 to 1 along the clipped segment, so it must be scaled by the
    // clipped length and not by maxDistance: fraction 0.2 of a 50 metre segment is 10 metres.
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = Vec::Normalized(FromBt(cb.normal));
    im.FillHit(*best, hit);
    return true;
}

// Returns the grid over colliders at rest, building it on demand, or null while static colliders
// have changed too recently. Callers need another way to answer when it is null.
StaticGrid* PhysicsWorld::Impl::CurrentStaticGrid() {
    if (staticGridValid) return &staticGrid;
    // Waiting for kQuietSyncs syncs without a static change avoids rebuilding the grid over and
    // over while a scene is loading or being edited.
    if (syncCount - staticChangedAt < kQuietSyncs) return nullptr;
    std::vector<StaticGrid::Item> items;
    // Only static colliders off the moving list go in, with their bounds copied. What is left out
    // here has to be tested separately, as the Raycast overload without a hit does with the bodies
    // and movingStandalone.
    for (const auto& c : colliders)
        if (c->object && c->addedStatic && c->movingIndex == ColliderProxy::kNotHot)
            if (const btBroadphaseProxy* h = c->object->getBroadphaseHandle()) items.push_back({c->object.get(), h->m_aabbMin, h->m_aabbMax});
    staticGrid.Build(std::move(items));
    staticGridValid = true;
    return &staticGrid;
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                           QueryTriggerInteraction triggers) {
    // Whether anything is hit does not depend on the order candidates are tested in (a hit
    // refused for starting inside its collider is refused whenever it comes), so this answers
    // as the overload with a hit does, stopping at the first accepted hit.
    if (!CheckDirection("Raycast", origin, direction, maxDistance)) return false;
    Impl& im = *m_impl;
    im.EnsureSynced();
    Vector3 dir = glm::normalize(direction);
    float length = std::min(maxDistance, im.RayLengthLimit(origin));
    if (length <= 0) return false;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    ClosestRay cb({layerMask, im.ReportsTriggers(triggers)}, origin);
    StaticGrid* grid = im.CurrentStaticGrid();
    // Without a grid, the ordinary nearest-hit ray gives the same yes or no, only without stopping
    // early.
    if (!grid) {
        im.dynamics->rayTest(from, to, cb);
        return cb.Best() != nullptr;
    }
    const btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
    const btVector3 delta = to - from;
    // The ray as Bullet's broadphase holds it, to test each object's broadphase bounds exactly
    // as its tree walk does: a mesh's ray test can report a hit a hair outside the mesh's
    // bounds, which the walk never reaches, so a looser test could answer differently.
    btVector3 rayDir = delta;
    // The direction must have unit length so that the distances along the ray compared with
    // lambdaMax are in metres.
    rayDir.normalize();
    // A zero component would mean dividing by zero, so a huge number stands in for the inverse on
    // an axis along which the ray does not move.
    const btVector3 inverse(rayDir[0] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / rayDir[0],
                            rayDir[1] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / rayDir[1],
                            rayDir[2] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / rayDir[2]);
    // For each axis, the sign picks which of the two bounds the ray meets first.
    const unsigned int signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
    // The dot product of the unit direction and the segment is the segment's length. For delta (3,
    // 0, 4) the direction is (0.6, 0, 0.8) and the result is 1.8 + 3.2 = 5.
    const btScalar lambdaMax = rayDir.dot(delta);
    // As Bullet's broadphase does for each object whose bounds the ray crosses.
    auto test = [&](const btCollisionObject* object) {
        // The cast is needed because rayTestSingle takes a non-const object.
        auto* o = const_cast<btCollisionObject*>(object);
        btBroadphaseProxy* h = o->getBroadphaseHandle();
        if (!h) return false;
        // This reads the tree leaf's volume, not the proxy's own bounds, which can be tighter. The
        // cast relies on the broadphase being Bullet's dynamic tree.
        const btDbvtVolume& leaf = static_cast<btDbvtProxy*>(h)->leaf->volume;
        btVector3 bounds[2] = {leaf.Mins(), leaf.Maxs()};
        btScalar tmin = 1;
        if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax)) return false;
        if (!cb.needsCollision(h)) return false;
        btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(), cb);
        // A narrow-phase hit may have been refused by the callback, so the answer is whether one
        // was accepted. The callback is shared by all tests, which works because the search ends
        // at the first true.
        return cb.Best() != nullptr;
    };
    bool found = false;
    // When Visit returns false the grid has not settled this ray, so the full ray test answers
    // instead.
    if (!grid->Visit(from, to, found, [&](const StaticGrid::Item& it) { return test(it.object); })) {
        im.dynamics->rayTest(from, to, cb);
        return cb.Best() != nullptr;
    }
    if (found) return true;
    // Moving objects' broadphase leaves are fattened beyond their bounds, and a mesh's ray test
    // reaches a little past its bounds: only the leaf test decides for them.
    for (const auto& b : im.bodies)
        if (b->inWorld && test(b->body.get())) return true;
    // Colliders without a body that are on the moving list were kept out of the grid, so they are
    // tested here one by one.
    for (const ColliderProxy* p : im.movingStandalone)
        if (test(p->object.get())) return true;
    return false;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 LayerMask layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    if (!CheckDirection("RaycastAll", origin, direction, maxDistance)) return out;
    Impl& im = *m_impl;
    im.EnsureSynced();
    Vector3 dir = glm::normalize(direction);
    float length = std::min(maxDistance, im.RayLengthLimit(origin));
    if (length <= 0) return out;
    AllRay cb({layerMask, im.ReportsTriggers(triggers)}, origin);
    im.dynamics->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    // Equal fractions are ordered by id, so colliders hit at the same distance come out in the
    // same order each time.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const AllRay::Hit& a, const AllRay::Hit& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->id < b.collider->id;
    });
    for (const auto& h : cb.hits) {
        RaycastHit hit;
        hit.distance = h.fraction * length;
        hit.point = origin + dir * hit.distance;
        hit.normal = Vec::Normalized(FromBt(h.normal));
        im.FillHit(*h.collider, hit);
        out.push_back(hit);
    }
    return out;
}

bool PhysicsWorld::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask layerMask,
                            QueryTriggerInteraction triggers) {
    // Checked here and not left to Raycast, so the error names Linecast and shows both end points.
    if (!IsFinite(start) || !IsFinite(end)) {
        hit = RaycastHit{};
        LogError("Physics.Linecast: start " + Describe(start) + " or end " + Describe(end) + " is not finite; no hit reported");
        return false;
    }
    Vector3 d = end - start;
    float length = glm::length(d);
    // A segment of no length (a bullet that has not moved this frame) crosses nothing.
    if (length < 1e-7f) {
        hit = RaycastHit{};
        return false;
    }
    // The segment becomes a unit direction and a maximum distance. From (0, 0, 0) to (0, 3, 4)
    // that is direction (0, 0.6, 0.8) and distance 5, so hit.distance is in metres from start.
    return Raycast(start, d / length, hit, length, layerMask, triggers);
}

bool PhysicsWorld::Linecast(const Vector3& start, const Vector3& end, LayerMask layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Linecast(start, end, hit, layerMask, triggers);
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    // A sphere this small is cast as a ray. This comes before the hit is cleared, because Raycast
    // handles the old hit itself. NaN and negative radii fail the condition and get their own
    // error below.
    if (std::isfinite(radius) && radius >= 0 && radius < 1e-5f) return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    // Cleared up front, so every later return of false leaves an empty hit.
    hit = RaycastHit{};
    if (!CheckDirection("SphereCast", origin, direction, maxDistance)) return false;
    if (!std::isfinite(radius) || radius < 0) {
        LogError("Physics.SphereCast: radius " + std::to_string(radius) + " must be a finite number, 0 or more; no hit reported");
        return false;
    }
    Impl& im = *m_impl;
    im.EnsureSynced();
    Vector3 dir = glm::normalize(direction);
    // The limit is extended by the radius because it was measured for a point, while here a
    // sphere's centre travels.
    float length = std::min(maxDistance, im.RayLengthLimit(origin) + radius);
    if (length <= 0) return false;
    // The query sphere is shared by all sphere queries of this world, so each must set the radius
    // before use; the start-overlap test during the sweep depends on it too.
    im.querySphere.setUnscaledRadius(radius);
    ClosestSweep cb({layerMask, im.ReportsTriggers(triggers)}, *im.dynamics, im.queryObject, origin, radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    im.dynamics->convexSweepTest(&im.querySphere, from, to, cb);
    if (!cb.best) return false;
    // The fraction is of the path of the sphere's centre, so this is how far the centre moved, not
    // the distance to hit.point.
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = FromBt(cb.point);
    hit.normal = Vec::Normalized(FromBt(cb.normal));
    im.FillHit(*cb.best, hit);
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (!CheckSphereArgs("OverlapSphere", center, radius)) return out;
    Impl& im = *m_impl;
    im.EnsureSynced();
    // A zero radius is raised to a tiny one, so that a point query still has a sphere and a box
    // with some size to test.
    const float r = std::max(radius, 1e-5f);
    im.querySphere.setUnscaledRadius(r);
    im.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapGather gather({layerMask, im.ReportsTriggers(triggers)}, *im.dynamics, im.queryObject, center, r, out);
    const btVector3 extent(r, r, r);
    // The box is only a first pass. For radius 2, a small collider near the offset (1.9, 1.9, 1.9)
    // meets the box but is about 3.3 from the centre, and the exact test refuses it.
    im.broadphase->aabbTest(ToBt(center) - extent, ToBt(center) + extent, gather);
    if (out.size() > 1) {
        // Sorting gives the stable order and also puts repeats of a collider side by side, which
        // std::unique needs to remove them.
        std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, LayerMask layerMask, QueryTriggerInteraction triggers) {
    // OverlapSphere makes the same check again; doing it here first makes the error name
    // CheckSphere and keeps it to one.
    if (!CheckSphereArgs("CheckSphere", center, radius)) return false;
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

int PhysicsWorld::CollectStaticGeometry(StaticGeometry& out, const StaticGeometryOptions& options) {
    std::vector<ColliderProxy*> chosen;
    for (auto& p : m_impl->colliders) {
        Collider& c = *p->collider;
        if (p->character || c.isTrigger) continue;
        Rigidbody* rb = c.attachedRigidbody();
        // Colliders of a kinematic body stay in; only those of a body that the simulation moves
        // are left out.
        if (rb && !rb->isKinematic) continue;
        if (!options.layers.Contains(c.gameObject().layer())) continue;
        if (options.scene && &c.gameObject().scene() != options.scene) continue;
        chosen.push_back(p.get());
    }
    // Same scene, same triangles in the same order.
    std::sort(chosen.begin(), chosen.end(), [](auto* a, auto* b) { return a->id < b->id; });
    int before = out.triangleCount();
    for (ColliderProxy* p : chosen) {
        Collider& c = *p->collider;
        WorldShape s;
        std::string error;
        // The component's current fields are tried first. If they give no valid shape, the last
        // geometry that worked is used with the current transform, and a collider with neither is
        // skipped.
        if (!ResolveShape(c.Geometry(), c.transform(), false, s, error) &&
            !(p->hasShape && ResolveShape(p->geometry, c.transform(), false, s, error)))
            continue;
        if (s.shape == ColliderShape::Mesh) {
            std::string meshError;
            if (!s.mesh->Validate(meshError)) continue;
        }
        // Counted from what out already holds, since triangles are appended and the caller may
        // pass in earlier results.
        size_t firstTriangle = out.indices.size() / 3;
        Tessellate(s, out.vertices, out.indices);
        size_t added = out.indices.size() / 3 - firstTriangle;
        // One entry per added triangle keeps this array, and the one below, in step with the index
        // list.
        out.triangleLayers.insert(out.triangleLayers.end(), added, c.gameObject().layer());
        out.triangleFacesOut.insert(out.triangleFacesOut.end(), added, s.shape == ColliderShape::Mesh ? 0 : 1);
        // Colliders that produced no triangles get no entry, so colliderCount counts real
        // contributors. If two colliders add 12 and 20 triangles to an empty out, the entries are
        // 0 and 12 and the method returns 32.
        if (added) out.colliderFirstTriangle.push_back(static_cast<int>(firstTriangle));
    }
    return out.triangleCount() - before;
}

}  // namespace sky
