/*
 * Forwards free-function physics calls to the PhysicsWorld system of whichever World is current at
 * the moment of the call. Each wrapper asks Current() again and holds no pointer between calls, so
 * switching the current world redirects the next query. Without a world, queries answer with false
 * or an empty list and the ignore setters do nothing.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Console.h"

namespace sky::Physics {

// The error is logged here, once for each call that finds no world, so the wrappers only have to
// test the pointer.
PhysicsWorld* Current() {
    World* w = World::Current();
    if (!w) {
        LogError("Physics: there is no current world; query ignored");
        return nullptr;
    }
    return &w->System<PhysicsWorld>();
}

// Without a world the && stops before the query, and hit keeps whatever the caller had in it.
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, LayerMask layerMask,
             QueryTriggerInteraction triggers) {
    auto* p = Current();
    return p && p->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}
bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    auto* p = Current();
    return p && p->Raycast(origin, direction, maxDistance, layerMask, triggers);
}
std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                                   QueryTriggerInteraction triggers) {
    auto* p = Current();
    return p ? p->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}
bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask layerMask, QueryTriggerInteraction triggers) {
    auto* p = Current();
    return p && p->Linecast(start, end, hit, layerMask, triggers);
}
bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                LayerMask layerMask, QueryTriggerInteraction triggers) {
    auto* p = Current();
    return p && p->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask layerMask, QueryTriggerInteraction triggers) {
    auto* p = Current();
    return p ? p->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}
bool CheckSphere(const Vector3& center, float radius, LayerMask layerMask, QueryTriggerInteraction triggers) {
    auto* p = Current();
    return p && p->CheckSphere(center, radius, layerMask, triggers);
}
// Ignores live in one world's physics, so a change made here does not carry over to a world that
// becomes current later.
void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (auto* p = Current()) p->IgnoreCollision(a, b, ignore);
}
void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (auto* p = Current()) p->IgnoreLayerCollision(layerA, layerB, ignore);
}

}  // namespace sky::Physics
