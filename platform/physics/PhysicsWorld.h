#pragma once
// The physics of one World, on Bullet: every enabled collider, rigid body and character
// controller of the loaded scenes, the fixed-step simulation, trigger and contact callbacks,
// and the scene queries. Reach it with world.System<PhysicsWorld>() (created on first use;
// colliders create it when they are enabled).
//
// Stepping: World calls FixedStep once per fixed step, right after every FixedUpdate. A step
//   1. brings Bullet up to date with the scene: transforms moved by code (a dynamic body is
//      teleported, a kinematic body or a static collider follows), collider fields changed at
//      run time (size, center, radius, height, direction, isTrigger, material, mesh), rigid
//      body fields (mass, drag, useGravity, isKinematic, constraints);
//   2. advances Bullet by exactly one step of fixedDeltaTime;
//   3. writes the pose of every moving dynamic body back to its transform;
//   4. delivers trigger and contact callbacks (see below).
//
// Queries see the scene as of the last sync. A sync also runs before the first query of each
// frame and after any call through this module's API (setters, AddForce, Move, enabling);
// transforms or public fields changed directly by code in the middle of a frame are picked up
// then, or at once after SyncTransforms() (or always, with autoSyncTransforms).
// A sync costs nothing for static colliders that stay put: only bodies, the colliders moving
// with them, character controllers and colliders that changed in about the last second are
// checked field by field; other static colliders are looked at again when their transform (or
// an ancestor) moves, their layer changes or a setter is called. A public field of such a
// long-unchanged static collider written directly takes effect at the next SyncTransforms().
//
// Callbacks (after each step, in a stable order: by the instance ids of the pair):
//   - trigger enter/stay/exit when at least one collider is a trigger and at least one side
//     has a rigid body or is a character controller;
//   - contact enter/stay/exit when neither is a trigger and at least one side is a dynamic
//     (non-kinematic) rigid body;
//   each goes to every component of the collider's object and, when different, of its
//   attached rigid body's object (also disabled components, as long as the object is active).
//   A pair gets exactly one enter and, unless the pair is dropped, exactly one exit.
//   A collider that is disabled, whose object is deactivated, or that is destroyed while
//   touching drops its pairs silently: no exit callback on either side. When it comes back
//   while still overlapping, its pairs begin again with a fresh enter.
//
// Queries: the layer mask filters by the collider's object layer; the trigger choice picks
// whether trigger colliders are reported (UseGlobal: queriesHitTriggers, default true). A ray
// or line that starts inside a collider does not report that collider; a sphere cast does not
// report colliders that the sphere already overlaps at its start. Bad input (non-finite
// values, a zero direction, a negative radius or distance) logs one console error and reports
// no hit.
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/physics/Layers.h"
#include "platform/physics/RaycastHit.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace sky {

class Collider;
class Rigidbody;
class CharacterController;
class Scene;

// Triangles of the scene's static collision geometry, in world space (metres), for the
// navigation-mesh bake and for tools. Triangles wind counter-clockwise seen from their front
// (outside); box, sphere and capsule colliders are tessellated (spheres and capsules coarsely).
struct StaticGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices;         // three per triangle, into vertices
    std::vector<int> triangleLayers;  // one per triangle: the layer of its collider's object
    // One per triangle: 1 where its winding is known to face out of a closed solid (boxes,
    // spheres and capsules, tessellated here), 0 for mesh triangles, wound as the asset has them.
    std::vector<unsigned char> triangleFacesOut;
    // One per contributing collider, in order: the index of its first triangle (its triangles
    // run up to the next collider's first).
    std::vector<int> colliderFirstTriangle;

    // Colliders that contributed triangles.
    int colliderCount() const { return static_cast<int>(colliderFirstTriangle.size()); }

    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    void Clear() { *this = StaticGeometry{}; }
};

struct StaticGeometryOptions {
    // Only colliders whose object layer is in this mask.
    LayerMask layers = LayerMask::Everything();
    // Only colliders whose object belongs to this scene; nullptr: every loaded scene.
    const Scene* scene = nullptr;
};

class PhysicsWorld final : public Subsystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    World& world() const { return m_world; }

    // Settings ------------------------------------------------------------------------------
    // Metres per second squared; default (0, -9.81, 0).
    Vector3 gravity() const;
    void SetGravity(const Vector3& g);
    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers.
    bool queriesHitTriggers = true;
    // Sync the scene into Bullet before every query (slower; see the header comment).
    bool autoSyncTransforms = false;

    // Collision matrix: whether colliders on layers a and b collide and touch (and so get
    // contact and trigger callbacks). Every pair collides by default. Bad layers are refused
    // with a console error.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Per collider pair: ignored pairs neither collide nor get callbacks; a pair that was
    // touching is dropped without exit callbacks. Lasts while both colliders live.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

    // Queries (world space, metres) --------------------------------------------------------
    // The first hit along the ray within maxDistance.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask layerMask = LayerMask::DefaultRaycastLayers(),
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                 LayerMask layerMask = LayerMask::DefaultRaycastLayers(),
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask layerMask = LayerMask::DefaultRaycastLayers(),
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
    }
    // Every collider the ray crosses, one hit each (its first), nearest first.
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                       LayerMask layerMask = LayerMask::DefaultRaycastLayers(),
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The first hit on the segment from start to end.
    bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                  LayerMask layerMask = LayerMask::DefaultRaycastLayers(),
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool Linecast(const Vector3& start, const Vector3& end, LayerMask layerMask = LayerMask::DefaultRaycastLayers(),
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sweeps a sphere of `radius` from origin along direction; hit.distance is how far the
    // sphere's centre travelled, hit.point the contact on the collider.
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, LayerMask layerMask = LayerMask::DefaultRaycastLayers(),
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider that overlaps the sphere, ordered by instance id (so the same scene
    // always gives the same order). Pointers are valid until a collider is destroyed.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask layerMask = LayerMask::Everything(),
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Whether any collider overlaps the sphere.
    bool CheckSphere(const Vector3& center, float radius, LayerMask layerMask = LayerMask::DefaultRaycastLayers(),
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Navigation and tools ------------------------------------------------------------------
    // Appends the triangles of every enabled, non-trigger collider that has no dynamic rigid
    // body (static colliders, and colliders of kinematic bodies), character controllers
    // excepted, read from the components as they are now. Returns the triangles added.
    int CollectStaticGeometry(StaticGeometry& out, const StaticGeometryOptions& options = {});

    // Simulation control ---------------------------------------------------------------------
    // Brings Bullet up to date with transforms and fields now.
    void SyncTransforms();
    // Runs one step of dt seconds as FixedStep does (tools and tests).
    void Simulate(float dt);
    // Steps run so far.
    uint64_t stepCount() const { return m_stepCount; }

    // Subsystem hooks.
    void FixedStep(float fixedDeltaTime) override;
    void OnComponentDestroyed(Component& component) override;
    void OnTransformChanged(Transform& changed) override;

    // Module internals (the components call these) -------------------------------------------
    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    World& m_world;
    std::unique_ptr<Impl> m_impl;
    uint64_t m_stepCount = 0;
};

}  // namespace sky
