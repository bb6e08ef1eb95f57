#include "platform/navigation/NavMeshAgent.h"

#include "NavTestWorld.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

class NavMeshAgentTest : public NavTest {
protected:
    // A 30 m floor with a wall across x = 0 from z = -8 to z = 8.
    void BakeFloorWithWall() {
        AddFloor(source->geometry, 30);
        source->geometry.AddBox({0, 1.5f, 0}, {0.5f, 1.5f, 8});
        Bake();
    }
};

TEST_F(NavMeshAgentTest, WalksAroundAWallAndStopsWithinItsStoppingDistance) {
    BakeFloorWithWall();
    NavMeshAgent& agent = MakeAgent({-5, 0, 0});
    agent.stoppingDistance = 0.5f;
    const Vector3 goal{5, 0, 0};
    ASSERT_TRUE(agent.SetDestination(goal));

    bool wentAround = false, crossedWall = false;
    const bool arrived = RunUntil(
        [&] { return !agent.pathPending() && agent.remainingDistance() <= agent.stoppingDistance &&
                     Vec::Magnitude(agent.velocity()) < 0.01f; },
        20, [&] {
            const Vector3 p = agent.transform().position();
            wentAround = wentAround || std::fabs(p.z) > 8;
            crossedWall = crossedWall || (std::fabs(p.x) < 0.5f + agent.radius * 0.5f && std::fabs(p.z) < 8);
        });
    ASSERT_TRUE(arrived) << "at " << agent.transform().position().x << ", " << agent.transform().position().z;
    EXPECT_TRUE(wentAround);
    EXPECT_FALSE(crossedWall);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
    const Vector3 p = agent.transform().position();
    EXPECT_LE(Vec::Distance(Vector3(p.x, 0, p.z), goal), agent.stoppingDistance + 0.05f);
    // It stopped: another second changes nothing.
    world->Run(1);
    EXPECT_LT(Vec::Distance(agent.transform().position(), p), 0.01f);
    // It faces the way it walked in last (toward +X, around the wall's end).
    EXPECT_GT(agent.transform().forward().x, 0.0f);
}

TEST_F(NavMeshAgentTest, PathStateReadsNoPathUntilADestinationIsPlanned) {
    AddFloor(source->geometry, 20);
    Bake();
    NavMeshAgent& agent = MakeAgent({0, 0, 0});
    world->Frame(1.0f / 60);
    // A new agent has no path: it counts as arrived (0) and nothing is pending.
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathInvalid);

    agent.isStopped = true;
    ASSERT_TRUE(agent.SetDestination({0.5f, 0, 0}));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_FALSE(agent.hasPath());
    // While pending: the straight-line distance, never 0 (which would read as arrived).
    EXPECT_NEAR(agent.remainingDistance(), 0.5f, 1e-4f);

    world->Frame(1.0f / 60);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    // Exactly the path length: a "< 0.5" arrival test must not pass here.
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.5f);
    EXPECT_FALSE(agent.remainingDistance() < 0.5f);
    // Stopped agents keep their path and do not move.
    world->Run(0.5f);
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0.5f);

    agent.ResetPath();
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

