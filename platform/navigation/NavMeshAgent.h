#pragma once
// A character that moves over the navigation mesh. The agent plans a path to its destination,
// steers along it at `speed` with `acceleration`, avoids the other agents, and writes its
// object's position and rotation every frame (after Update, before LateUpdate).
//
// The agent joins the mesh at its object's position the first time it is used after a mesh
// exists. An agent that finds no mesh near it logs one warning; until Warp (or a new bake)
// puts it on a mesh its operations do nothing and its path state reads as "no path".
//
// Path state, as game code reads it:
//   - SetDestination starts a request: pathPending() is true until the path is planned
//     (usually within the frame's navigation step, longer paths a frame or two later).
//   - hasPath() is true while the agent follows a planned path, also after it arrived.
//   - remainingDistance() is the length of the rest of the path (metres, along the path);
//     0 when the agent has no path; while a path is pending it is the straight-line distance
//     to the destination.
// Moving the object's transform from code moves the agent along the mesh to that point (far
// jumps re-place it as Warp does).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavMesh.h"

#include <cstdint>

namespace sky {

class NavigationSystem;
template <class T> class TypeBuilder;

// How carefully an agent steers around the other agents (see NavMeshAgent::obstacleAvoidanceType).
enum class ObstacleAvoidanceType {
    NoObstacleAvoidance,          // no steering around others; still pushed apart on contact
    LowQualityObstacleAvoidance,  // passers-by: 11 trial velocities, neighbours within reach
    MedQualityObstacleAvoidance,  // the default: 22 trial velocities, neighbours within 12 radii
    GoodQualityObstacleAvoidance, // 45 trial velocities
    HighQualityObstacleAvoidance, // 66 trial velocities
};
template <class E> struct EnumNames;
template <> struct EnumNames<ObstacleAvoidanceType> {
    static constexpr const char* names[] = {"NoObstacleAvoidance", "LowQualityObstacleAvoidance",
                                            "MedQualityObstacleAvoidance", "GoodQualityObstacleAvoidance",
                                            "HighQualityObstacleAvoidance"};
};

class NavMeshAgent final : public Component {
public:
    // Steering (metres, seconds, degrees). Read every frame; change them at any time.
    float speed = 3.5f;          // top speed, m/s
    float angularSpeed = 120;    // turn rate toward the walking direction, degrees/s
    float acceleration = 8;      // m/s²; also the braking rate
    float stoppingDistance = 0;  // the agent stops when this close to the end of its path, m
    // Slow down ahead of the destination (and of the stopping distance) so the agent halts
    // there; when false it walks at full speed until it is within stoppingDistance.
    bool autoBraking = true;
    // Holds the agent where it is (braking at `acceleration`) without dropping its path.
    bool isStopped = false;
    // Body size for avoiding other agents, m. The mesh itself is baked for the surface's
    // agent radius and height.
    float radius = 0.5f;
    float height = 2.0f;
    // Height of the object's pivot above the mesh surface, m.
    float baseOffset = 0;
    // When false the agent still moves on the mesh (nextPosition) but leaves the transform's
    // position, or rotation, to the game.
    bool updatePosition = true;
    bool updateRotation = true;
    // Steering around other agents, from none to high quality; each step costs more the
    // higher the quality. The default suits fighters, who close in on each other and on the
    // hero. Low suits crowds of passers-by: half the trial velocities, and neighbours (to
    // steer around and to keep apart from) are looked for only as far as the agent walks in
    // 1.5 s at `speed` (at least 4 radii, at most the 12 radii of the higher qualities), so a
    // slow walker looks at fewer of them. None looks that far too.
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::MedQualityObstacleAvoidance;
    // Areas the agent may walk (NavMesh::AllAreas by default).
    int areaMask = NavMesh::AllAreas;
    // The point the agent was last sent to. Writing it (code, scene, console) is the same as
    // calling SetDestination with it; the agent picks the change up in its next step.
    Vector3 destination{0, 0, 0};

    // Plans a path to `target`; a target off the mesh is replaced by the nearest mesh point
    // within a few metres, an unreachable one by the nearest reachable point. Returns false,
    // keeping the current path, when there is no mesh near the target or the agent is not
    // on the mesh.
    bool SetDestination(const Vector3& target);
    // Drops the path; the agent brakes to a halt.
    void ResetPath();
    // Puts the agent on the mesh point nearest to `position` (within a few metres) and drops
    // its path. Returns false, leaving the agent as it was, when there is no mesh there.
    bool Warp(const Vector3& position);
    // Moves the agent by `offset` (metres, world space) at once, sliding along the mesh's
    // edges instead of leaving it; keeps the path. For knock-backs and scripted nudges.
    void Move(const Vector3& offset);

    bool pathPending() const;
    bool hasPath() const;
    float remainingDistance() const;
    NavMeshPathStatus pathStatus() const;
    // The agent's velocity, m/s.
    Vector3 velocity() const;
    // The velocity the path asks for before avoidance and acceleration, m/s.
    Vector3 desiredVelocity() const;
    // Where the agent is on the mesh (the transform follows when updatePosition is set).
    Vector3 nextPosition() const;
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<NavMeshAgent>& t);

private:
    friend class NavigationSystem;
    friend struct NavAgentAccess;
    NavigationSystem* System() const;

    // What every step reads and writes sits together, next to the settings above, so a step
    // over a large crowd loads as few cache lines per agent as it can.
    Transform* m_transform = nullptr;  // the object's own, set on registering (it never changes)
    int m_crowdIndex = -1;             // slot in the crowd, -1 when not on the mesh
    bool m_registered = false;
    bool m_hasTarget = false;          // a destination is asked for (placed or not)
    bool m_wrotePosition = false;
    bool m_targetDirty = false;        // the crowd's target lags m_snappedTarget
    Vector3 m_writtenPosition{0, 0, 0};
    Vector3 m_requested{0, 0, 0};      // what SetDestination last received
    mutable bool m_distanceValid = false;  // m_distanceCache holds this step's remaining distance
    mutable float m_distanceCache = 0;

    bool m_warned = false;          // the one "not on the mesh" warning was written
    bool m_placementFailed = false; // no mesh here with the current bake; wait for Warp or a bake
    Vector3 m_snappedTarget{0, 0, 0};
    uint64_t m_snappedRef = 0;      // mesh polygon of m_snappedTarget
};

}  // namespace sky
