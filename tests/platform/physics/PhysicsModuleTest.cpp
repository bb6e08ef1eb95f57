/*
 * Checks the physics module as the rest of the platform meets it: through the type registry,
 * through scene files and, where the console is built in, through JSON requests. The scene tests
 * load PhysicsYard, find its objects by name and then step or query the world. The console test
 * queries the same scene without stepping, so its distances refer to the positions stored in the
 * file.
 */
#include "platform/physics/PhysicsModule.h"

#include "PhysicsTestWorld.h"
#include "platform/physics/MeshCollider.h"

#ifdef SKYLINE_PHYSICS_CONSOLE
#include "platform/control/ControlConsole.h"
#endif

namespace sky::test {
namespace {

TEST_F(PhysicsTest, RegistersEveryComponentWithItsFieldsOnceOnly) {
    // The fixture's SetUp has registered the module already, so this is a repeat call.
    RegisterPhysicsModule(Registry::Get());  // a second call changes nothing
    const TypeInfo* capsule = Registry::Get().Find("CapsuleCollider");
    ASSERT_NE(capsule, nullptr);
    for (const char* f : {"center", "radius", "height", "direction"}) EXPECT_NE(capsule->FindField(f), nullptr) << f;
    EXPECT_NE(Registry::Get().Find("BoxCollider")->base, nullptr);
    const TypeInfo* rb = Registry::Get().Find("Rigidbody");
    ASSERT_NE(rb, nullptr);
    // Counting, rather than finding, is what would expose a repeated registration that appended
    // the fields again.
    EXPECT_EQ(std::count_if(rb->fields.begin(), rb->fields.end(), [](auto& f) { return f.name == "mass"; }), 1);
    for (const char* t : {"SphereCollider", "MeshCollider", "CharacterController"}) EXPECT_NE(Registry::Get().Find(t), nullptr) << t;
}

TEST_F(PhysicsTest, ASceneFilePlacesBodiesCollidersAndAssets) {
    Scene* scene = world->scenes().LoadSceneNow("PhysicsYard");
    ASSERT_NE(scene, nullptr);
    auto* ground = world->Find("Ground")->GetComponent<BoxCollider>();
    ASSERT_NE(ground->sharedMaterial(), nullptr);
    EXPECT_EQ(ground->sharedMaterial()->name, "Ice");
    EXPECT_EQ(ground->sharedMaterial()->frictionCombine, PhysicMaterialCombine::Minimum);
    GameObject* crate = world->Find("Crate");
    auto* rb = crate->GetComponent<Rigidbody>();
    EXPECT_TRUE(rb->freezeRotation());
    // The sensor has no body of its own and reports the one on its parent, the crate.
    EXPECT_EQ(world->Find("Sensor")->GetComponent<SphereCollider>()->attachedRigidbody(), rb);
    // 150 steps are 3 s, enough for the crate to fall and rest with its centre half a metre above
    // the ground.
    Steps(150);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    RaycastHit hit;
    // From y = 5 a distance of 3 puts the deck's surface at y = 2.
    ASSERT_TRUE(physics->Raycast({11, 5, 1}, {0, -1, 0}, hit));  // the scaled mesh deck
    EXPECT_EQ(hit.collider->gameObject().name(), "Deck");
    EXPECT_NEAR(hit.distance, 3, 1e-3f);
    // The navigation export sees the ground and the deck, not the crate.
    StaticGeometry g;
    physics->CollectStaticGeometry(g, {LayerMask::Everything(), scene});
    EXPECT_EQ(g.colliderCount(), 2);
}

TEST_F(PhysicsTest, AnInvalidPhysicMaterialFailsTheSceneLoad) {
    EXPECT_EQ(world->scenes().LoadSceneNow("PhysicsBadMaterial"), nullptr);
    // The failed load must leave one console line naming the bad field, not one for each level
    // that passes the failure on.
    EXPECT_EQ(CountLines(world->console(), "bounciness"), 1);
}

#ifdef SKYLINE_PHYSICS_CONSOLE
TEST_F(PhysicsTest, TheConsoleCastsRaysAndOverlapsIntoALoadedScene) {
    ASSERT_NE(world->scenes().LoadSceneNow("PhysicsYard"), nullptr);
    ControlConsole console(*world);
    using nlohmann::json;
    // Triggers are off because the crate's sensor lies in front of it on this ray. The hit at 6.5
    // from y = 10 puts the crate's top at y = 3.5, as nothing has fallen yet.
    json a = console.Handle({{"op", "raycast"}, {"origin", {0, 10, 0}}, {"direction", {0, -1, 0}}, {"triggers", false}});
    ASSERT_TRUE(a["ok"]) << a.dump();
    EXPECT_TRUE(a["hit"]);
    EXPECT_EQ(a["object"], "Crate");
    EXPECT_EQ(a["rigidbody"], "Crate");
    EXPECT_NEAR(a["distance"].get<float>(), 6.5f, 1e-3f);
    a = console.Handle({{"op", "raycast"}, {"origin", {0, 10, 0}}, {"direction", {0, -1, 0}}});
    EXPECT_EQ(a["object"], "Crate/Sensor");  // triggers by default
    // A ray that hits nothing is still a successful request: ok is true and hit is false. Only
    // malformed requests answer with ok false.
    a = console.Handle({{"op", "raycast"}, {"origin", {0, 10, 0}}, {"direction", {0, 1, 0}}});
    EXPECT_TRUE(a["ok"]);
    EXPECT_FALSE(a["hit"]);
    // The small sphere sits at the crate's centre, out of reach of the sensor, so one collider is
    // expected.
    a = console.Handle({{"op", "overlap"}, {"center", {0, 3, 0}}, {"radius", 0.1}, {"layerMask", {"Default"}}});
    ASSERT_TRUE(a["ok"]) << a.dump();
    ASSERT_EQ(a["colliders"].size(), 1u);
    EXPECT_EQ(a["colliders"][0]["collider"], "BoxCollider");
    struct Bad {
        const char* name;
        json request;
    };
    // Each request breaks one rule and must come back as an error reply instead of an exception
    // out of Handle.
    const Bad bad[] = {
        {"no origin", {{"op", "raycast"}, {"direction", {0, -1, 0}}}},
        {"zero direction", {{"op", "raycast"}, {"origin", {0, 1, 0}}, {"direction", {0, 0, 0}}}},
        {"short vector", {{"op", "raycast"}, {"origin", {0, 1}}, {"direction", {0, 0, 1}}}},
        {"unknown layer", {{"op", "overlap"}, {"center", {0, 1, 0}}, {"radius", 1}, {"layerMask", {"Nope"}}}},
        {"negative radius", {{"op", "overlap"}, {"center", {0, 1, 0}}, {"radius", -1}}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        json r = console.Handle(b.request);
        EXPECT_FALSE(r["ok"]);
        EXPECT_TRUE(r["error"].is_string());
    }
}
#endif

}  // namespace
}  // namespace sky::test