TEST_F(NavMeshAgentTest, RemainingDistanceFollowsThePathNotTheStraightLine) {
    BakeFloorWithWall();
    NavMeshAgent& agent = MakeAgent({-3, 0, 0});
    agent.isStopped = true;
    ASSERT_TRUE(agent.SetDestination({3, 0, 0}));
    world->Step(2);
    ASSERT_TRUE(agent.hasPath());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(*world, {-3, 0, 0}, {3, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_GT(agent.remainingDistance(), 16.0f);  // around the wall's end, not 6 m through it
    EXPECT_NEAR(agent.remainingDistance(), path.Length(), 0.05f);
}

TEST_F(NavMeshAgentTest, MoveKnocksBackAlongTheMeshWithoutLeavingIt) {
    AddFloor(source->geometry, 10);
    Bake();
    NavMeshAgent& agent = MakeAgent({3.5f, 0, 0});
    world->Frame(1.0f / 60);
    ASSERT_TRUE(agent.isOnNavMesh());

    agent.Move({0.75f, 0, 0});  // stays inside
    EXPECT_NEAR(agent.transform().position().x, 4.25f, 0.01f);
    agent.Move({3, 0, 0});  // would leave the floor: stops at the mesh edge (5 m minus the agent radius)
    const Vector3 p = agent.transform().position();
    EXPECT_LE(p.x, 5.0f - 0.5f + 0.01f);
    EXPECT_GT(p.x, 4.25f);
    EXPECT_TRUE(NavMesh::SamplePosition(*world, p, 0.05f).has_value());

    // The agent keeps its path across a knock-back.
    ASSERT_TRUE(agent.SetDestination({-3, 0, 0}));
    world->Step(2);
    agent.Move({0.5f, 0, 0});
    EXPECT_TRUE(agent.hasPath());
    EXPECT_TRUE(RunUntil([&] { return agent.remainingDistance() < 0.05f && !agent.pathPending(); }, 10));
}

TEST_F(NavMeshAgentTest, TransformMovedByCodeIsFollowedOnTheMesh) {
    AddFloor(source->geometry, 10);
    Bake();
    NavMeshAgent& agent = MakeAgent({0, 0, 0});
    world->Frame(1.0f / 60);
    agent.transform().SetPosition({1, 0, 0});   // a short nudge: followed
    world->Frame(1.0f / 60);
    EXPECT_NEAR(agent.nextPosition().x, 1.0f, 0.01f);
    agent.transform().SetPosition({2, 0, 30});  // off the floor: clamped back to the mesh
    world->Frame(1.0f / 60);
    EXPECT_TRUE(NavMesh::SamplePosition(*world, agent.transform().position(), 0.05f).has_value());
}

TEST_F(NavMeshAgentTest, AnAgentOffTheMeshWarnsOnceAndIgnoresItsOperations) {
    AddFloor(source->geometry, 10);
    Bake();
    NavMeshAgent& agent = MakeAgent({100, 0, 100}, "Stray");
    EXPECT_FALSE(agent.SetDestination({0, 0, 0}));
    world->Step(10);
    agent.Move({1, 0, 0});
    EXPECT_FALSE(agent.SetDestination({1, 0, 0}));
    EXPECT_EQ(CountLines(world->console(), "not on the navigation mesh"), 1);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_EQ(agent.transform().position(), Vector3(100, 0, 100));

    // Warp brings it onto the mesh; it then goes where it was last sent.
    EXPECT_FALSE(agent.Warp({200, 0, 0}));
    ASSERT_TRUE(agent.Warp({2, 0, 2}));
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.transform().position().x, 2.0f, 1e-3f);
    ASSERT_TRUE(agent.SetDestination({-2, 0, -2}));
    EXPECT_TRUE(RunUntil([&] { return !agent.pathPending() && agent.remainingDistance() < 0.05f; }, 10));
}

TEST_F(NavMeshAgentTest, WithoutAnyMeshAnAgentWarnsOnce) {
    NavMeshAgent& agent = MakeAgent({0, 0, 0});
    world->Step(5);
    EXPECT_FALSE(agent.SetDestination({1, 0, 0}));
    EXPECT_EQ(CountLines(world->console(), "is not on a navigation mesh"), 1);
}

TEST_F(NavMeshAgentTest, DestinationsOffTheMeshGoToTheNearestReachablePointOrFail) {
    // Two floors with a 4 m gap between them.
    AddFloor(source->geometry, 10, {0, 0, 0});
    AddFloor(source->geometry, 10, {14, 0, 0});
    Bake();
    NavMeshAgent& agent = MakeAgent({0, 0, 0});
    ASSERT_TRUE(agent.SetDestination({2, 0, 0}));
    // Nowhere near a mesh: refused, the current path stays.
    EXPECT_FALSE(agent.SetDestination({0, 0, 200}));
    EXPECT_EQ(agent.destination, Vector3(0, 0, 200));
    world->Frame(1.0f / 60);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.remainingDistance(), 2.0f, 0.1f);

    // On the other floor: unreachable, so the agent walks to the near floor's edge.
    ASSERT_TRUE(agent.SetDestination({14, 0, 0}));
    ASSERT_TRUE(RunUntil([&] { return !agent.pathPending() && agent.remainingDistance() < 0.05f; }, 15))
        << agent.pathPending() << " " << agent.hasPath() << " " << agent.remainingDistance() << " at "
        << agent.transform().position().x;
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(agent.transform().position().x, 4.5f, 0.3f);
}

