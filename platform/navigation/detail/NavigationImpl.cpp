#include "platform/navigation/detail/NavigationImpl.h"

#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/detail/DetourVector.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace sky {

namespace {

using nav::DetourPoint;
using nav::FromDetourPoint;

const Vector3 kTargetExtents{4, 8, 4};
// A new destination this close to the current one slides the path's end instead of replanning
// (chasing a moving target every frame stays cheap and never leaves the agent without a path).
constexpr float kRetargetDistance = 1.5f;
// Code that moves an agent's transform further than this re-places the agent (a teleport);
// shorter moves slide along the mesh.
constexpr float kFollowDistance = 3.0f;
// The end of the path counts as reached this close to the stopping distance, metres.
constexpr float kArriveTolerance = 0.005f;
constexpr int kMaxStraight = 256;
// Margin on the straight-line bound of a path's length, for rounding in the sum of its legs, m.
constexpr float kLowerBoundSlack = 0.01f;
constexpr int kInitialCapacity = 64;
// Neighbours (for avoidance and separation) are looked for within this many radii.
constexpr float kQueryRadii = 12.0f;
// Low-quality agents look for neighbours only as far as they walk in this many seconds, but at
// least this many radii.
constexpr float kLowLookAhead = 1.5f;
constexpr float kLowMinQueryRadii = 4.0f;
// See RebuildCrowd.
constexpr float kGridRadiusScale = 2.0f;

bool IsPending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

std::string Describe(const NavMeshAgent& a) {
    const Vector3 p = a.transform().position();
    return "NavMeshAgent on '" + a.gameObject().name() + "' at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
           ", " + std::to_string(p.z) + ")";
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Mesh and crowd

void NavigationSystem::Impl::InstallMesh(std::unique_ptr<dtNavMesh, FreeNavMesh> newMesh) {
    for (NavMeshAgent* a : agents) a->m_crowdIndex = -1;
    crowd.reset();
    query.reset();
    mesh = std::move(newMesh);
    query.reset(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), 4096))) {
        LogError("NavigationSystem: could not create the navigation mesh query");
        DropMesh();
        return;
    }
    ++bakeGeneration;
    RebuildCrowd(std::max(kInitialCapacity, static_cast<int>(agents.size()) * 2));
}

void NavigationSystem::Impl::DropMesh() {
    for (NavMeshAgent* a : agents) {
        a->m_crowdIndex = -1;
        a->m_placementFailed = false;
    }
    crowd.reset();
    query.reset();
    mesh.reset();
    gridValid = false;
    ++bakeGeneration;
}

