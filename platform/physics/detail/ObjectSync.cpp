// Object sync: brings Bullet up to date with colliders and rigid bodies, their shapes, poses and
// settings, through the hot and queued collider lists (see PhysicsWorld::Impl::SyncAll).
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace sky {

using namespace detail;

namespace {

// Combine modes travel in the object's second user index: friction mode * 4 + bounce mode.
int PackCombine(const PhysicMaterial* m) {
    // A missing material packs to 0, the same value as a material whose two combine modes are both
    // 0.
    if (!m) return 0;
    // The bounce mode must stay below 4 or it would spill into the friction part. Friction mode 2
    // with bounce mode 1 gives 9, and 9 / 4 = 2 with remainder 1 gives both back.
    return static_cast<int>(m->frictionCombine) * 4 + static_cast<int>(m->bounceCombine);
}

void ApplyMaterial(btCollisionObject& o, const PhysicMaterial* m) {
    // Bullet keeps one friction coefficient per object, so only the dynamic one is handed over.
    // Without a material an object gets friction 0.6 and no bounce.
    o.setFriction(m ? m->dynamicFriction : 0.6f);
    o.setRestitution(m ? m->bounciness : 0.0f);
    o.setUserIndex2(PackCombine(m));
}

std::string Who(const Component& c) {
    return std::string(c.TypeName() ? c.TypeName() : "component") + " on '" + c.gameObject().name() + "'";
}

// Bullet's damping is a fraction lost per second; the drag setting is the per-step factor
// 1 / (1 + dt * drag) that designers tune against.
float DampingFromDrag(float drag, float dt) {
    // Bullet multiplies velocity by (1 - damping)^dt each step, so setting that equal to 1 / (1 +
    // dt * drag) and solving gives the power below. With drag 1 and dt 0.02 the damping is 1 -
    // 1.02^-50, about 0.63, and 0.37^0.02 is about 0.98, which is 1 / 1.02. The early return also
    // keeps a zero dt out of the division.
    if (drag <= 0 || dt <= 0) return 0;
    return Mathf::Clamp01(1.0f - std::pow(1.0f + dt * drag, -1.0f / dt));
}

}  // namespace

// Impl: sync -----------------------------------------------------------------------------------

void PhysicsWorld::Impl::EnsureSynced() {
    // With auto sync on, each call checks every collider. Otherwise the first call in a frame
    // syncs, and later ones do nothing unless something has set dirty since.
    if (owner.autoSyncTransforms) SyncEverything();
    else if (dirty || lastSyncFrame != world.time.frameCount) SyncAll();
}

void PhysicsWorld::Impl::SyncAll() {
    // This counter is the clock UpdateHeat measures warmth against, so it must advance once per
    // sync and before any collider is looked at.
    ++syncCount;
    for (auto& b : bodies) SyncBody(*b);
    // Backwards: a collider that cools down is swap-removed, and the one moved into its slot
    // was already synced.
    for (size_t i = hotColliders.size(); i-- > 0;) SyncCollider(*hotColliders[i], false);
    // Syncing queues nothing (only outside changes do), so the list holds still while walked.
    for (ColliderProxy* p : queuedColliders) {
        // Cleared before the sync because the collider may turn cold in it, and OnTransformChanged
        // queues a cold collider only while this flag is off.
        p->queued = false;
        SyncCollider(*p, false);
    }
    queuedColliders.clear();
    // Compounds are rebuilt last, so a body with several changed children is rebuilt once, from
    // child poses and shapes that are all up to date.
    for (auto& b : bodies)
        if (b->compoundDirty) RebuildCompound(*b);
    dirty = false;
    lastSyncFrame = world.time.frameCount;
}

void PhysicsWorld::Impl::SyncEverything() {
    // Hot colliders are walked by SyncAll anyway, and the queued flag keeps a collider from
    // entering the list twice. Only the remaining cold ones need adding.
    for (auto& p : colliders)
        if (p->hotIndex == ColliderProxy::kNotHot && !p->queued) {
            p->queued = true;
            queuedColliders.push_back(p.get());
        }
    SyncAll();
}

void PhysicsWorld::Impl::UpdateHeat(ColliderProxy& p, bool changed) {
    // Each change restarts the warm period. A collider that last changed at sync 10 stays hot
    // while syncCount is below 10 + kWarmSyncs, then goes cold unless it belongs to a body or a
    // character, which keeps it hot regardless.
    if (changed) p.warmUntil = syncCount + kWarmSyncs;
    const bool wantHot = p.body || p.character || syncCount < p.warmUntil;
    if (wantHot && p.hotIndex == ColliderProxy::kNotHot) MakeHot(p);
    else if (!wantHot && p.hotIndex != ColliderProxy::kNotHot) MakeCold(p);
}

void PhysicsWorld::Impl::MakeHot(ColliderProxy& p) {
    // Hot colliders are polled at each sync, so the watch is dropped: a collider is either in the
    // hot list or watching its transform, not both.
    if (p.watched) {
        p.watched->RemoveWatch();
        p.watched = nullptr;
    }
    p.hotIndex = hotColliders.size();
    hotColliders.push_back(&p);
}

void PhysicsWorld::Impl::RemoveFromHot(ColliderProxy& p) {
    // Swap-remove in constant time: the last entry takes the freed slot and learns its new index.
    // If p is itself the last entry, it is written over itself and given index i again, so kNotHot
    // must be stored after that.
    const size_t i = p.hotIndex;
    SKY_ASSERT(i < hotColliders.size() && hotColliders[i] == &p);
    hotColliders[i] = hotColliders.back();
    hotColliders[i]->hotIndex = i;
    hotColliders.pop_back();
    p.hotIndex = ColliderProxy::kNotHot;
}

void PhysicsWorld::Impl::MakeCold(ColliderProxy& p) {
    RemoveFromHot(p);
    // The watched transform is remembered so that RemoveWatch later goes to the same one AddWatch
    // was called on and the counts stay balanced.
    p.watched = &p.collider->transform();
    p.watched->AddWatch();
}

// Takes a collider that is being removed off every list.
void PhysicsWorld::Impl::Unlist(ColliderProxy& p) {
    // The proxy's address must be gone from both lists before it is freed, since SyncAll follows
    // those pointers unchecked. For the same reason this must not run while SyncAll walks the
    // queue: the erase would shift the entries under its loop.
    if (p.hotIndex != ColliderProxy::kNotHot) RemoveFromHot(p);
    if (p.watched) {
        p.watched->RemoveWatch();
        p.watched = nullptr;
    }
    if (p.queued) {
        std::erase(queuedColliders, &p);
        p.queued = false;
    }
}

void PhysicsWorld::Impl::OnTransformChanged(Transform& changed) {
    // Only cold colliders watch: queue every one in the changed subtree.
    walkStack.clear();
    // Walks the subtree with a reused explicit stack instead of recursion. Branches with no
    // watcher below them are not entered, and components are searched only on transforms that are
    // watched themselves.
    walkStack.push_back(&changed);
    while (!walkStack.empty()) {
        Transform* t = walkStack.back();
        walkStack.pop_back();
        if (t->watchCount() > 0)
            for (const auto& comp : t->gameObject().components())
                if (auto* c = ComponentCast<Collider>(comp.get()))
                    if (ColliderProxy* p = PhysicsAccess::Proxy(*c); p && p->watched && !p->queued) {
                        // Set together with the push, so moving the same parent several times
                        // between syncs queues the collider once.
                        p->queued = true;
                        queuedColliders.push_back(p);
                    }
        for (Transform* child : t->children())
            if (child->subtreeWatched()) walkStack.push_back(child);
    }
}

namespace {
// Returns the nearest body, starting at the collider's own object and going up through its
// parents. A Rigidbody that has no proxy is passed over, so the search goes on to one further up.
BodyProxy* FindBody(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = ComponentCast<Rigidbody>(comp.get()))
                if (BodyProxy* b = PhysicsAccess::Proxy(*rb)) return b;
    return nullptr;
}

// Builds the primitive shapes at their final world size. Meshes yield null here because
// SyncColliderState makes them through SharedMeshShape and a scaling wrapper.
std::unique_ptr<btCollisionShape> BuildShape(const WorldShape& s) {
    switch (s.shape) {
    case ColliderShape::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        // Bullet rounds box edges by the margin: keep it small so edges stay sharp for casts,
        // and smaller still for thin boxes.
        float minHalf = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        // The margin is half the thinnest half extent, held between 0.0001 and 0.01. A half extent
        // of 1 gives 0.01, one of 0.01 gives 0.005, and a flat box with 0 still gets 0.0001.
        box->setMargin(std::min(0.01f, std::max(minHalf * 0.5f, 1e-4f)));
        return box;
    }
    case ColliderShape::Sphere: return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
    case ColliderShape::Capsule: {
        // Bullet's capsule height runs between the centres of the two caps and leaves the caps
        // out. Radius 0.5 with halfHeight 0.5 gives h = 1 and a capsule 2 long overall.
        float r = std::max(s.radius, 1e-4f), h = s.halfHeight * 2;
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
        // Any axis other than 0 or 2 gives the upright Y capsule.
        return std::make_unique<btCapsuleShape>(r, h);
    }
    case ColliderShape::Mesh: return nullptr;
    }
    return nullptr;
}