// The stopping distance counts from the end of the path, not from the unreachable point it was
// sent to (which is 10 m further on here).
TEST_F(NavMeshAgentTest, StopsItsStoppingDistanceShortOfAPartialPathsEnd) {
    AddFloor(source->geometry, 10, {0, 0, 0});
    AddFloor(source->geometry, 10, {14, 0, 0});
    Bake();
    NavMeshAgent& agent = MakeAgent({-3, 0, 0});
    agent.stoppingDistance = 2;
    ASSERT_TRUE(agent.SetDestination({14, 0, 0}));
    world->Run(8);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_LT(Vec::Magnitude(agent.velocity()), 0.01f);
    EXPECT_NEAR(agent.transform().position().x, 4.5f - 2, 0.3f);
}

TEST_F(NavMeshAgentTest, WritingTheDestinationFieldSendsTheAgent) {
    AddFloor(source->geometry, 10);
    Bake();
    NavMeshAgent& agent = MakeAgent({0, 0, 0});
    agent.destination = {3, 0, 0};  // as a scene file or the console would
    EXPECT_TRUE(RunUntil([&] { return agent.transform().position().x > 2.9f; }, 5));
}

TEST_F(NavMeshAgentTest, TurnsAtItsAngularSpeedAndHonoursTheUpdateSwitches) {
    AddFloor(source->geometry, 20);
    Bake();
    NavMeshAgent& agent = MakeAgent({0, 0, 0});
    agent.angularSpeed = 90;
    ASSERT_TRUE(agent.SetDestination({0, 0, -8}));  // straight behind
    const Quaternion start = agent.transform().rotation();
    world->Run(0.5f);
    const float turned = Quat::Angle(start, agent.transform().rotation());
    EXPECT_GT(turned, 20.0f);
    EXPECT_LE(turned, 45.0f + 1.0f);

    NavMeshAgent& fixed = MakeAgent({5, 0, 0}, "Fixed");
    fixed.updatePosition = false;
    fixed.updateRotation = false;
    ASSERT_TRUE(fixed.SetDestination({5, 0, -6}));
    const Quaternion r0 = fixed.transform().rotation();
    world->Run(1);
    EXPECT_EQ(fixed.transform().position(), Vector3(5, 0, 0));
    EXPECT_EQ(fixed.transform().rotation(), r0);
    EXPECT_LT(fixed.nextPosition().z, -1.0f);  // the agent itself still walks
}

TEST_F(NavMeshAgentTest, AgentsAvoidEachOther) {
    AddFloor(source->geometry, 30);
    Bake();
    NavMeshAgent& a = MakeAgent({-6, 0, 0}, "A");
    NavMeshAgent& b = MakeAgent({6, 0, 0}, "B");
    ASSERT_TRUE(a.SetDestination({6, 0, 0}));
    ASSERT_TRUE(b.SetDestination({-6, 0, 0}));
    float closest = 1e9f;
    const bool done = RunUntil(
        [&] { return a.remainingDistance() < 0.1f && b.remainingDistance() < 0.1f && !a.pathPending() && !b.pathPending(); },
        20, [&] { closest = std::min(closest, Vec::Distance(a.transform().position(), b.transform().position())); });
    EXPECT_TRUE(done);
    EXPECT_GT(closest, (a.radius + b.radius) * 0.9f);
}

