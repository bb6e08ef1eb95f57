// The default bake input: static colliders from the physics module.
#if SKY_NAV_TEST_PHYSICS
#include "NavTestWorld.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/BoxCollider.h"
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

}  // namespace
}  // namespace sky::test
#endif
