/*
 * Runs rigid body physics for one World on top of Bullet, mirroring collider and rigidbody
 * components with proxies owned by Impl. A collider proxy either has a Bullet object of its own or
 * is a child shape in its body's compound. Each step syncs the scene into Bullet, simulates,
 * writes poses back to transforms, then collects pairs and dispatches events. Layer masks and
 * ignored pairs are checked when Bullet first pairs two objects and again before contacts are
 * generated, so changing them must also deal with pairs already cached or refused.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Assert.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/detail/DynamicsWorld.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace sky {

using namespace detail;

namespace detail {

namespace {

// Bullet asks this before adding a pair to its cache, in place of its own group and mask test. A
// refused pair never enters the cache, which is why lifting an ignore re-inserts the objects.
class OverlapFilter final : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(const PhysicsWorld::Impl* impl) : m_impl(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return m_impl->ObjectsMayCollide(static_cast<const btCollisionObject*>(a->m_clientObject),
                                         static_cast<const btCollisionObject*>(b->m_clientObject));
    }

private:
    const PhysicsWorld::Impl* m_impl;
};

// Runs for cached pairs in every step and repeats the filter, because a pair may have been let in
// before an ignore was set.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto& d = static_cast<Dispatcher&>(dispatcher);
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!d.impl->ObjectsMayCollide(a, b)) {
        // A pair that became ignored keeps its cached manifold: empty it so neither the solver
        // nor the callbacks see stale contacts.
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The enum's order is its priority, so the larger mode decides. Average (0) against Multiply (2)
// picks Multiply, and values 0.6 and 0.5 give 0.3. The last return is reached only for a value
// outside the enum.
btScalar Combine(btScalar a, btScalar b, int modeA, int modeB) {
    switch (static_cast<PhysicMaterialCombine>(std::max(modeA, modeB))) {
    case PhysicMaterialCombine::Average: return (a + b) * btScalar(0.5);
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return (a + b) * btScalar(0.5);
}

// User index 2 packs both modes as friction * 4 + bounce. An index of 14 gives 14 / 4 = 3,
// Maximum, for friction and 14 % 4 = 2, Multiply, for bounce. A fifth combine mode would not fit
// this packing.
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return Combine(a->getFriction(), b->getFriction(), a->getUserIndex2() / 4, b->getUserIndex2() / 4);
}
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return Combine(a->getRestitution(), b->getRestitution(), a->getUserIndex2() % 4, b->getUserIndex2() % 4);
}

int Depth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

PhysicsWorld::Impl* FindImpl(const Component& c) {
    auto* pw = c.gameObject().world().FindSystem<PhysicsWorld>();
    return pw ? &pw->impl() : nullptr;
}

// Resolves the shape from the collider's present transform. False means there is no shape or it
// could not be resolved; the error text is dropped here.
bool ColliderProxy::CurrentShape(WorldShape& out) const {
    if (!hasShape) return false;
    std::string error;
    return ResolveShape(geometry, collider->transform(), character, out, error);
}

}  // namespace detail

// PhysicsWorld ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : m_world(world), m_impl(std::make_unique<Impl>(*this)) {
    InstallPhysicsAssetLoaders(world.assets());
}

PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return m_impl->gravity; }

void PhysicsWorld::SetGravity(const Vector3& g) {
    if (!IsFinite(g)) {
        LogError("Physics: gravity " + Describe(g) + " is not finite; keeping " + Describe(m_impl->gravity));
        return;
    }
    m_impl->gravity = g;
    m_impl->dynamics->setGravity(ToBt(g));
    for (auto& b : m_impl->bodies) {
        b->settingsApplied = false;
        m_impl->SyncBodySettings(*b);
    }
}

// The layer table is kept symmetric, so argument order does not matter: ignoring layers 3 and 8
// clears bit 8 in row 3 and bit 3 in row 8. Turning an ignore on drops tracked pairs; turning it
// off makes the broadphase pair the objects anew.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= LayerMask::kLayerCount || b < 0 || b >= LayerMask::kLayerCount) {
        LogError("Physics.IgnoreLayerCollision: layers " + std::to_string(a) + " and " + std::to_string(b) +
                 " must be 0 to 31");
        return;
    }
    bool was = !m_impl->LayersCollide(a, b);
    if (was == ignore) return;
    auto set = [&](int x, int y) {
        if (ignore) m_impl->layerCollides[x] &= ~(1u << y);
        else m_impl->layerCollides[x] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    auto onLayer = [&](int layer) { return layer == a || layer == b; };
    if (ignore) {
        // Keys are gathered first and erased after the loop, since erasing inside it would
        // invalidate its iterator.
        std::vector<PairKey> drop;
        for (auto& [k, s] : m_impl->pairs) {
            Collider* ca = s.a.Get();
            Collider* cb = s.b.Get();
            if (!ca || !cb) continue;
            int la = ca->gameObject().layer(), lb = cb->gameObject().layer();
            if ((la == a && lb == b) || (la == b && lb == a)) drop.push_back(k);
        }
        for (auto& k : drop) m_impl->pairs.erase(k);
        // One bump covers the whole batch, while DropPairsOf bumps for each pair, so the counter
        // signals that pairs went away and is not an exact count.
        if (!drop.empty()) ++m_impl->pairsDropped;
    } else {
        // Pairs refused earlier never reached the pair cache: re-insert the objects so the
        // broadphase looks again.
        for (auto& p : m_impl->colliders)
            if (p->standalone() && onLayer(p->layer)) {
                m_impl->RemoveStandalone(*p);
                m_impl->AddStandalone(*p);
            }
        for (auto& bp : m_impl->bodies)
            if (bp->inWorld && onLayer(bp->layer)) {
                m_impl->dynamics->removeRigidBody(bp->body.get());
                m_impl->AddToWorld(*bp);
                m_impl->SyncBodySettings(*bp);
            }
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= LayerMask::kLayerCount || b < 0 || b >= LayerMask::kLayerCount) return false;
    return !m_impl->LayersCollide(a, b);
}

// Pairs are stored with the smaller ID first, so IDs (9, 4) and (4, 9) share the key (4, 9).
// Bullet's cached pair is not removed here: NearCallback refuses it once every collider pair
// across the two objects is ignored.
void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    uint64_t ia = a.GetInstanceID(), ib = b.GetInstanceID();
    if (ia == ib) return;
    auto key = ia < ib ? std::make_pair(ia, ib) : std::make_pair(ib, ia);
    if (ignore) {
        if (!m_impl->ignoredPairs.insert(key).second) return;
        if (m_impl->pairs.erase(PairKey{key.first, key.second})) ++m_impl->pairsDropped;
        return;
    }
    if (m_impl->ignoredPairs.erase(key) == 0) return;
    for (Collider* c : {&a, &b}) {
        ColliderProxy* p = PhysicsAccess::Proxy(*c);
        if (!p || !p->hasShape) continue;
        // A collider inside a compound has no broadphase entry of its own, so its whole body is
        // taken out and put back.
        if (p->standalone()) {
            m_impl->RemoveStandalone(*p);
            m_impl->AddStandalone(*p);
        } else if (p->body && p->body->inWorld) {
            m_impl->dynamics->removeRigidBody(p->body->body.get());
            m_impl->AddToWorld(*p->body);
            m_impl->SyncBodySettings(*p->body);
        }
    }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
    return m_impl->IsIgnored(a.GetInstanceID(), b.GetInstanceID());
}

void PhysicsWorld::SyncTransforms() { m_impl->SyncEverything(); }

void PhysicsWorld::OnTransformChanged(Transform& changed) { m_impl->OnTransformChanged(changed); }

void PhysicsWorld::Simulate(float dt) {
    // isfinite also catches NaN, which dt <= 0 alone would let through.
    if (!std::isfinite(dt) || dt <= 0) {
        LogError("Physics.Simulate: step " + std::to_string(dt) + " must be a positive number of seconds");
        return;
    }
    m_impl->Step(dt);
}

void PhysicsWorld::FixedStep(float fixedDeltaTime) { Simulate(fixedDeltaTime); }

void PhysicsWorld::OnComponentDestroyed(Component& component) {
    if (auto* c = ComponentCast<Collider>(&component)) {
        m_impl->RemoveCollider(*c);
        // The ignored set holds bare IDs and would otherwise keep entries for a collider that is
        // gone.
        uint64_t id = c->GetInstanceID();
        for (auto it = m_impl->ignoredPairs.begin(); it != m_impl->ignoredPairs.end();)
            it = (it->first == id || it->second == id) ? m_impl->ignoredPairs.erase(it) : std::next(it);
    } else if (auto* r = ComponentCast<Rigidbody>(&component)) {
        m_impl->RemoveBody(*r);
    }
}

// Impl: construction ---------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o), world(o.world()) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), this);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The list of bodies holds unique_ptrs and is passed by reference, so the dynamics world sees
    // later additions, and the list must outlive it.
    dynamics = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get(), bodies,
                                               movingStandalone);
    dynamics->setGravity(ToBt(gravity));
    // Static colliders are refreshed one by one when they move; don't recompute every box
    // of the city each step.
    dynamics->setForceUpdateAllAabbs(false);
    filter = std::make_unique<OverlapFilter>(this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    dispatcher->setNearCallback(&NearCallback);
    // These two hooks are Bullet globals shared by all worlds in the process. Each Impl installs
    // the same functions, so creating another world does not change the results of the first.
    gCalculateCombinedFrictionCallback = &CombineFriction;
    gCalculateCombinedRestitutionCallback = &CombineRestitution;
    std::fill(std::begin(layerCollides), std::end(layerCollides), 0xFFFFFFFFu);
    queryObject.setCollisionShape(&querySphere);
}

// Objects leave the dynamics world before their proxies are freed. Back pointers are cleared on
// components whose handle still has a target, so those do not keep a pointer to a freed proxy.
PhysicsWorld::Impl::~Impl() {
    for (auto& p : colliders) {
        if (p->object) dynamics->removeCollisionObject(p->object.get());
        if (Collider* c = p->collider && p->collider->Handle()->target ? p->collider : nullptr) {
            PhysicsAccess::Proxy(*c) = nullptr;
            if (p->watched) p->watched->RemoveWatch();
        }
    }
    for (auto& b : bodies) {
        if (b->inWorld) dynamics->removeRigidBody(b->body.get());
        if (Rigidbody* r = b->rb && b->rb->Handle()->target ? b->rb : nullptr) PhysicsAccess::Proxy(*r) = nullptr;
    }
    colliders.clear();
    bodies.clear();
    // Reset by hand so that it goes while the dispatcher, broadphase and solver it points to are
    // still alive, whatever the member order.
    dynamics.reset();
}

// Only the last message is remembered in a slot: A, A, B, A prints A, B, A.
void PhysicsWorld::Impl::ReportOnce(std::string& slot, const std::string& message) {
    if (slot == message) return;
    slot = message;
    world.console().Error(message);
}

// Impl: lookups --------------------------------------------------------------------------------

ColliderProxy* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) {
    if (!o) return nullptr;
    switch (o->getUserIndex()) {
    case kTagCollider: return static_cast<ColliderProxy*>(o->getUserPointer());
    case kTagBody: {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        // A lone child is returned whatever the index, so -1 works here. With three children,
        // index 2 gives the last, and -1 or 3 gives nullptr.
        if (b->children.size() == 1) return b->children[0];
        if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->children.size()) return b->children[static_cast<size_t>(childIndex)];
        return nullptr;
    }
    default: return nullptr;
    }
}

// One filter for both OverlapFilter and NearCallback, so first pairing and later steps follow the
// same rules. It judges whole objects: a body may pass because of one child while another child's
// pair is ignored. CollidersInteract answers for two single colliders.
bool PhysicsWorld::Impl::ObjectsMayCollide(const btCollisionObject* oa, const btCollisionObject* ob) const {
    auto side = [](const btCollisionObject* o, const ColliderProxy*& c, const BodyProxy*& b) {
        c = nullptr;
        b = nullptr;
        if (o->getUserIndex() == kTagCollider) c = static_cast<const ColliderProxy*>(o->getUserPointer());
        else if (o->getUserIndex() == kTagBody) b = static_cast<const BodyProxy*>(o->getUserPointer());
        return c || b;
    };
    const ColliderProxy *ca, *cb;
    const BodyProxy *ba, *bb;
    if (!side(oa, ca, ba) || !side(ob, cb, bb)) return false;
    // A collider with its own object can still belong to a body; comparing owners keeps it from
    // pairing with that body or its other colliders.
    const BodyProxy* ownerA = ba ? ba : ca->body;
    const BodyProxy* ownerB = bb ? bb : cb->body;
    if (ownerA && ownerA == ownerB) return false;
    // Without an owner the object must be a collider, so ca and cb are non-null where they are
    // read. Two static colliders are refused even if one is a trigger.
    bool staticA = !ownerA && !ca->character, staticB = !ownerB && !cb->character;
    if (staticA && staticB) return false;
    // The placeholder sphere from AddBody must not produce contacts for a body that has no
    // colliders.
    if ((ba && ba->children.empty()) || (bb && bb->children.empty())) return false;
    bool triggerA = ca && ca->trigger, triggerB = cb && cb->trigger;
    bool dynamicA = ba && !ba->kinematic, dynamicB = bb && !bb->kinematic;
    // Two non-triggers of which neither is dynamic neither respond nor report.
    if (!triggerA && !triggerB && !dynamicA && !dynamicB) return false;
    int layerA = ba ? ba->layer : ca->layer, layerB = bb ? bb->layer : cb->layer;
    if (!LayersCollide(layerA, layerB)) return false;
    if (!ignoredPairs.empty()) {
        // Refused only when every collider pair across the two objects is ignored.
        auto ids = [](const ColliderProxy* c, const BodyProxy* b) {
            std::vector<uint64_t> v;
            if (c) v.push_back(c->id);
            else for (auto* ch : b->children) v.push_back(ch->id);
            return v;
        };
        auto idsA = ids(ca, ba), idsB = ids(cb, bb);
        // Take a body with colliders 4 and 5 against collider 9: ignoring (4, 9) alone still lets
        // (5, 9) through, and ignoring both refuses the objects. Bodies without children returned
        // earlier, so neither list is empty and the flag cannot stay true by default.
        bool all = true;
        for (uint64_t x : idsA)
            for (uint64_t y : idsB)
                if (!IsIgnored(x, y)) all = false;
        if (all) return false;
    }
    return true;
}

// Uses each collider's own layer, where ObjectsMayCollide takes the layer of the body. The null
// test keeps two colliders without a body from counting as sharing one.
bool PhysicsWorld::Impl::CollidersInteract(const ColliderProxy& a, const ColliderProxy& b) const {
    if (a.body && a.body == b.body) return false;
    if (!LayersCollide(a.layer, b.layer)) return false;
    return !IsIgnored(a.id, b.id);
}

void PhysicsWorld::Impl::FillHit(const ColliderProxy& p, RaycastHit& hit) const {
    // Costs no reference count update when the hit already names this collider (a probe
    // reusing its hit against the same ground every frame).
    if (hit.collider.Get() != p.collider) hit.collider = p.self;
}

// Impl: registration ---------------------------------------------------------------------------

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (PhysicsAccess::Proxy(c)) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->self.Reset(&c);
    p->transform = &c.transform();
    p->id = c.GetInstanceID();
    p->character = ComponentCast<CharacterController>(&c) != nullptr;
    p->index = colliders.size();
    p->layer = c.gameObject().layer();
    // Moving the unique_ptr into the list leaves the proxy at the same address, so ref and the
    // back pointer stay valid when the vector grows.
    ColliderProxy& ref = *p;
    colliders.push_back(std::move(p));
    PhysicsAccess::Proxy(c) = &ref;
    SyncCollider(ref);
    if (ref.body && ref.body->compoundDirty) RebuildCompound(*ref.body);
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    ColliderProxy* p = PhysicsAccess::Proxy(c);
    if (!p) return;
    DropPairsOf(p->id);
    // Saved first because Detach clears p->body, and the compound must then be rebuilt without
    // this child.
    BodyProxy* body = p->body;
    Detach(*p);
    if (body) RebuildCompound(*body);
    RemoveStandalone(*p);
    Unlist(*p);
    // Removal swaps the last proxy into the gap and corrects its index: taking entry 1 out of 4
    // moves entry 3 to 1. The index is copied because pop_back frees p.
    size_t i = p->index;
    SKY_ASSERT(i < colliders.size() && colliders[i].get() == p);
    PhysicsAccess::Proxy(c) = nullptr;
    std::swap(colliders[i], colliders.back());
    colliders[i]->index = i;
    colliders.pop_back();
}

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    if (PhysicsAccess::Proxy(rb)) return;
    auto b = std::make_unique<BodyProxy>();
    b->rb = &rb;
    b->id = rb.GetInstanceID();
    b->index = bodies.size();
    b->layer = rb.gameObject().layer();
    // Gives the compound a shape from the start, before colliders are attached.
    b->placeholder = std::make_unique<btSphereShape>(0.5f);
    b->compound = std::make_unique<btCompoundShape>(false, 0);
    b->compound->addChildShape(btTransform::getIdentity(), b->placeholder.get());
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->compound.get(), btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(kTagBody);
    Transform& t = rb.transform();
    b->body->setWorldTransform(ToBt(t.position(), t.rotation()));
    // The constructor left this at the identity pose; without the copy it would not match the
    // body's real starting pose.
    b->body->setInterpolationWorldTransform(b->body->getWorldTransform());
    b->poseVersion = t.version();
    BodyProxy& ref = *b;
    bodies.push_back(std::move(b));
    PhysicsAccess::Proxy(rb) = &ref;
    // Colliders below this body now move with it.
    for (Collider* c : rb.GetComponentsInChildren<Collider>(true))
        if (ColliderProxy* p = PhysicsAccess::Proxy(*c)) {
            // Marked so that SyncCollider looks again at which body the collider belongs to; the
            // compound is rebuilt once, after the loop.
            p->attachDirty = true;
            SyncCollider(*p);
        }
    RebuildCompound(ref);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    BodyProxy* b = PhysicsAccess::Proxy(rb);
    if (!b) return;
    // A copy, because Detach erases from b->attached during the loop and the list is needed again
    // after pop_back has freed b.
    std::vector<ColliderProxy*> released = b->attached;
    for (ColliderProxy* p : released) Detach(*p);
    if (b->inWorld) dynamics->removeRigidBody(b->body.get());
    b->inWorld = false;
    size_t i = b->index;
    SKY_ASSERT(i < bodies.size() && bodies[i].get() == b);
    PhysicsAccess::Proxy(rb) = nullptr;
    std::swap(bodies[i], bodies.back());
    bodies[i]->index = i;
    bodies.pop_back();
    // The released colliders become static or join a body further up.
    for (ColliderProxy* p : released) {
        p->attachDirty = true;
        SyncCollider(*p);
        if (p->body && p->body->compoundDirty) RebuildCompound(*p->body);
    }
}

// Takes the collider off its body's lists without rebuilding the compound; compoundDirty marks
// that as due. A collider listed only in attached, with no child shape, leaves the compound as it
// was.
void PhysicsWorld::Impl::Detach(ColliderProxy& p) {
    BodyProxy* b = p.body;
    if (!b) return;
    b->attached.erase(std::remove(b->attached.begin(), b->attached.end(), &p), b->attached.end());
    if (p.childIndex >= 0 || std::find(b->children.begin(), b->children.end(), &p) != b->children.end()) {
        b->children.erase(std::remove(b->children.begin(), b->children.end(), &p), b->children.end());
        b->compoundDirty = true;
    }
    p.childIndex = -1;
    p.body = nullptr;
}

void PhysicsWorld::Impl::DropPairsOf(uint64_t id) {
    for (auto it = pairs.begin(); it != pairs.end();)
        if (it->first.a == id || it->first.b == id) {
            it = pairs.erase(it);
            ++pairsDropped;
        } else {
            ++it;
        }
}

// Impl: step -----------------------------------------------------------------------------------

void PhysicsWorld::Impl::Step(float dt) {
    fixedDt = dt;
    SyncAll();
    // Zero substeps turns off Bullet's own time accumulator, so each call advances by dt in a
    // single step.
    dynamics->stepSimulation(dt, 0, dt);
    ++owner.m_stepCount;
    // Transforms get their new poses before events go out, so a callback reads positions from
    // after this step.
    WriteBack();
    lastSyncFrame = world.time.frameCount;
    CollectPairs();
    DispatchEvents();
}

void PhysicsWorld::Impl::WriteBack() {
    std::vector<std::pair<int, BodyProxy*>> moved;
    for (auto& b : bodies) {
        if (!b->inWorld) continue;
        bool pending = b->pendingPosition || b->pendingRotation;
        // Sleeping and kinematic bodies are skipped unless a move is pending. The depth is the
        // number of ancestors, so a root body (0) is written before one two levels down (2).
        if (pending || (!b->kinematic && b->body->isActive())) moved.emplace_back(Depth(b->rb->transform()), b.get());
    }
    // Parents first: writing a parent moves its children's world poses.
    std::stable_sort(moved.begin(), moved.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : moved) {
        const btTransform& pose = b->body->getWorldTransform();
        Vector3 p = FromBt(pose.getOrigin());
        Quaternion q = FromBt(pose.getRotation());
        b->pendingPosition = b->pendingRotation = false;
        // A non-finite pose is kept out of the scene: the transform retains its last pose, and the
        // pending move is already discarded.
        if (!IsFinite(p) || !IsFinite(q)) continue;
        b->rb->transform().SetPositionAndRotation(p, q);
    }
    // A second pass, because writing one body can move another's transform; versions read here
    // already include the writes above. Attached colliders with their own Bullet object do not
    // follow the body by themselves, so they are placed now.
    for (auto& [depth, b] : moved) {
        b->poseVersion = b->rb->transform().version();
        for (ColliderProxy* c : b->attached)
            if (c->standalone()) PlaceStandalone(*c, false);
    }
}

}  // namespace sky