void NavigationSystem::Impl::RebuildCrowd(int capacity) {
    // Agents keep where they are and where they were going; the new crowd re-plans for them.
    struct Saved { NavMeshAgent* agent; Vector3 pos; bool placed; };
    std::vector<Saved> saved;
    for (NavMeshAgent* a : agents) {
        const dtCrowdAgent* ag = CrowdAgent(*a);
        const Vector3 at = ag ? FromDetourPoint(ag->npos) : a->transform().position() - Vector3(0, a->baseOffset, 0);
        saved.push_back({a, at, ag != nullptr});
        a->m_crowdIndex = -1;
        a->m_placementFailed = false;
    }
    crowd.reset();
    if (!mesh) return;
    float maxRadius = 0.5f;
    for (NavMeshAgent* a : agents) maxRadius = std::max(maxRadius, a->radius);
    crowd.reset(dtAllocCrowd());
    // Detour sizes its neighbour grid's cells to 3x the radius it is given; a neighbour query
    // spans up to 24 radii, so with cells of 6 radii it reads 5x5 cells, not 9x9. Detour also
    // widens its placement search with this radius, which changes nothing here: agents join at
    // points already on the mesh.
    if (!crowd || !crowd->init(capacity, maxRadius * kGridRadiusScale, mesh.get())) {
        LogError("NavigationSystem: could not create the crowd for " + std::to_string(capacity) + " agents");
        crowd.reset();
        return;
    }
    crowdCapacity = capacity;
    crowdMaxRadius = maxRadius;
    // One avoidance parameter set per quality (slot = quality - 1): Detour's adaptive sampling
    // of divs x rings velocities around the best so far, refined depth times.
    struct Sampling { unsigned char divs, rings, depth; };
    constexpr Sampling kSampling[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    dtObstacleAvoidanceParams oa;
    std::memcpy(&oa, crowd->getObstacleAvoidanceParams(0), sizeof oa);
    oa.velBias = 0.5f;
    for (int i = 0; i < static_cast<int>(std::size(kSampling)); ++i) {
        oa.adaptiveDivs = kSampling[i].divs;
        oa.adaptiveRings = kSampling[i].rings;
        oa.adaptiveDepth = kSampling[i].depth;
        crowd->setObstacleAvoidanceParams(i, &oa);
    }
    filterCount = 0;
    FilterFor(NavMesh::AllAreas);
    for (const Saved& s : saved) {
        NavMeshAgent& a = *s.agent;
        const dtQueryFilter filter = MaskFilter(a.areaMask);
        dtPolyRef ref = 0;
        Vector3 q;
        const Vector3 ext{std::max(a.radius * 2, 1.0f), std::max(a.height, 1.0f), std::max(a.radius * 2, 1.0f)};
        if (!Nearest(s.pos, s.placed ? kTargetExtents : ext, filter, ref, q) || !AddToCrowd(a, q)) continue;
        if (a.m_hasTarget) SetDestination(a, a.m_requested);
    }
}

int NavigationSystem::Impl::FilterFor(int areaMask) {
    const int mask = areaMask & 0xffff;
    for (int i = 0; i < filterCount; ++i)
        if (filterMasks[i] == mask) return i;
    if (!crowd) return 0;
    if (filterCount == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        LogWarning("NavigationSystem: more than " + std::to_string(DT_CROWD_MAX_QUERY_FILTER_TYPE) +
                   " different agent area masks; an agent walks every area");
        return 0;
    }
    const int i = filterCount++;
    filterMasks[i] = mask;
    *crowd->getEditableFilter(i) = MaskFilter(mask);
    return i;
}

dtCrowdAgent* NavigationSystem::Impl::CrowdAgent(const NavMeshAgent& a) const {
    if (!crowd || a.m_crowdIndex < 0) return nullptr;
    dtCrowdAgent* ag = crowd->getEditableAgent(a.m_crowdIndex);
    return ag && ag->active ? ag : nullptr;
}

dtCrowdAgentParams NavigationSystem::Impl::ParamsFor(const NavMeshAgent& a, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(maxSpeed, 0.0f);
    p.collisionQueryRange = p.radius * kQueryRadii;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 1;
    switch (a.obstacleAvoidanceType) {
    case ObstacleAvoidanceType::NoObstacleAvoidance:
        p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        [[fallthrough]];
    case ObstacleAvoidanceType::LowQualityObstacleAvoidance:
        // Within reach: where the agent can be in the look-ahead at its top speed (not this
        // step's braking limit, so the range holds still while it slows down).
        p.collisionQueryRange = std::clamp(2 * p.radius + std::max(a.speed, 0.0f) * kLowLookAhead,
                                           p.radius * kLowMinQueryRadii, p.radius * kQueryRadii);
        p.obstacleAvoidanceType = 0;
        break;
    case ObstacleAvoidanceType::MedQualityObstacleAvoidance: break;
    case ObstacleAvoidanceType::GoodQualityObstacleAvoidance: p.obstacleAvoidanceType = 2; break;
    case ObstacleAvoidanceType::HighQualityObstacleAvoidance: p.obstacleAvoidanceType = 3; break;
    }
    p.queryFilterType = static_cast<unsigned char>(FilterFor(a.areaMask));
    p.userData = const_cast<NavMeshAgent*>(&a);
    return p;
}

// ------------------------------------------------------------------------------------------
// Agents

void NavigationSystem::Impl::Register(NavMeshAgent& a) {
    if (a.m_registered) return;
    a.m_registered = true;
    a.m_transform = &a.transform();
    a.m_crowdIndex = -1;
    a.m_placementFailed = false;
    a.m_wrotePosition = false;
    agents.push_back(&a);
}

void NavigationSystem::Impl::Unregister(NavMeshAgent& a) {
    if (!a.m_registered) return;
    RemoveFromCrowd(a);
    a.m_registered = false;
    agents.erase(std::remove(agents.begin(), agents.end(), &a), agents.end());
}

bool NavigationSystem::Impl::AddToCrowd(NavMeshAgent& a, const Vector3& onMesh) {
    if (!crowd) return false;
    int placed = 0;
    for (const NavMeshAgent* other : agents) placed += other->m_crowdIndex >= 0;
    if (a.radius > crowdMaxRadius || placed >= crowdCapacity) {
        // Grow (or widen) the crowd first; the rebuild re-places everyone, this agent too, so
        // take it out again to put it where the caller asked.
        RebuildCrowd(std::max(crowdCapacity * 2, static_cast<int>(agents.size()) * 2));
        if (!crowd) return false;
        RemoveFromCrowd(a);
    }
    const dtCrowdAgentParams params = ParamsFor(a, a.speed);
    const int idx = crowd->addAgent(DetourPoint(onMesh), &params);
    if (idx < 0) return false;
    a.m_crowdIndex = idx;
    a.m_placementFailed = false;
    a.m_warned = false;
    a.m_targetDirty = false;
    a.m_distanceValid = false;
    WriteTransform(a, onMesh);
    return true;
}

void NavigationSystem::Impl::RemoveFromCrowd(NavMeshAgent& a) {
    if (crowd && a.m_crowdIndex >= 0) crowd->removeAgent(a.m_crowdIndex);
    a.m_crowdIndex = -1;
}

bool NavigationSystem::Impl::EnsurePlaced(NavMeshAgent& a) {
    if (CrowdAgent(a)) return true;
    if (!a.m_registered) return false;
    if (!crowd) {
        if (!a.m_warned) {
            a.m_warned = true;
            LogWarning(Describe(a) + " is not on a navigation mesh: none is loaded");
        }
        return false;
    }
    if (a.m_placementFailed) return false;
    const Vector3 p = a.transform().position() - Vector3(0, a.baseOffset, 0);
    const Vector3 ext{std::max(a.radius * 2, 1.0f), std::max(a.height, 1.0f), std::max(a.radius * 2, 1.0f)};
    dtPolyRef ref = 0;
    Vector3 q;
    if (Nearest(p, ext, MaskFilter(a.areaMask), ref, q) && AddToCrowd(a, q)) {
        if (a.m_hasTarget) SetDestination(a, a.m_requested);
        return true;
    }
    a.m_placementFailed = true;
    if (!a.m_warned) {
        a.m_warned = true;
        LogWarning(Describe(a) + " is not on the navigation mesh; its navigation is ignored until it is warped onto it");
    }
    return false;
}

bool NavigationSystem::Impl::SetDestination(NavMeshAgent& a, const Vector3& target) {
    a.destination = target;
    a.m_requested = target;
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    if (!EnsurePlaced(a)) {
        // Remembered: the agent goes there once it is on a mesh.
        a.m_hasTarget = true;
        return false;
    }
    dtPolyRef ref = 0;
    Vector3 q;
    if (!Nearest(target, kTargetExtents, *crowd->getFilter(CrowdAgent(a)->params.queryFilterType), ref, q)) return false;
    a.m_hasTarget = true;
    ApplyTarget(a, ref, q);
    return true;
}

void NavigationSystem::Impl::ApplyTarget(NavMeshAgent& a, dtPolyRef ref, const Vector3& q) {
    dtCrowdAgent* ag = CrowdAgent(a);
    if (!ag) return;
    a.m_snappedTarget = q;
    a.m_snappedRef = ref;
    a.m_distanceValid = false;
    const float shift = Vec::Distance(q, FromDetourPoint(ag->targetPos));
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && shift <= kRetargetDistance) {
        if (shift < 1e-6f) { a.m_targetDirty = false; return; }
        const dtQueryFilter* filter = crowd->getFilter(ag->params.queryFilterType);
        ag->corridor.moveTargetPosition(DetourPoint(q), query.get(), filter);
        const float* t = ag->corridor.getTarget();
        if (dtVdist2D(t, DetourPoint(q)) < 0.01f && std::fabs(t[1] - q.y) < 0.5f) {
            ag->targetRef = ag->corridor.getLastPoly();
            dtVcopy(ag->targetPos, t);
            a.m_targetDirty = false;
            return;
        }
    } else if (IsPending(ag->targetState) && shift <= kRetargetDistance) {
        // Let the request in flight finish; the step slides its end here afterwards.
        a.m_targetDirty = true;
        return;
    }
    crowd->requestMoveTarget(a.m_crowdIndex, ref, DetourPoint(q));
    a.m_targetDirty = false;
}

