#pragma once
// The Bullet side of PhysicsWorld: one proxy per registered collider and rigid body, the
// filters that apply layers and ignored pairs, and the trigger/contact pair bookkeeping.
// Module internal.
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/Bullet.h"
#include "platform/physics/detail/ShapeMath.h"
#include "platform/physics/detail/StaticGrid.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sky::detail {

// What a Bullet object's user pointer points at, kept in its user index.
enum ObjectTag : int { kTagNone = 0, kTagCollider = 1, kTagBody = 2 };

// What queries filter on, kept in bits 8-16 of the object's broadphase collision filter mask so
// the broadphase pass of a query decides from the proxy it already holds: the layer (bits 0-4)
// and trigger flag of a standalone collider; for a body, whether it has children (filtered one
// by one on a hit) and, when they all share one layer, that layer (kQueryOneLayer). Without it a
// query would sweep into every body it passes, its own included: a bullet's sweep starts
// inside its own sphere, and Bullet's narrow phase pays a penetration solve to find that out.
// Pairs are filtered by our overlap callback, never by masks, and every other bit stays set, so
// Bullet's own group/mask tests still pass everything.
enum QueryBits : int {
    kQueryLayerBits = 31,
    kQueryTrigger = 1 << 5,
    kQueryable = 1 << 6,
    kQueryCompound = 1 << 7,
    kQueryOneLayer = 1 << 8,
    kQueryAllBits = (1 << 9) - 1
};
constexpr int kQueryBitsShift = 8;
inline int QueryFilterMask(int queryBits) {
    return (btBroadphaseProxy::AllFilter & ~(kQueryAllBits << kQueryBitsShift)) | (queryBits << kQueryBitsShift);
}
inline int QueryBitsOf(const btBroadphaseProxy* proxy) {
    return (proxy->m_collisionFilterMask >> kQueryBitsShift) & kQueryAllBits;
}

struct BodyProxy;

struct ColliderProxy {
    Collider* collider = nullptr;
    // A reference to the collider kept here, beside everything a ray hit reads, so filling a
    // hit copies it without touching the collider's own memory.
    Ref<Collider> self;
    Transform* transform = nullptr;  // the collider's, cached: queries report it
    uint64_t id = 0;
    size_t index = 0;  // in Impl::colliders
    bool character = false;
    BodyProxy* body = nullptr;  // the registered body it moves with
    bool attachDirty = true;

    // The last valid shape: description, scale, Bullet shape.
    bool hasShape = false;
    ColliderGeometry geometry;
    Vector3 scale{1, 1, 1};
    WorldShape dimensions;  // the valid shape's sizes, at the origin (queries pose it)
    std::shared_ptr<TriangleMesh> meshAsset;  // keeps a mesh's vertices alive for Bullet
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> scaledMesh;

    // Standalone Bullet object (static colliders, triggers, meshes, character controllers),
    // or a child of the body's compound.
    std::unique_ptr<btCollisionObject> object;
    int childIndex = -1;
    btTransform childLocal = btTransform::getIdentity();

    bool trigger = false;
    int layer = 0;
    const PhysicMaterial* material = nullptr;
    uint64_t poseVersion = UINT64_MAX;
    std::string reportedError;  // the last error logged for it, so a bad value logs once

    // Sync bookkeeping (see PhysicsWorld::Impl::SyncAll).
    static constexpr size_t kNotHot = SIZE_MAX;
    size_t hotIndex = kNotHot;      // in Impl::hotColliders
    uint64_t warmUntil = 0;         // checked every sync until this sync count
    Transform* watched = nullptr;   // the transform it watches while cold
    bool queued = false;            // in Impl::queuedColliders
    // Ray bookkeeping (see Impl::staticGrid): static when added, and where it is in
    // Impl::movingStandalone (a static one joins it the first time it moves).
    bool addedStatic = false;
    size_t movingIndex = kNotHot;

    bool standalone() const { return object != nullptr; }
    btCollisionShape* bulletShape() const { return scaledMesh ? scaledMesh.get() : shape.get(); }
    // The shape where the collider stands now (last valid description, current transform).
    bool CurrentShape(WorldShape& out) const;
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    uint64_t id = 0;
    size_t index = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<ColliderProxy*> attached;  // every collider that moves with it
    std::vector<ColliderProxy*> children;  // compound children, in compound order
    // Shapes of children reshaped since the last rebuild; the old compound may still use them.
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    bool compoundDirty = true;
    bool inWorld = false;

    // Settings as applied to Bullet.
    bool settingsApplied = false;
    float appliedMass = 0;
    float validMass = 1;
    bool kinematic = false;
    bool gravity = true;
    float drag = -1, angularDrag = -1;
    float dampingDt = 0;
    int constraints = -1;
    int layer = 0;

