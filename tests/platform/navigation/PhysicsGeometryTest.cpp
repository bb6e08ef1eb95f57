// The default bake input: static colliders from the physics module.
#if SKY_NAV_TEST_PHYSICS
#include "NavTestWorld.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

TEST(PhysicsGeometry, StaticCollidersAreBakedAndDynamicBodiesAreNot) {
    RegisterPhysicsModule(Registry::Get());
    RegisterNavigationModule(Registry::Get());
    WorldOptions o;
    o.echoConsole = false;
    World world(o);
    auto box = [&](const char* name, Vector3 pos, Vector3 size) -> GameObject& {
        GameObject& go = world.CreateGameObject(name);
        go.transform().SetPosition(pos);
        go.AddComponent<BoxCollider>()->size = size;
        return go;
    };
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    box("Block", {5, 1.5f, 5}, {4, 3, 4});
    GameObject& crate = box("Crate", {-5, 1.5f, -5}, {4, 3, 4});
    crate.AddComponent<Rigidbody>();  // dynamic: moves, so not part of the mesh

    auto& nav = world.System<NavigationSystem>();
    nav.SetCacheDirectory({});
    ASSERT_GT(nav.Bake({}).polygons, 0);
    EXPECT_TRUE(NavMesh::SamplePosition(world, {0, 0, 0}, 0.3f).has_value());
    EXPECT_TRUE(NavMesh::SamplePosition(world, {5, 3, 5}, 0.3f).has_value());      // the block's roof
    EXPECT_FALSE(NavMesh::SamplePosition(world, {-5, 3, -5}, 0.3f).has_value());   // no crate roof
    EXPECT_TRUE(NavMesh::SamplePosition(world, {-5, 0, -5}, 0.3f).has_value());    // floor under it
}

// A solid's underside stays facing down (unwalkable input, which the bake then leaves out at
// a tile's bottom), while a mesh, whose winding is its asset's, is handed over facing up.
TEST(PhysicsGeometry, BoxUndersidesFaceDownAndMeshTrianglesFaceUp) {
    RegisterPhysicsModule(Registry::Get());
    RegisterNavigationModule(Registry::Get());
    WorldOptions o;
    o.echoConsole = false;
    World world(o);
    GameObject& ground = world.CreateGameObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>()->size = {20, 1, 20};
    auto sheet = std::make_shared<TriangleMesh>();
    sheet->vertices = {{-1, 2, -1}, {1, 2, -1}, {1, 2, 1}, {-1, 2, 1}};  // wound facing down
    sheet->indices = {0, 1, 2, 0, 2, 3};
    world.CreateGameObject("Sheet").AddComponent<MeshCollider>()->SetMesh(sheet);

    NavMeshGeometry g;
    world.System<NavigationSystem>().geometrySource().Collect(world, {}, g);
    ASSERT_EQ(g.indices.size(), (12u + 2u) * 3u);
    int boxDown = 0, boxUp = 0, sheetUp = 0;
    for (size_t t = 0; t < g.indices.size(); t += 3) {
        const Vector3 a = g.vertices[g.indices[t]], b = g.vertices[g.indices[t + 1]], c = g.vertices[g.indices[t + 2]];
        const float ny = glm::cross(b - a, c - a).y;
        if (a.y == 2 && b.y == 2 && c.y == 2) sheetUp += ny > 0;
        else if (ny < 0) boxDown += a.y == -1 && b.y == -1 && c.y == -1;
        else if (ny > 0) boxUp += a.y == 0 && b.y == 0 && c.y == 0;
    }
    EXPECT_EQ(boxDown, 2);
    EXPECT_EQ(boxUp, 2);
    EXPECT_EQ(sheetUp, 2);
}

}  // namespace
}  // namespace sky::test
#endif