// Two files of five walkers meet head-on and pass through each other. Whatever the avoidance
// quality, everyone arrives (within a metre: the walkers keep each other at a distance there);
// and no two bodies overlap on the way (without avoidance they are still pushed apart on
// contact). Each pair is 0.6 m off head-on, so walking straight would overlap.
TEST_F(NavMeshAgentTest, CrossingCrowdsArriveWithoutOverlappingAtEveryAvoidanceQuality) {
    AddFloor(source->geometry, 40);
    Bake();
    const struct { ObstacleAvoidanceType type; float speed; } cases[] = {
        {ObstacleAvoidanceType::NoObstacleAvoidance, 1.4f},
        {ObstacleAvoidanceType::LowQualityObstacleAvoidance, 1.4f},
        {ObstacleAvoidanceType::LowQualityObstacleAvoidance, 3.5f},
        {ObstacleAvoidanceType::MedQualityObstacleAvoidance, 3.5f},
        {ObstacleAvoidanceType::HighQualityObstacleAvoidance, 3.5f},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(EnumNames<ObstacleAvoidanceType>::names[static_cast<int>(c.type)]) +
                                  " at " + std::to_string(c.speed) + " m/s";
        std::vector<NavMeshAgent*> agents;
        std::vector<Vector3> goals;
        for (int i = 0; i < 5; ++i)
            for (const float side : {-1.0f, 1.0f}) {
                const float z = (static_cast<float>(i) - 2) * 2.5f + side * 0.3f;
                NavMeshAgent& a = MakeAgent({side * 8, 0, z}, "Walker");
                a.obstacleAvoidanceType = c.type;
                a.speed = c.speed;
                goals.push_back({-side * 8, 0, z});
                ASSERT_TRUE(a.SetDestination(goals.back())) << label;
                agents.push_back(&a);
            }
        float closest = 1e9f;
        const bool arrived = RunUntil(
            [&] {
                for (size_t i = 0; i < agents.size(); ++i)
                    if (agents[i]->pathPending() || Vec::Distance(agents[i]->transform().position(), goals[i]) > 1.0f) return false;
                return true;
            },
            40, [&] {
                for (size_t i = 0; i < agents.size(); ++i)
                    for (size_t j = i + 1; j < agents.size(); ++j)
                        closest = std::min(closest, Vec::Distance(agents[i]->transform().position(), agents[j]->transform().position()));
            });
        EXPECT_TRUE(arrived) << label;
        EXPECT_GT(closest, 2 * agents[0]->radius * 0.9f) << label;
        for (NavMeshAgent* a : agents) world->DestroyImmediate(a->gameObject());
    }
}

TEST_F(NavMeshAgentTest, AutoBrakingOffRunsAtFullSpeedUntilTheStoppingDistance) {
    AddFloor(source->geometry, 30);
    Bake();
    NavMeshAgent& agent = MakeAgent({-10, 0, 0});
    agent.autoBraking = false;
    agent.stoppingDistance = 1;
    agent.speed = 4;
    ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
    float speedNearEnd = 0;
    RunUntil([&] { return agent.remainingDistance() <= 1.0f && !agent.pathPending() && agent.hasPath(); }, 10, [&] {
        if (agent.remainingDistance() > 1.2f && agent.remainingDistance() < 1.5f)
            speedNearEnd = Vec::Magnitude(agent.velocity());
    });
    EXPECT_NEAR(speedNearEnd, 4.0f, 0.2f);
    world->Run(2);
    EXPECT_LT(Vec::Magnitude(agent.velocity()), 0.01f);
    EXPECT_LE(agent.remainingDistance(), 1.0f);
}

TEST_F(NavMeshAgentTest, ChasingAMovingTargetEveryFrameKeepsAPath) {
    AddFloor(source->geometry, 40);
    Bake();
    NavMeshAgent& agent = MakeAgent({-15, 0, 0});
    agent.speed = 5;
    Vector3 target{10, 0, -10};
    const float startDistance = Vec::Distance(agent.transform().position(), target);
    int framesWithoutPath = 0;
    RunUntil([] { return false; }, 4, [&] {
        target.z += 0.05f;  // the player walks; the enemy re-targets every frame
        agent.SetDestination(target);
        framesWithoutPath += !agent.hasPath();
    });
    EXPECT_LT(framesWithoutPath, 5);
    EXPECT_LT(Vec::Distance(agent.transform().position(), target), startDistance - 12);
}

}  // namespace
}  // namespace sky::test
