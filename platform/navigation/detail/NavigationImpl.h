#pragma once
// Internals of NavigationSystem: the Detour mesh, queries and crowd, and the agent operations
// that NavMeshAgent forwards to.
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavMeshCache.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <memory>
#include <vector>

namespace sky {

struct FreeNavMesh { void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); } };
struct FreeNavQuery { void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); } };
struct FreeCrowd { void operator()(dtCrowd* p) const { dtFreeCrowd(p); } };

struct NavigationSystem::Impl {
    explicit Impl(NavigationSystem& s) : system(s) {}
    NavigationSystem& system;

    std::unique_ptr<dtNavMesh, FreeNavMesh> mesh;
    std::unique_ptr<dtNavMeshQuery, FreeNavQuery> query;
    std::unique_ptr<dtCrowd, FreeCrowd> crowd;
    int crowdCapacity = 0;
    float crowdMaxRadius = 0;
    // Area masks of the crowd's query filters (slot i filters with filterMasks[i]).
    std::array<int, DT_CROWD_MAX_QUERY_FILTER_TYPE> filterMasks{};
    int filterCount = 0;
    uint64_t bakeGeneration = 0;

    std::vector<NavMeshAgent*> agents;  // enabled agents, placed or not

    // The current mesh's tile grid, so that carving rebuilds tiles where the bake put them.
    bool gridValid = false;
    Vector3 gridMin{0}, gridMax{0};
    nav::MeshLayout layout;
    std::vector<NavMeshObstacle*> obstacles;               // enabled obstacles
    std::vector<std::pair<Vector3, Vector3>> uncarve;     // boxes given back since the last step

    bool plainBake = false;  // see detail/PlainBake.h

    // Mesh ---------------------------------------------------------------------------------
    void InstallMesh(std::unique_ptr<dtNavMesh, FreeNavMesh> newMesh);
    void DropMesh();
    bool Nearest(const Vector3& p, const Vector3& halfExtents, const dtQueryFilter& filter, dtPolyRef& ref,
                 Vector3& onMesh) const;
    static dtQueryFilter MaskFilter(int areaMask);

    // Crowd --------------------------------------------------------------------------------
    void RebuildCrowd(int capacity);
    int FilterFor(int areaMask);
    dtCrowdAgent* CrowdAgent(const NavMeshAgent& a) const;
    dtCrowdAgentParams ParamsFor(const NavMeshAgent& a, float maxSpeed);

    // Agents -------------------------------------------------------------------------------
    void Register(NavMeshAgent& a);
    void Unregister(NavMeshAgent& a);
    // Joins the crowd at the object's position when possible; warns once when not.
    bool EnsurePlaced(NavMeshAgent& a);
    bool AddToCrowd(NavMeshAgent& a, const Vector3& onMesh);
    void RemoveFromCrowd(NavMeshAgent& a);
    bool SetDestination(NavMeshAgent& a, const Vector3& target);
    void ApplyTarget(NavMeshAgent& a, dtPolyRef ref, const Vector3& q);
    void ResetPath(NavMeshAgent& a);
    bool Warp(NavMeshAgent& a, const Vector3& position, bool keepPath);
    void Move(NavMeshAgent& a, const Vector3& offset);
    float RemainingDistance(const NavMeshAgent& a) const;
    // A lower bound of the agent's remaining path length (straight to the path's end), m.
    float DistanceToEndAtLeast(const dtCrowdAgent& ag) const;
    bool PathPending(const NavMeshAgent& a) const;
    bool HasPath(const NavMeshAgent& a) const;
    NavMeshPathStatus PathStatus(const NavMeshAgent& a) const;
    void WriteTransform(NavMeshAgent& a, const Vector3& pos);
    void Step(float dt);
};

}  // namespace sky