void NavigationSystem::Impl::ResetPath(NavMeshAgent& a) {
    a.m_hasTarget = false;
    a.m_targetDirty = false;
    a.m_distanceValid = false;
    if (CrowdAgent(a)) crowd->resetMoveTarget(a.m_crowdIndex);
}

bool NavigationSystem::Impl::Warp(NavMeshAgent& a, const Vector3& position, bool keepPath) {
    if (!a.m_registered || !crowd) return false;
    dtPolyRef ref = 0;
    Vector3 q;
    if (!Nearest(position, kTargetExtents, MaskFilter(a.areaMask), ref, q)) return false;
    const bool hadTarget = a.m_hasTarget && keepPath;
    RemoveFromCrowd(a);
    if (!AddToCrowd(a, q)) {
        a.m_placementFailed = true;
        return false;
    }
    if (hadTarget) SetDestination(a, a.m_requested);
    else a.m_hasTarget = false;
    return true;
}

void NavigationSystem::Impl::Move(NavMeshAgent& a, const Vector3& offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) return;
    if (!EnsurePlaced(a)) return;
    dtCrowdAgent* ag = CrowdAgent(a);
    const Vector3 target = FromDetourPoint(ag->npos) + offset;
    ag->corridor.movePosition(DetourPoint(target), query.get(), crowd->getFilter(ag->params.queryFilterType));
    dtVcopy(ag->npos, ag->corridor.getPos());
    a.m_distanceValid = false;
    WriteTransform(a, FromDetourPoint(ag->npos));
}

