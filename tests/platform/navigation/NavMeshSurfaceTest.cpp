#include "platform/navigation/NavMeshSurface.h"

#include "NavTestWorld.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

class NavMeshSurfaceTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        nav->SetCacheDirectory(dir.path);
        AddFloor(source->geometry, 20);
    }
    TempDir dir{"surface"};
};

TEST_F(NavMeshSurfaceTest, ItsSceneLoadBakesWithItsSettingsAndCachesUnderTheSceneName) {
    ASSERT_NE(world->scenes().LoadSceneNow("NavYard"), nullptr);
    auto* surface = world->FindObjectOfType<NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(nav->owner(), surface);
    EXPECT_EQ(source->collects, 1);
    EXPECT_FLOAT_EQ(nav->settings().agentRadius, 0.4f);
    EXPECT_FLOAT_EQ(nav->settings().maxSlope, 40.0f);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "NavYard.navmesh"));

    // The guard's destination from the scene file sends it on its way.
    GameObject* guard = world->Find("Guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(RunUntil([&] { return guard->transform().position().x < -1.95f; }, 5));
    EXPECT_EQ(source->collects, 1);  // Start did not bake a second time

    // Loading the scene again reads the cache.
    ASSERT_NE(world->scenes().LoadSceneNow("NavYard"), nullptr);
    EXPECT_TRUE(nav->lastBake().cacheLoaded);

    // Leaving the scene takes its mesh away.
    ASSERT_NE(world->scenes().LoadSceneNow("Empty"), nullptr);
    EXPECT_FALSE(nav->hasNavMesh());
}

TEST_F(NavMeshSurfaceTest, ASurfaceMadeAtRunTimeBakesWhenItStarts) {
    GameObject& go = world->CreateGameObject("Runtime");
    go.AddComponent<NavMeshSurface>()->useCache = false;
    EXPECT_FALSE(nav->hasNavMesh());
    world->Frame(1.0f / 60);
    EXPECT_TRUE(nav->hasNavMesh());
    EXPECT_GT(nav->polygonCount(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));

    world->DestroyImmediate(go);
    EXPECT_FALSE(nav->hasNavMesh());
}

}  // namespace
}  // namespace sky::test
