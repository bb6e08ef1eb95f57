#include "platform/navigation/NavMeshObstacle.h"

#include "NavTestWorld.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

class NavMeshObstacleTest : public NavTest {
protected:
    // A 40 m floor in tiles of 3.2 m, so that a car-sized box sits across a few tiles.
    void BakeFloor() {
        AddFloor(source->geometry, 40);
        NavMeshBuildSettings s;
        s.tileSize = 16;
        Bake(s);
    }

    NavMeshObstacle& MakeCar(const Vector3& at) {
        GameObject& go = world->CreateGameObject("Car");
        go.transform().SetPosition(at);
        auto& o = *go.AddComponent<NavMeshObstacle>();
        o.center = {0, 0.75f, 0};
        o.size = {1.8f, 1.3f, 4.2f};
        return o;
    }

    // Whether the path from -x to +x across the origin passes through the car's footprint.
    bool PathCrossesCar() {
        NavMeshPath path;
        EXPECT_TRUE(nav->CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
        for (size_t i = 0; i + 1 < path.corners.size(); ++i)
            for (int k = 0; k <= 100; ++k) {
                const Vector3 p = glm::mix(path.corners[i], path.corners[i + 1], k / 100.0f);
                if (std::fabs(p.x) < 0.9f && std::fabs(p.z) < 2.1f) return true;
            }
        return false;
    }
};

TEST_F(NavMeshObstacleTest, APlacedCarIsWalkedAroundUntilItGoesAwayAndABakeKeepsIt) {
    BakeFloor();
    EXPECT_TRUE(PathCrossesCar());
    const int tiles = nav->lastBake().tiles;

    NavMeshObstacle& car = MakeCar({0, 0, 0});
    world->Frame(1.0f / 60);
    EXPECT_FALSE(PathCrossesCar());
    // Only the tiles under the box (and Recast's border around it) were rebuilt.
    EXPECT_GT(nav->lastCarve().tilesBuilt, 0);
    EXPECT_LE(nav->lastCarve().tilesBuilt, 12);
    EXPECT_LT(nav->lastCarve().tilesBuilt, tiles);

    // A new bake starts uncarved and cuts the car in again in its first step.
    Bake(nav->settings());
    world->Frame(1.0f / 60);
    EXPECT_FALSE(PathCrossesCar());

    // Switched off, then back on, then gone: the way opens, closes and opens again.
    car.carving = false;
    world->Frame(1.0f / 60);
    EXPECT_TRUE(PathCrossesCar());
    car.carving = true;
    world->Frame(1.0f / 60);
    EXPECT_FALSE(PathCrossesCar());
    car.gameObject().SetActive(false);
    world->Frame(1.0f / 60);
    EXPECT_TRUE(PathCrossesCar());
    car.gameObject().SetActive(true);
    world->Frame(1.0f / 60);
    EXPECT_FALSE(PathCrossesCar());
    world->Destroy(car.gameObject());
    world->Frame(1.0f / 60);
    world->Frame(1.0f / 60);
    EXPECT_TRUE(PathCrossesCar());
}

TEST_F(NavMeshObstacleTest, AnAgentCaughtInsideStepsOutAndStillReachesItsDestination) {
    BakeFloor();
    NavMeshAgent& agent = MakeAgent({0.2f, 0, 0.5f});
    const Vector3 goal{8, 0, 0};
    ASSERT_TRUE(agent.SetDestination(goal));
    world->Frame(1.0f / 60);
    MakeCar({0, 0, 0});
    bool inside = false;
    const bool arrived = RunUntil(
        [&] { return !agent.pathPending() && agent.remainingDistance() < 0.1f; }, 10, [&] {
            const Vector3 p = agent.transform().position();
            inside = inside || (std::fabs(p.x) < 0.9f && std::fabs(p.z) < 2.1f);
        });
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(inside);
}

TEST_F(NavMeshObstacleTest, AMovingObstacleIsCarvedWhereItStops) {
    BakeFloor();
    NavMeshObstacle& car = MakeCar({0, 0, 12});
    world->Frame(1.0f / 60);
    EXPECT_TRUE(PathCrossesCar());
    // Driven to the origin over several frames: cut in only once it stood still a frame.
    const int carves = nav->lastCarve().carves;
    for (int i = 1; i <= 6; ++i) {
        car.transform().SetPosition({0, 0, 12 - 2.0f * i});
        world->Frame(1.0f / 60);
    }
    EXPECT_EQ(nav->lastCarve().carves, carves);
    world->Frame(1.0f / 60);
    EXPECT_FALSE(PathCrossesCar());
}

}  // namespace
}  // namespace sky::test