void NavigationSystem::Impl::WriteTransform(NavMeshAgent& a, const Vector3& pos) {
    if (!a.updatePosition) return;
    const Vector3 p = pos + Vector3(0, a.baseOffset, 0);
    a.m_transform->SetPosition(p);
    // Read back: the parent chain may round, and the comparison in Step must see equality.
    a.m_writtenPosition = a.m_transform->position();
    a.m_wrotePosition = true;
}

bool NavigationSystem::Impl::PathPending(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = CrowdAgent(a);
    return ag && a.m_hasTarget && IsPending(ag->targetState);
}

bool NavigationSystem::Impl::HasPath(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = CrowdAgent(a);
    if (!ag || !a.m_hasTarget) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID || (IsPending(ag->targetState) && ag->targetReplan);
}

NavMeshPathStatus NavigationSystem::Impl::PathStatus(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = CrowdAgent(a);
    if (!ag || !a.m_hasTarget || ag->targetState == DT_CROWDAGENT_TARGET_FAILED ||
        ag->targetState == DT_CROWDAGENT_TARGET_NONE)
        return NavMeshPathStatus::PathInvalid;
    if (IsPending(ag->targetState)) return NavMeshPathStatus::PathPartial;
    return ag->corridor.getLastPoly() == static_cast<dtPolyRef>(a.m_snappedRef) ? NavMeshPathStatus::PathComplete
                                                          : NavMeshPathStatus::PathPartial;
}

float NavigationSystem::Impl::DistanceToEndAtLeast(const dtCrowdAgent& ag) const {
    // The path runs from the agent to the corridor's target, which Detour keeps on the path's
    // last polygon (a partial path's target is moved there), so it ends there too.
    return dtVdist(ag.npos, ag.corridor.getTarget());
}

float NavigationSystem::Impl::RemainingDistance(const NavMeshAgent& a) const {
    const dtCrowdAgent* ag = CrowdAgent(a);
    if (!ag || !a.m_hasTarget) return 0;
    if (a.m_distanceValid) return a.m_distanceCache;
    float d = 0;
    if (IsPending(ag->targetState)) {
        d = Vec::Distance(FromDetourPoint(ag->npos), a.m_snappedTarget);
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        float straight[kMaxStraight * 3];
        int n = 0;
        const float* target = ag->corridor.getTarget();
        if (dtStatusFailed(query->findStraightPath(ag->npos, target, ag->corridor.getPath(), ag->corridor.getPathCount(),
                                                   straight, nullptr, nullptr, &n, kMaxStraight)) ||
            n == 0) {
            d = dtVdist(ag->npos, target);
        } else {
            d = dtVdist(ag->npos, straight);
            for (int i = 1; i < n; ++i) d += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
            // A path with more corners than the buffer: the rest as the crow flies.
            if (n == kMaxStraight) d += dtVdist(&straight[(n - 1) * 3], target);
        }
    }
    a.m_distanceCache = d;
    a.m_distanceValid = true;
    return d;
}

// ------------------------------------------------------------------------------------------
// The frame step

