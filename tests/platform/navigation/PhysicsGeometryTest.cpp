// The default bake input: static colliders from the physics module.
#if SKY_NAV_TEST_PHYSICS
#include "NavTestWorld.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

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
    EXPECT_FALSE(NavMesh::SamplePosition(world, {5, 0, 5}, 0.3f).has_value());     // solid, no floor inside
    EXPECT_FALSE(NavMesh::SamplePosition(world, {-5, 3, -5}, 0.3f).has_value());   // no crate roof
    EXPECT_TRUE(NavMesh::SamplePosition(world, {-5, 0, -5}, 0.3f).has_value());    // floor under it
}

// A 20 m ground box and, 2 m above it, a 2 m mesh sheet wound facing down.
struct GroundAndSheet : ::testing::Test {
    GroundAndSheet() {
        RegisterPhysicsModule(Registry::Get());
        RegisterNavigationModule(Registry::Get());
        GameObject& ground = world.CreateGameObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>()->size = {20, 1, 20};
        auto sheet = std::make_shared<TriangleMesh>();
        sheet->vertices = {{-1, 2, -1}, {1, 2, -1}, {1, 2, 1}, {-1, 2, 1}};
        sheet->indices = {0, 1, 2, 0, 2, 3};
        world.CreateGameObject("Sheet").AddComponent<MeshCollider>()->SetMesh(sheet);
    }
    static WorldOptions Quiet() {
        WorldOptions o;
        o.echoConsole = false;
        return o;
    }
    World world{Quiet()};
};

// A solid's underside stays facing down (unwalkable input, which the bake then leaves out at
// a tile's bottom), while a mesh, whose winding is its asset's, is handed over facing up.
TEST_F(GroundAndSheet, BoxUndersidesFaceDownAndMeshTrianglesFaceUp) {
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

// Boxes, spheres and capsules are closed, so the bake fills them: a drum lying on the street
// (a capsule on its side, 2 m across) has no floor inside it. A mesh stays a surface.
TEST_F(GroundAndSheet, BoxSphereAndCapsuleCollidersAreSolidsAndMeshesAreNot) {
    GameObject& ball = world.CreateGameObject("Ball");
    ball.transform().SetPosition({5, 1, 5});
    ball.AddComponent<SphereCollider>();
    GameObject& drum = world.CreateGameObject("Drum");
    drum.transform().SetPosition({-5, 1.5f, 5});
    auto* capsule = drum.AddComponent<CapsuleCollider>();
    capsule->radius = 1.5f;
    capsule->height = 8;
    capsule->direction = 0;

    NavMeshGeometry g;
    world.System<NavigationSystem>().geometrySource().Collect(world, {}, g);
    ASSERT_EQ(g.solids.size(), 3u);
    EXPECT_EQ(g.solids[0].firstTriangle, 0);
    EXPECT_EQ(g.solids[0].triangleCount, 12);
    EXPECT_EQ(g.solids[1].firstTriangle, 14);  // after the sheet's two
    EXPECT_EQ(g.solids[2].firstTriangle, g.solids[1].firstTriangle + g.solids[1].triangleCount);
    EXPECT_EQ(g.solids[2].firstTriangle + g.solids[2].triangleCount, g.triangleCount());

    auto& nav = world.System<NavigationSystem>();
    nav.SetCacheDirectory({});
    ASSERT_GT(nav.Bake({}).polygons, 0);
    EXPECT_TRUE(NavMesh::SamplePosition(world, {-5, 0, 8}, 0.3f).has_value());   // beside the drum
    EXPECT_FALSE(NavMesh::SamplePosition(world, {-5, 0, 5}, 0.3f).has_value());  // inside it
}

}  // namespace
}  // namespace sky::test
#endif