// Bullet's view of a mesh asset, shared by every collider that uses it.
struct MeshCache {
    // The shape points at this array, so the array is declared first and therefore destroyed last.
    // The array in turn holds plain pointers into the mesh's vertex and index vectors.
    btTriangleIndexVertexArray array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

btBvhTriangleMeshShape* SharedMeshShape(TriangleMesh& mesh) {
    // The first collider to use a mesh pays for building its triangle tree; later ones share it.
    // Bullet reads the vertices and indices in place, so the vectors must not be resized or freed
    // while the cache is in use. The shape is unscaled, and each collider adds its own scale in a
    // wrapper.
    if (!mesh.collisionCache) {
        auto cache = std::make_shared<MeshCache>();
        btIndexedMesh part;
        part.m_numTriangles = mesh.triangleCount();
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(mesh.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
        part.m_vertexStride = sizeof(Vector3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        cache->array.addIndexedMesh(part, PHY_INTEGER);
        cache->shape = std::make_unique<btBvhTriangleMeshShape>(&cache->array, true);
        mesh.collisionCache = cache;
    }
    // The cast is unchecked, so collisionCache must hold nothing but a MeshCache.
    return static_cast<MeshCache*>(mesh.collisionCache.get())->shape.get();
}

btTransform PoseOf(const WorldShape& s) { return ToBt(s.position, s.rotation); }
}  // namespace

void PhysicsWorld::Impl::SyncCollider(ColliderProxy& p, bool rebuildNow) {
    // The result says whether anything differed from the last sync, and UpdateHeat uses it to
    // decide between polling and watching.
    const bool changed = SyncColliderState(p, rebuildNow);
    UpdateHeat(p, changed);
}

bool PhysicsWorld::Impl::SyncColliderState(ColliderProxy& p, bool rebuildNow) {
    Collider& c = *p.collider;
    Transform& t = c.transform();
    // Structural means the Bullet object or the compound has to be made again. A change of pose
    // alone leaves it false and takes the cheaper path near the end.
    bool structural = false;
    // The body is looked up again only when the flag asks for it. Detach must come before p.body
    // changes, while the old body is still known. A new owner counts as structural even if shape
    // and pose are the same, because it decides between a standalone object and a compound child.
    if (p.attachDirty) {
        p.attachDirty = false;
        BodyProxy* nb = FindBody(c);
        if (nb != p.body) {
            Detach(p);
            if (nb) nb->attached.push_back(&p);
            p.body = nb;
            structural = true;
        }
    }
    ColliderGeometry g = c.Geometry();
    // The version stands in for the whole pose in the early return below, which is what makes
    // polling an idle hot collider cheap.
    uint64_t version = t.version();
    bool trigger = c.isTrigger;
    int layer = c.gameObject().layer();
    const PhysicMaterial* material = c.material.get();
    if (!structural && p.hasShape && version == p.poseVersion && g == p.geometry && trigger == p.trigger &&
        layer == p.layer && material == p.material)
        return false;

    // Scale is read only after the early return, so a change of scale is noticed through the
    // transform's version.
    Vector3 scale = t.lossyScale();
    if (g.shape == ColliderShape::Mesh && !g.mesh) {
        // A mesh collider waiting for its mesh is empty, not broken.
        p.hasShape = false;
        p.geometry = g;
        RemoveStandalone(p);
        // A child index of 0 or more means the body's compound may still include this collider, so
        // it is rebuilt without it.
        if (p.childIndex >= 0 && p.body) p.body->compoundDirty = true;
        p.poseVersion = version;
        // With hasShape false the early return above cannot be taken, so each sync comes back here
        // and reports a change. That keeps the collider hot, and the mesh is picked up by polling
        // once it arrives.
        return true;
    }
    // Shapes are built at world size, so a new scale needs a new shape, while moving or turning
    // does not.
    if (!p.hasShape || g != p.geometry || scale != p.scale) {
        WorldShape ws;
        std::string error;
        if (!ResolveShape(g, t, p.character, ws, error)) {
            // The recorded geometry stays that of the last good shape, so a bad one still differs
            // at the next sync and is tried again.
            ReportOnce(p.reportedError, Who(c) + ": " + error + "; " +
                                            (p.hasShape ? "keeping its last valid shape" : "it takes no part in physics"));
        } else {
            p.reportedError.clear();
            if (g.shape == ColliderShape::Mesh) {
                std::string meshError;
                auto* mc = static_cast<MeshCollider*>(&c);
                if (!mc->mesh.asset || !mc->mesh.asset->Validate(meshError)) {
                    ReportOnce(p.reportedError, Who(c) + ": " + (mc->mesh.asset ? meshError : std::string("it has no mesh")) +
                                                    "; it takes no part in physics");
                } else {
                    // Must run before the shape pointers are replaced, since it moves the old
                    // shape over to the body while the compound still refers to it.
                    RetireChildShape(p);
                    // The scaled wrapper points into this asset's collision cache, so the proxy
                    // holds on to the asset as long as it uses the wrapper.
                    p.meshAsset = mc->mesh.asset;
                    p.shape.reset();
                    p.scaledMesh = std::make_unique<btScaledBvhTriangleMeshShape>(SharedMeshShape(*p.meshAsset), ToBt(ws.scale));
                    p.hasShape = true;
                    structural = true;
                }
            } else {
                RetireChildShape(p);
                // The wrapper goes before the asset whose cached shape it points to.
                p.scaledMesh.reset();
                p.meshAsset.reset();
                p.shape = BuildShape(ws);
                p.hasShape = true;
                structural = true;
            }
            if (structural) {
                p.geometry = g;
                p.scale = scale;
                p.dimensions = ws;
            }
        }
    }
    if (trigger != p.trigger) {
        // A collider turning into a trigger (or back) starts its pairs afresh.
        DropPairsOf(p.id);
        structural = true;
    }
    if (layer != p.layer || material != p.material) structural = true;
    // These are stored before the object is made again, because AddStandalone and RebuildCompound
    // read flags, filter bits and material from the proxy.
    p.trigger = trigger;
    p.layer = layer;
    p.material = material;
    if (!p.hasShape) {
        RemoveStandalone(p);
        return true;
    }
    // Only a solid primitive under a body becomes a compound child. Triggers need their own object
    // because Bullet's no-contact-response flag applies to a whole object, not to one child shape.
    // Characters and meshes also stay separate, as does a collider without a body.
    bool wantStandalone = !p.body || p.trigger || p.character || p.geometry.shape == ColliderShape::Mesh;
    if (p.body && !p.body->kinematic && p.geometry.shape == ColliderShape::Mesh && !p.trigger)
        ReportOnce(p.reportedError, Who(c) + ": a mesh collider cannot be part of a dynamic rigid body; it only follows its transform");
    if (structural || wantStandalone != p.standalone()) {
        if (wantStandalone) {
            if (p.body && std::find(p.body->children.begin(), p.body->children.end(), &p) != p.body->children.end()) {
                p.body->children.erase(std::remove(p.body->children.begin(), p.body->children.end(), &p), p.body->children.end());
                p.body->compoundDirty = true;
            }
            p.childIndex = -1;
            // Removing first makes this work for new and existing objects alike: RemoveStandalone
            // does nothing without an object, and adding again applies the new shape, flags,
            // filter and material together.
            RemoveStandalone(p);
            AddStandalone(p);
        } else {
            RemoveStandalone(p);
            // Forced, because a collider can become a child without its transform having changed.
            // The compound is rebuilt from childLocal, so that must be current first.
            UpdateChildPose(p, true);
            p.body->compoundDirty = true;
        }
    } else if (p.standalone()) {
        // poseVersion still holds the old value here. PlaceStandalone compares against it and
        // stores the new one itself; storing it any earlier would make the move look already done.
        PlaceStandalone(p, false);
    } else {
        UpdateChildPose(p, false);
    }
    // For callers that need the body complete on return. SyncAll passes false and leaves the
    // rebuild to its own last loop.
    if (rebuildNow && p.body && p.body->compoundDirty) RebuildCompound(*p.body);
    return true;
}

// The body's compound still points at a child's shape until it is rebuilt, and Bullet reads
// it on the next pose update or step: a replaced child shape stays alive until then.
void PhysicsWorld::Impl::RetireChildShape(ColliderProxy& p) {
    // A collider that is not in a compound has no child shape to keep alive.
    if (!p.body || p.childIndex < 0) return;
    p.body->compoundDirty = true;
    // The body takes ownership, which leaves the proxy's pointer empty. RebuildCompound frees
    // these once the body has its new compound.
    if (p.shape) p.body->retiredShapes.push_back(std::move(p.shape));
    if (p.scaledMesh) p.body->retiredShapes.push_back(std::move(p.scaledMesh));
}

void PhysicsWorld::Impl::AddStandalone(ColliderProxy& p) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(p.bulletShape());
    o->setUserPointer(&p);
    o->setUserIndex(kTagCollider);

    // Static here means neither body nor character. Such a collider may still be moved through its
    // transform, and PlaceStandalone then adds it to the moving list.
    bool isStatic = !p.body && !p.character;
    int flags = isStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    ApplyMaterial(*o, p.material);
    // Stored before placing because PlaceStandalone returns at once when there is no object.
    // Placing comes before adding, so the broadphase gets its first bounds from the right pose.
    p.object = std::move(o);
    PlaceStandalone(p, true);
    dynamics->addCollisionObject(p.object.get(), btBroadphaseProxy::DefaultFilter,
                                 QueryFilterMask(kQueryable | (p.trigger ? kQueryTrigger : 0) | (p.layer & kQueryLayerBits)));
    // Static objects sleep so Bullet neither refreshes their bounds nor pairs them with other
    // sleepers; objects that move with a body or a controller stay awake.
    p.object->forceActivationState(isStatic ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    // Remembered because p.body may have changed by the time of removal, and RemoveStandalone must
    // still know that this went in as static.
    p.addedStatic = isStatic;
    if (isStatic) StaticObjectChanged();
    else AddMoving(p);
}

void PhysicsWorld::Impl::AddMoving(ColliderProxy& p) {
    // The index is the slot about to be filled. The collider must not be listed already, or the
    // earlier entry would be left behind on removal.
    p.movingIndex = movingStandalone.size();
    movingStandalone.push_back(&p);
}

void PhysicsWorld::Impl::RemoveStandalone(ColliderProxy& p) {
    if (!p.object) return;
    // Bullet's world holds a plain pointer, so the object leaves the world before it is freed.
    dynamics->removeCollisionObject(p.object.get());
    p.object.reset();
    // The grid may hold it, moved or not.
    if (p.addedStatic) StaticObjectChanged();
    p.addedStatic = false;
    if (p.movingIndex == ColliderProxy::kNotHot) return;
    // The same swap-remove as for the hot list: with p in the last slot the index is written back
    // to p, so kNotHot has to be set at the end.
    movingStandalone[p.movingIndex] = movingStandalone.back();
    movingStandalone[p.movingIndex]->movingIndex = p.movingIndex;
    movingStandalone.pop_back();
    p.movingIndex = ColliderProxy::kNotHot;
}

void PhysicsWorld::Impl::PlaceStandalone(ColliderProxy& p, bool force) {
    if (!p.object) return;
    Transform& t = p.collider->transform();
    uint64_t version = t.version();
    if (!force && version == p.poseVersion) return;
    WorldShape ws;
    std::string error;
    // Resolves the last accepted geometry, not the collider's current one. On failure the version
    // is stored all the same, so one bad pose is not worked through again until the transform
    // changes.
    if (!ResolveShape(p.geometry, t, p.character, ws, error)) {
        ReportOnce(p.reportedError, Who(*p.collider) + ": " + error + "; keeping its last valid position");
        p.poseVersion = version;
        return;
    }
    btTransform pose = PoseOf(ws);
    p.object->setWorldTransform(pose);
    // Both poses are set alike, so the object jumps to its new place and Bullet sees no motion
    // between the two.
    p.object->setInterpolationWorldTransform(pose);
    // There is no broadphase handle until the object is in the world, so the forced placement from
    // AddStandalone skips this. A static collider that moves later joins the moving list here,
    // once, and stays until its object is removed.
    if (p.object->getBroadphaseHandle()) {
        dynamics->updateSingleAabb(p.object.get());
        if (p.movingIndex == ColliderProxy::kNotHot) AddMoving(p);
    }
    p.poseVersion = version;
}

void PhysicsWorld::Impl::UpdateChildPose(ColliderProxy& p, bool force) {
    BodyProxy* b = p.body;
    if (!b) return;
    Transform& t = p.collider->transform();
    uint64_t version = t.version();
    if (!force && version == p.poseVersion) return;
    // Stored before resolving, so a pose that fails is not retried until the transform changes
    // again. The child keeps its last local pose meanwhile.
    p.poseVersion = version;
    WorldShape ws;
    std::string error;
    if (!ResolveShape(p.geometry, t, false, ws, error)) return;
    Transform& bt = b->rb->transform();
    btTransform bodyPose = ToBt(bt.position(), bt.rotation());
    // The child's pose as seen from the body: with an unrotated body at x = 10 and a collider at x
    // = 12, the local origin is x = 2.
    btTransform local = bodyPose.inverse() * PoseOf(ws);
    // A child carried along by its body keeps its local pose up to rounding, so tiny differences
    // are ignored: 1e-12 is a squared length, a distance of 1e-6. The absolute value of the dot
    // product is taken because q and -q are the same rotation.
    bool same = (local.getOrigin() - p.childLocal.getOrigin()).length2() < 1e-12f &&
                std::abs(std::abs(local.getRotation().dot(p.childLocal.getRotation())) - 1) < 1e-7f;
    if (same) return;
    p.childLocal = local;
    // The child index can be trusted only while no rebuild is due. If one is, storing childLocal
    // is enough, since the rebuild reads it.
    if (p.childIndex >= 0 && !b->compoundDirty && p.childIndex < b->compound->getNumChildShapes()) {
        b->compound->updateChildTransform(p.childIndex, local, true);
        if (b->inWorld) dynamics->updateSingleAabb(b->body.get());
    }
}

void PhysicsWorld::Impl::RebuildCompound(BodyProxy& b) {
    b.compoundDirty = false;
    b.children.clear();
    for (ColliderProxy* p : b.attached)
        if (p->hasShape && !p->standalone() && !p->trigger && !p->character && p->geometry.shape != ColliderShape::Mesh)
            b.children.push_back(p);
    // Child order decides child indices; keep it independent of enable order.
    std::sort(b.children.begin(), b.children.end(), [](auto* x, auto* y) { return x->id < y->id; });
    // False leaves out the compound's own bounding tree, so Bullet goes through the children one
    // by one.
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    for (size_t i = 0; i < b.children.size(); ++i) {
        b.children[i]->childIndex = static_cast<int>(i);
        compound->addChildShape(b.children[i]->childLocal, b.children[i]->bulletShape());
    }
    // A body without solid colliders still needs a shape with a volume, for its bounds and its
    // inertia. The placeholder provides it, and AddToWorld gives such a body no query bits.
    if (b.children.empty()) compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());

    // Leaving the world drops the contact pairs Bullet built for the old shape, so this comes
    // before the shape is swapped.
    if (b.inWorld) dynamics->removeRigidBody(b.body.get());
    // The body is pointed at the new compound before the old one is freed, and the retired child
    // shapes go last, when nothing refers to them any more.
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    b.retiredShapes.clear();
    // Bullet has one friction and one bounce per body, so the child with the lowest id sets them
    // for the whole compound.
    ApplyMaterial(*b.body, b.children.empty() ? nullptr : b.children[0]->material);
    // Continuous collision for fast small bodies (bullets): sweep when a step moves the body
    // further than its own thickness.
    btVector3 mn, mx;
    b.compound->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = (mx - mn) * 0.5f;
    // Half the smallest side of the compound's local bounds. With half sizes 0.05, 0.1 and 0.3 the
    // sweep starts at 0.05 of motion per step and uses a sphere of radius 0.04.
    float thin = std::max(1e-3f, std::min({ext.x(), ext.y(), ext.z()}));
    b.body->setCcdMotionThreshold(thin);
    b.body->setCcdSweptSphereRadius(thin * 0.8f);
    // The mass has to be spread over the new shape, so all settings count as not yet applied.
    // Since no kinematic switch is assumed in that case, SyncBodySettings leaves a dynamic body's
    // velocity alone.
    b.settingsApplied = false;
    AddToWorld(b);
    SyncBodySettings(b);
    if (!b.kinematic) b.body->activate(true);
}

void PhysicsWorld::Impl::AddToWorld(BodyProxy& b) {
    // Bullet steps only the bodies that were non-static when they were added, and a kinematic
    // body (mass 0) counts as static: one added while kinematic would never move again once it
    // turns dynamic. Every body goes in as non-static.
    btRigidBody& body = *b.body;
    // The real flags are kept and put back after adding, so the static flag is hidden only while
    // Bullet decides which list the body belongs in.
    const int flags = body.getCollisionFlags();
    body.setCollisionFlags(flags & ~btCollisionObject::CF_STATIC_OBJECT);
    int queryBits = 0;
    if (!b.children.empty()) {
        // A child's layer change rebuilds the compound, which comes back here.
        const int layer = b.children[0]->layer;
        const bool oneLayer = std::all_of(b.children.begin(), b.children.end(),
                                          [&](const ColliderProxy* c) { return c->layer == layer; });
        // One filter has room for one layer, so layer bits go in only if all children agree.
        // Children on layers 3 and 5 leave both kQueryOneLayer and the layer bits out.
        queryBits = kQueryable | kQueryCompound | (oneLayer ? kQueryOneLayer | (layer & kQueryLayerBits) : 0);
    }
    dynamics->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, QueryFilterMask(queryBits));
    body.setCollisionFlags(flags);
    b.inWorld = true;
}