void NavigationSystem::Impl::Step(float dt) {
    // Nothing in the loop registers or unregisters agents (growing the crowd re-places them but
    // keeps the list), so it walks the list itself.
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent* a = agents[i];
        if (!a->m_registered) continue;
        if (!EnsurePlaced(*a)) continue;
        dtCrowdAgent* ag = CrowdAgent(*a);
        if (!ag) continue;

        // Code moved the transform: follow it along the mesh, or re-place after a jump.
        if (a->updatePosition && a->m_wrotePosition) {
            const Vector3 now = a->m_transform->position();
            if (Vec::SqrMagnitude(now - a->m_writtenPosition) > 1e-8f) {
                const Vector3 want = now - Vector3(0, a->baseOffset, 0);
                if (Vec::Distance(want, FromDetourPoint(ag->npos)) <= kFollowDistance) {
                    ag->corridor.movePosition(DetourPoint(want), query.get(),
                                              crowd->getFilter(ag->params.queryFilterType));
                    dtVcopy(ag->npos, ag->corridor.getPos());
                    a->m_distanceValid = false;
                } else if (!Warp(*a, want, true)) {
                    continue;
                }
                ag = CrowdAgent(*a);
                if (!ag) continue;
            }
        }

        if (a->destination != a->m_requested) SetDestination(*a, a->destination);
        if (a->m_targetDirty && !IsPending(ag->targetState)) ApplyTarget(*a, static_cast<dtPolyRef>(a->m_snappedRef), a->m_snappedTarget);

        // Speed limit for this step: stop flag, stopping distance and braking. Detour itself
        // slows the last 2 radii to the path's end; the limit here is divided by that factor
        // so the two do not compound into a crawl.
        float limit = a->speed;
        float endSightDistance = -1;  // remaining distance when the path's end is near, else -1
        if (a->isStopped) {
            limit = 0;
        } else if (a->m_hasTarget && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            const float stop = std::max(a->stoppingDistance, 0.0f);
            const float accel = std::max(a->acceleration, 0.01f);
            float bound = 0;
            bool endInSight = false;
            if (ag->ncorners > 0) {
                bound = dtVdist(ag->npos, ag->cornerVerts);
                for (int i = 1; i < ag->ncorners; ++i) bound += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
                endInSight = (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
            }
            const float brakingReach = stop + a->speed * a->speed / (2 * accel) + 1.0f;
            // The path is never shorter than the straight line to its end, so when that line
            // alone is longer than the braking distance, the last stretch and the arrival
            // tolerance, the path's length would change nothing below: skip walking the path.
            const float endMatters = stop + std::max({a->speed * a->speed / (2 * accel), 2 * std::max(a->radius, 0.01f),
                                                      kArriveTolerance}) + kLowerBoundSlack;
            if ((endInSight || ag->ncorners == 0 || bound <= brakingReach) && DistanceToEndAtLeast(*ag) <= endMatters) {
                a->m_distanceValid = false;
                const float d = RemainingDistance(*a);
                if (endInSight) endSightDistance = d;
                if (d - stop <= kArriveTolerance) {
                    limit = 0;
                } else if (a->autoBraking) {
                    const float slow = 2 * ag->params.radius;
                    float factor = 1;
                    if (endInSight && slow > 0)
                        factor = std::clamp(dtVdist2D(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]) / slow, 0.05f, 1.0f);
                    limit = std::min(a->speed, std::sqrt(2 * accel * (d - stop)) / factor);
                }
            }
        }
        dtCrowdAgentParams p = ParamsFor(*a, limit);
        // Detour's avoidance also steers clear of the mesh's edges, which the bake has already
        // moved an agent radius in from the walls; on the last stretch that would hold the
        // agent short of an end on the edge (a partial path's end always is), so the agent
        // walks its last two radii straight, still separated from the others.
        if (endSightDistance >= 0 && endSightDistance <= 2 * p.radius + std::max(a->stoppingDistance, 0.0f))
            p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        crowd->updateAgentParameters(a->m_crowdIndex, &p);
    }

    if (crowd && dt > 0) crowd->update(dt, nullptr);

    for (NavMeshAgent* a : agents) {
        const dtCrowdAgent* ag = CrowdAgent(*a);
        if (!ag) continue;
        a->m_distanceValid = false;
        WriteTransform(*a, FromDetourPoint(ag->npos));
        if (a->updateRotation && dt > 0) {
            const Vector3 v(ag->vel[0], 0, ag->vel[2]);
            if (Vec::SqrMagnitude(v) > 1e-6f) {
                Transform& t = *a->m_transform;
                t.SetRotation(Quat::RotateTowards(t.rotation(), Quat::LookRotation(v), std::max(a->angularSpeed, 0.0f) * dt));
            }
        }
    }
}

}  // namespace sky