    uint64_t poseVersion = UINT64_MAX;
    bool pendingPosition = false, pendingRotation = false;
    Vector3 pendingPos{0, 0, 0};
    Quaternion pendingRot{1, 0, 0, 0};
    std::string reportedError;
};

class Dispatcher;

struct PairKey {
    uint64_t a, b;  // a < b: instance ids of the two colliders
    friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};

// One contact point of a pair, as seen from the pair's first collider (a).
struct RawContact {
    Vector3 onA{0, 0, 0}, onB{0, 0, 0};
    Vector3 normal{0, 0, 0};  // from b towards a
    float separation = 0;
};

// One enter/stay/exit of a pair, queued for delivery after the step.
struct PairEvent {
    enum Kind { Enter, Stay, Exit };
    Kind kind;
    PairKey key;
    bool trigger;
    Ref<Collider> a, b;
    uint32_t firstContact, contactCount;  // in DispatchState::contacts
    Vector3 impulse;
};

// Scratch of DispatchEvents, kept between steps so dispatching allocates nothing.
struct DispatchState {
    std::vector<PairEvent> events;
    std::vector<uint32_t> order;  // delivery order of events
    std::vector<RawContact> contacts;
    std::vector<Ref<Component>> receivers;
    Collision collision;
    uint64_t dropsAtQueue = 0;  // pairsDropped when the events were queued
    // The relative velocity (b's minus a's at the first contact) of the event being delivered.
    const PairEvent* velocityEvent = nullptr;
    Vector3 velocityOfBOnA{0, 0, 0};
};

struct PairState {
    Ref<Collider> a, b;
    bool trigger = false;
    uint64_t seenIn = 0;  // the collection (Impl::collections) that last saw it touch
    bool fresh = false;
    std::vector<RawContact> contacts;
    Vector3 impulse{0, 0, 0};
};

}  // namespace sky::detail

namespace sky {

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    World& world;

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<detail::Dispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;
    Vector3 gravity{0, -9.81f, 0};

    std::vector<std::unique_ptr<detail::ColliderProxy>> colliders;
    std::vector<std::unique_ptr<detail::BodyProxy>> bodies;

    uint32_t layerCollides[LayerMask::kLayerCount];
    std::set<std::pair<uint64_t, uint64_t>> ignoredPairs;
    std::unordered_map<detail::PairKey, detail::PairState, detail::PairKeyHash> pairs;
    uint64_t collections = 0;  // CollectPairs calls so far
    // Grows whenever a touching pair is dropped outside the step's own exit handling, so a
    // dispatch knows when a callback may have ended the pair it is delivering.
    uint64_t pairsDropped = 0;
    bool dispatching = false;  // DispatchEvents is delivering (callbacks may step again)

    uint64_t lastSyncFrame = UINT64_MAX;
    bool dirty = true;
    // Colliders checked at every sync: those moving with a body, character controllers, and
    // static colliders that changed in the last kWarmSyncs syncs (code that changes a collider
    // tends to change it again, field by field). The others are cold: they watch their
    // transforms and are queued when one moves or their layer changes.
    static constexpr uint64_t kWarmSyncs = 120;
    std::vector<detail::ColliderProxy*> hotColliders;
    std::vector<detail::ColliderProxy*> queuedColliders;
    std::vector<Transform*> walkStack;  // scratch of OnTransformChanged
    uint64_t syncCount = 0;
    float fixedDt = 0.02f;

    // Rays that only ask whether they hit take the standalone objects that never moved from a
    // grid (see StaticGrid) and test the rest, every body and every standalone object that
    // moves, one by one. A static collider that moves (an enemy without a body walking, a
    // spinning pickup) joins the moving list the first time and stays there; adding or
    // removing a static one leaves the grid unbuilt until kQuietSyncs syncs have passed
    // without another, rays going through Bullet's broadphase meanwhile, so a scene being
    // loaded costs one rebuild.
    static constexpr uint64_t kQuietSyncs = 30;
    detail::StaticGrid staticGrid;
    bool staticGridValid = false;
    uint64_t staticChangedAt = 0;  // syncCount when a static object was last added or removed
    std::vector<detail::ColliderProxy*> movingStandalone;
    void StaticObjectChanged() {
        staticGridValid = false;
        staticChangedAt = syncCount;
    }
    void AddMoving(detail::ColliderProxy& p);
    // The grid, built now if it is out of date and the static objects have been quiet long
    // enough; nullptr otherwise.
    detail::StaticGrid* CurrentStaticGrid();

    btSphereShape querySphere{0.5f};
    btCollisionObject queryObject;