void PhysicsWorld::Impl::SyncBodySettings(BodyProxy& b) {
    Rigidbody& r = *b.rb;
    bool massChanged = !b.settingsApplied || r.mass != b.appliedMass;
    if (massChanged) {
        // Stores what was asked for, valid or not, so an unchanged bad mass such as -1 does not
        // count as a new change at each sync. validMass keeps the last usable number.
        b.appliedMass = r.mass;
        if (std::isfinite(r.mass) && r.mass > 0) b.validMass = r.mass;
        else ReportOnce(b.reportedError, "Rigidbody on '" + r.gameObject().name() + "': mass " + std::to_string(r.mass) +
                                             " must be a positive number; keeping " + std::to_string(b.validMass));
    }
    bool kinematicChanged = !b.settingsApplied || r.isKinematic != b.kinematic;
    bool dtChanged = b.dampingDt != fixedDt;
    if (massChanged || kinematicChanged) {
        btRigidBody& body = *b.body;
        b.kinematic = r.isKinematic;
        if (b.kinematic) {
            // Mass 0 makes Bullet treat the body as immovable by forces. The velocities are
            // cleared so that motion from its dynamic time does not linger.
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia(0, 0, 0);
            // A lone child gives its exact inertia, while Bullet's compound uses that of its
            // bounding box. For a ball of mass 1 and radius 1 that is 0.4 against 0.67, so a ball
            // on its own rolls as a ball. The child's offset from the body is not counted here.
            if (b.children.size() == 1) b.children[0]->bulletShape()->calculateLocalInertia(b.validMass, inertia);
            else if (!b.children.empty()) b.compound->calculateLocalInertia(b.validMass, inertia);
            else b.placeholder->calculateLocalInertia(b.validMass, inertia);
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(b.validMass, inertia);
            body.updateInertiaTensor();
            // Only a real switch from kinematic stops the body. A rebuild or re-add also gets here
            // with settingsApplied false, and must not halt a body in mid-flight.
            if (kinematicChanged && b.settingsApplied) {
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            }
            // Bullet's ordinary state setter does not leave DISABLE_DEACTIVATION, so the state is
            // forced. Otherwise a body that was once kinematic would never fall asleep.
            if (body.getActivationState() == DISABLE_DEACTIVATION || kinematicChanged) body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        // setMassProps rescales gravity; apply it afterwards.
        b.gravity = !r.useGravity;
    }
    // After a mass or kinematic change this runs even if useGravity is the same, because Bullet
    // stores a body's gravity as a force scaled by its mass.
    if (r.useGravity != b.gravity || massChanged || kinematicChanged) {
        b.gravity = r.useGravity;
        btRigidBody& body = *b.body;
        if (b.gravity && !b.kinematic) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(ToBt(gravity));
        } else {
            // Setting gravity to zero is not enough: without this flag Bullet gives a dynamic body
            // the world's gravity again whenever it is added.
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }
    if (r.drag != b.drag || r.angularDrag != b.angularDrag || dtChanged) {
        // An unusable drag falls back to the previously stored one, or to 0 if that was negative.
        float lin = std::isfinite(r.drag) && r.drag >= 0 ? r.drag : std::max(b.drag, 0.0f);
        float ang = std::isfinite(r.angularDrag) && r.angularDrag >= 0 ? r.angularDrag : std::max(b.angularDrag, 0.0f);
        if (lin != r.drag || ang != r.angularDrag)
            ReportOnce(b.reportedError, "Rigidbody on '" + r.gameObject().name() + "': drag must be 0 or more");
        b.drag = r.drag;
        b.angularDrag = r.angularDrag;
        b.dampingDt = fixedDt;
        // The conversion depends on the step length, so a new fixedDt leads here even when both
        // drags are unchanged.
        b.body->setDamping(DampingFromDrag(lin, fixedDt), DampingFromDrag(ang, fixedDt));
    }
    if (r.constraints != b.constraints) {
        b.constraints = r.constraints;
        int c = r.constraints;
        namespace RC = RigidbodyConstraints;
        // Bullet scales the effect of forces and impulses on each axis by these factors, so 0
        // freezes an axis. FreezePositionY alone gives (1, 0, 1).
        b.body->setLinearFactor(btVector3((c & RC::FreezePositionX) ? 0.f : 1.f, (c & RC::FreezePositionY) ? 0.f : 1.f,
                                          (c & RC::FreezePositionZ) ? 0.f : 1.f));
        b.body->setAngularFactor(btVector3((c & RC::FreezeRotationX) ? 0.f : 1.f, (c & RC::FreezeRotationY) ? 0.f : 1.f,
                                           (c & RC::FreezeRotationZ) ? 0.f : 1.f));
    }
    b.settingsApplied = true;
}

void PhysicsWorld::Impl::SyncBody(BodyProxy& b) {
    SyncBodySettings(b);
    Rigidbody& r = *b.rb;
    int layer = r.gameObject().layer();
    if (layer != b.layer) {
        b.layer = layer;
        if (b.inWorld) {
            // Filter bits are fixed when a body is added, so a new layer means taking it out and
            // adding it again. The settings follow, because adding may overwrite gravity.
            dynamics->removeRigidBody(b.body.get());
            AddToWorld(b);
            b.settingsApplied = false;
            SyncBodySettings(b);
        }
    }
    Transform& t = r.transform();
    btRigidBody& body = *b.body;
    if (b.pendingPosition || b.pendingRotation) {
        // Starts from the body's current pose, so a request for only a position keeps the
        // rotation, and the other way round.
        btTransform target = body.getWorldTransform();
        if (b.pendingPosition) target.setOrigin(ToBt(b.pendingPos));
        if (b.pendingRotation) target.setRotation(ToBt(b.pendingRot));
        body.setWorldTransform(target);
        // A kinematic body keeps its previous pose as the interpolation start, so Bullet
        // gives it the velocity of the move and it pushes what it meets.
        if (!b.kinematic) {
            body.setInterpolationWorldTransform(target);
            body.activate(true);
        }
        if (b.inWorld) dynamics->updateSingleAabb(&body);
        // A pending move takes precedence over the transform. poseVersion is left as it was, so a
        // transform change is still seen by the first sync with nothing pending.
        return;
    }
    uint64_t version = t.version();
    if (version == b.poseVersion) return;
    // Stored before the check, so a pose that is not finite is rejected once and not looked at
    // again until the transform changes.
    b.poseVersion = version;
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    if (!IsFinite(p) || !IsFinite(q)) {
        ReportOnce(b.reportedError, "Rigidbody on '" + r.gameObject().name() + "': position " + Describe(p) +
                                        " is not finite; keeping the body where it was");
        return;
    }
    btTransform pose = ToBt(p, glm::normalize(q));
    body.setWorldTransform(pose);
    // Unlike a pending move, a transform change is a jump: with both poses equal, a kinematic body
    // gets no velocity from it.
    body.setInterpolationWorldTransform(pose);
    // A sleeping body would otherwise stay hanging at its new place until something touched it.
    if (!b.kinematic) body.activate(true);
    if (b.inWorld) dynamics->updateSingleAabb(&body);
}

}  // namespace sky
