/*
 * Connects an agent component to the crowd simulation held by its World's NavigationSystem.
 * Enabling registers the agent; its operations and state getters then reach the implementation
 * through System(), until disabling or destroying unregisters it. Without a registration the
 * operations do little or nothing and the getters fall back to zero, an invalid path or the
 * transform's position. Velocities and position are read live from the crowd agent, which can be
 * absent even while the agent is registered.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavigationImpl.h"
#include "platform/reflect/Registry.h"

namespace sky {

namespace {
Vector3 V(const float* f) { return {f[0], f[1], f[2]}; }
}  // namespace

// The system's destructor clears m_registered, so an agent that outlives the system gets null here
// without a lookup.
NavigationSystem* NavMeshAgent::System() const {
    return m_registered ? world().FindSystem<NavigationSystem>() : nullptr;
}

// Uses System rather than FindSystem, because the first agent enabled may need the system to be
// created.
void NavMeshAgent::OnEnable() { world().System<NavigationSystem>().impl().Register(*this); }

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* s = System()) s->impl().Unregister(*this);
}

void NavMeshAgent::OnDestroy() {
    if (NavigationSystem* s = System()) s->impl().Unregister(*this);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    NavigationSystem* s = System();
    if (!s) {
        // The target is kept in both fields although the call returns false, so destination still
        // reads as the point last asked for.
        destination = m_requested = target;
        return false;
    }
    return s->impl().SetDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
    if (NavigationSystem* s = System()) s->impl().ResetPath(*this);
    else m_hasTarget = false;
}

bool NavMeshAgent::Warp(const Vector3& position) {
    NavigationSystem* s = System();
    return s && s->impl().Warp(*this, position, false);
}

void NavMeshAgent::Move(const Vector3& offset) {
    if (NavigationSystem* s = System()) s->impl().Move(*this, offset);
}

bool NavMeshAgent::pathPending() const {
    NavigationSystem* s = System();
    return s && s->impl().PathPending(*this);
}

bool NavMeshAgent::hasPath() const {
    NavigationSystem* s = System();
    return s && s->impl().HasPath(*this);
}

float NavMeshAgent::remainingDistance() const {
    NavigationSystem* s = System();
    return s ? s->impl().RemainingDistance(*this) : 0.0f;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    NavigationSystem* s = System();
    return s ? s->impl().PathStatus(*this) : NavMeshPathStatus::PathInvalid;
}

Vector3 NavMeshAgent::velocity() const {
    NavigationSystem* s = System();
    const dtCrowdAgent* ag = s ? s->impl().CrowdAgent(*this) : nullptr;
    return ag ? V(ag->vel) : Vector3(0);
}

Vector3 NavMeshAgent::desiredVelocity() const {
    NavigationSystem* s = System();
    const dtCrowdAgent* ag = s ? s->impl().CrowdAgent(*this) : nullptr;
    return ag ? V(ag->dvel) : Vector3(0);
}

Vector3 NavMeshAgent::nextPosition() const {
    NavigationSystem* s = System();
    const dtCrowdAgent* ag = s ? s->impl().CrowdAgent(*this) : nullptr;
    // The crowd position lies on the mesh while the pivot sits baseOffset above it: a height of 2
    // with baseOffset 0.5 reads as 2.5. The transform's position is already the pivot, so it gets
    // no offset.
    return ag ? V(ag->npos) + Vector3(0, baseOffset, 0) : transform().position();
}

bool NavMeshAgent::isOnNavMesh() const {
    NavigationSystem* s = System();
    return s && s->impl().CrowdAgent(*this) != nullptr;
}

// The fields are bound by member pointer, so a reflected write to destination changes only the
// field and runs no SetDestination; the agent has to notice the difference in its step.
void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
        .Field("areaMask", &NavMeshAgent::areaMask)
        .Field("destination", &NavMeshAgent::destination)
        .Op("ResetPath", &NavMeshAgent::ResetPath);
}

}  // namespace sky