    // Registration --------------------------------------------------------------------------
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);

    // Sync ----------------------------------------------------------------------------------
    // Bodies, hot colliders and queued colliders.
    void SyncAll();
    // Every collider, cold ones included: picks up fields written directly on any of them.
    void SyncEverything();
    void EnsureSynced();
    // rebuildNow: rebuild the body's compound at once when the collider changed it.
    void SyncCollider(detail::ColliderProxy& p, bool rebuildNow = true);
    // Whether anything of the collider changed; false when it was up to date.
    bool SyncColliderState(detail::ColliderProxy& p, bool rebuildNow);
    // Moves the collider between the hot list and the watched cold set.
    void UpdateHeat(detail::ColliderProxy& p, bool changed);
    void MakeHot(detail::ColliderProxy& p);
    void MakeCold(detail::ColliderProxy& p);
    void RemoveFromHot(detail::ColliderProxy& p);
    void Unlist(detail::ColliderProxy& p);
    void OnTransformChanged(Transform& changed);
    void SyncBody(detail::BodyProxy& b);
    void SyncBodySettings(detail::BodyProxy& b);
    void RebuildCompound(detail::BodyProxy& b);
    // Adds the body's Bullet object to the dynamics world (it must not be in it).
    void AddToWorld(detail::BodyProxy& b);
    void PlaceStandalone(detail::ColliderProxy& p, bool force);
    void UpdateChildPose(detail::ColliderProxy& p, bool force);
    void Attach(detail::ColliderProxy& p);
    void Detach(detail::ColliderProxy& p);
    void RemoveStandalone(detail::ColliderProxy& p);
    void RetireChildShape(detail::ColliderProxy& p);
    void AddStandalone(detail::ColliderProxy& p);
    void DropPairsOf(uint64_t colliderId);
    void ReportOnce(std::string& slot, const std::string& message);

    // Lookups -------------------------------------------------------------------------------
    static detail::ColliderProxy* ColliderOf(const btCollisionObject* o, int childIndex);
    bool LayersCollide(int a, int b) const { return (layerCollides[a] >> b & 1u) != 0; }
    bool IsIgnored(uint64_t a, uint64_t b) const {
        return !ignoredPairs.empty() && ignoredPairs.count(a < b ? std::make_pair(a, b) : std::make_pair(b, a)) != 0;
    }
    // Whether two Bullet objects may collide at all now (broadphase and near phase).
    bool ObjectsMayCollide(const btCollisionObject* a, const btCollisionObject* b) const;
    bool CollidersInteract(const detail::ColliderProxy& a, const detail::ColliderProxy& b) const;
    bool ReportsTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && owner.queriesHitTriggers);
    }
    void FillHit(const detail::ColliderProxy& p, RaycastHit& hit) const;

    // Step ----------------------------------------------------------------------------------
    void Step(float dt);
    void WriteBack();
    void CollectPairs();
    // The pair state of two touching colliders (created on first touch), or nullptr when the
    // pair gets no callbacks; flip: c0 is the pair's second collider.
    detail::PairState* PairFor(detail::ColliderProxy* c0, detail::ColliderProxy* c1, bool& flip, bool& trigger);
    void DispatchEvents();
    void Deliver(detail::DispatchState& d, const detail::PairEvent& e, const Ref<Collider>& self, const Ref<Collider>& other,
                 bool asA);
    detail::DispatchState dispatch;

    // Character controllers ------------------------------------------------------------------
    struct SweepResult {
        bool hit = false;
        float distance = 0;
        Vector3 normal{0, 0, 0};
        Vector3 point{0, 0, 0};
    };
    SweepResult SweepCapsule(const detail::ColliderProxy& self, const btConvexShape& shape, const Vector3& from,
                             const Vector3& delta) const;
    // Pushes the capsule at `position` out of what it overlaps; returns the new position.
    Vector3 Depenetrate(detail::ColliderProxy& self, const Vector3& position);
    void MoveCharacter(detail::ColliderProxy& self, const Vector3& newCenter);

    float RayLengthLimit(const Vector3& origin) const;
};

namespace detail {
// Bullet calls the near phase through the dispatcher; ours carries the world's rules.
class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl* impl) : btCollisionDispatcher(config), impl(impl) {}
    PhysicsWorld::Impl* impl;
};

// Reaches the private proxies of the components.
struct PhysicsAccess {
    static ColliderProxy*& Proxy(Collider& c) { return c.m_proxy; }
    static BodyProxy*& Proxy(Rigidbody& r) { return r.m_proxy; }
};
// The physics of a component's world, or nullptr when none exists (never creates one).
PhysicsWorld::Impl* FindImpl(const Component& c);
}  // namespace detail

}  // namespace sky
