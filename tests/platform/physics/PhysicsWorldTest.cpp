// Scene queries, the collision matrix and the static geometry export.
#include "platform/physics/PhysicsWorld.h"

#include "PhysicsTestWorld.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"

#include <functional>

namespace sky::test {
namespace {

// A row of targets along +Z: a wall at z = 5, a trigger at z = 10 (layer 3), a box on
// "Ignore Raycast" at z = 15, a box on layer 4 at z = 20.
class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        wall = &Box("Wall", {0, 0, 5}, {2, 2, 1});
        trigger = &Box("Trigger", {0, 0, 10}, {2, 2, 1}, 3);
        trigger->SetIsTrigger(true);
        ignored = &Box("Ignored", {0, 0, 15}, {2, 2, 1}, LayerMask::kIgnoreRaycast);
        far = &Box("Far", {0, 0, 20}, {2, 2, 1}, 4);
    }
    BoxCollider *wall, *trigger, *ignored, *far;
};

TEST_F(QueryTest, RaycastReportsTheFirstAcceptedHit) {
    const uint32_t everything = LayerMask::Everything().value;
    const uint32_t notDefault = ~1u;
    const uint32_t onlyFour = 1u << 4;
    struct Case {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        float maxDistance;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const auto Use = QueryTriggerInteraction::UseGlobal, Ignore = QueryTriggerInteraction::Ignore;
    const uint32_t def = LayerMask::DefaultRaycastLayers().value;
    const Case cases[] = {
        {"first wall", {0, 0, 0}, {0, 0, 1}, 100, def, Use, "Wall", 4.5f},
        {"out of reach", {0, 0, 0}, {0, 0, 1}, 4, def, Use, nullptr, 0},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, 100, def, Use, "Wall", 4.5f},
        {"away from everything", {0, 0, 0}, {0, 0, -1}, 100, def, Use, nullptr, 0},
        {"past the wall, triggers included", {0, 0, 6}, {0, 0, 1}, 100, def, Use, "Trigger", 3.5f},
        {"past the wall, triggers ignored", {0, 0, 6}, {0, 0, 1}, 100, def, Ignore, "Far", 13.5f},
        {"Ignore Raycast only with an explicit mask", {0, 0, 11}, {0, 0, 1}, 100, everything, Use, "Ignored", 3.5f},
        {"Ignore Raycast skipped by default", {0, 0, 11}, {0, 0, 1}, 100, def, Use, "Far", 8.5f},
        {"layer filter skips default layer", {0, 0, 0}, {0, 0, 1}, 100, notDefault & def, Ignore, "Far", 19.5f},
        {"single layer", {0, 0, 0}, {0, 0, 1}, 100, onlyFour, Use, "Far", 19.5f},
        {"starting inside the wall", {0, 0, 5}, {0, 0, 1}, 100, def, Ignore, "Far", 14.5f},
        {"starting inside, aiming back", {0, 0, 5}, {0, 0, -1}, 100, def, Use, nullptr, 0},
        {"zero distance", {0, 0, 0}, {0, 0, 1}, 0, def, Use, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        bool found = physics->Raycast(c.origin, c.direction, hit, c.maxDistance, LayerMask(c.mask), c.triggers);
        ASSERT_EQ(found, c.expected != nullptr);
        // The overload without a hit answers the same, while the world is new (through
        // Bullet's broadphase) and once it has been still for a while (through its own grid).
        EXPECT_EQ(physics->Raycast(c.origin, c.direction, c.maxDistance, LayerMask(c.mask), c.triggers), found);
        Steps(40);
        EXPECT_EQ(physics->Raycast(c.origin, c.direction, c.maxDistance, LayerMask(c.mask), c.triggers), found);
        if (!found) {
            EXPECT_FALSE(hit.collider);
            continue;
        }
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -glm::normalize(c.direction).z, 1e-3f);
        EXPECT_EQ(hit.transform(), &hit.collider->transform());
        EXPECT_EQ(hit.rigidbody(), nullptr);
    }
    EXPECT_EQ(CountErrors(world->console()), 0);
}

// A ray that only asks whether it hits sees what moved, appeared or went since the world last
// stood still: static colliders moved by their transforms, bodies, character controllers and
// colliders added or destroyed.
TEST_F(QueryTest, RaycastWithoutAHitFollowsWhatChanges) {
    const Vector3 down{0, -1, 0};
    auto blocked = [&](float x) { return physics->Raycast({x, 10, -5}, down, 20); };
    BoxCollider& pillar = Box("Pillar", {-6, 0, -5}, {1, 1, 1});
    GameObject& kinematic = Object("Lift", {30, 0, -5});
    kinematic.AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    kinematic.AddComponent<Rigidbody>()->isKinematic = true;
    GameObject& walker = Object("Walker", {40, 0, -5});
    walker.AddComponent<CharacterController>();
    Steps(40);
    ASSERT_TRUE(blocked(-6));
    ASSERT_FALSE(blocked(6));

    struct Case {
        const char* name;
        std::function<void()> change;
        float x;
        bool hit;
    };
    const Case cases[] = {
        {"a static collider moved away is gone from its old place", [&] { pillar.transform().SetPosition({6, 0, -5}); }, -6, false},
        {"and found at its new one", [] {}, 6, true},
        {"a kinematic body moved in", [&] { kinematic.transform().SetPosition({12, 0, -5}); }, 12, true},
        {"a character controller moved in", [&] { walker.transform().SetPosition({18, 0, -5}); }, 18, true},
        {"a collider added", [&] { Box("Late", {24, 0, -5}, {1, 1, 1}); }, 24, true},
        {"a collider destroyed", [&] { world->Destroy(pillar.gameObject()); }, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        Steps(1);
        EXPECT_EQ(blocked(c.x), c.hit);
        RaycastHit hit;
        EXPECT_EQ(physics->Raycast({c.x, 10, -5}, down, hit, 20), c.hit);
        // Still after the world has been quiet long enough to rebuild what it keeps.
        Steps(40);
        EXPECT_EQ(blocked(c.x), c.hit);
    }
    // A ray too long for the grid's few cells still finds the row of targets.
    EXPECT_TRUE(physics->Raycast({0, 0, -200}, {0, 0, 1}, 400));
}

// A mesh's ray test reports hits a hair outside the mesh's bounds, where Bullet's broadphase
// never looks: rays along a roof's edge answer as the overload with a hit does.
TEST_F(QueryTest, RaycastWithoutAHitKeepsToTheBoundsOfMeshes) {
    auto roof = std::make_shared<TriangleMesh>();
    // A 20 x 30 m roof at y = 22 facing up, its edge at x = 70.
    roof->vertices = {{50, 22, -15}, {50, 22, 15}, {70, 22, 15}, {70, 22, -15}};
    roof->indices = {0, 1, 2, 0, 2, 3};
    Object("Roof").AddComponent<MeshCollider>()->SetMesh(roof);
    Steps(40);
    for (float x : {69.999f, 70.0f, 70.0005f, 70.001f, 70.002f})
        for (float z : {-4.609f, -0.598f, 0.0f, 7.5f}) {
            SCOPED_TRACE(testing::Message() << "x " << x << " z " << z);
            RaycastHit hit;
            const bool withHit = physics->Raycast({x, 22.5f, z}, {0, -1, 0}, hit, 2.5f);
            EXPECT_EQ(physics->Raycast({x, 22.5f, z}, {0, -1, 0}, 2.5f), withHit);
        }
}

// A hit kept in a field and reused for the next cast (a ground probe's) never names what the
// last cast found: a miss clears it, and it empties when its collider goes.
TEST_F(QueryTest, AKeptHitFollowsEachCastAndEmptiesWithItsCollider) {
    RaycastHit hit;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
        EXPECT_EQ(hit.collider.Get(), wall);
        EXPECT_EQ(hit.transform(), &wall->transform());
    }
    ASSERT_TRUE(physics->Linecast({0, 0, 6}, {0, 0, 30}, hit, LayerMask::DefaultRaycastLayers(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider.Get(), far);
    EXPECT_FALSE(physics->Linecast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(hit.collider);
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, -1}, hit));
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.transform(), nullptr);

    ASSERT_TRUE(physics->SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
    world->DestroyImmediate(wall->gameObject());
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.rigidbody(), nullptr);
    EXPECT_EQ(hit.transform(), nullptr);
}

// Bodies are passed or skipped by their colliders' layers: one whose colliders share a layer
// is left out of casts that cannot hit that layer (a bullet sweeping out of its own sphere),
// one of mixed layers is tested collider by collider, and a collider changing layer is found
// on its new one.
TEST_F(QueryTest, CastsFilterBodiesByTheirCollidersLayers) {
    world->DestroyImmediate(wall->gameObject());
    GameObject& bullet = Object("Bullet", {0, 0, 2});
    bullet.SetLayer(LayerMask::kIgnoreRaycast);
    bullet.AddComponent<SphereCollider>()->SetRadius(0.06f);
    bullet.AddComponent<Rigidbody>()->useGravity = false;
    GameObject& cart = Object("Cart", {0, 0, 7});
    cart.AddComponent<Rigidbody>()->isKinematic = true;
    GameObject& front = Object("Front", {0, 0, 6.5f}, &cart.transform());
    GameObject& back = Object("Back", {0, 0, 7.5f}, &cart.transform());
    front.SetLayer(5);
    back.SetLayer(4);
    front.AddComponent<BoxCollider>()->SetSize({2, 2, 1});
    back.AddComponent<BoxCollider>()->SetSize({2, 2, 1});
    const uint32_t four = 1u << 4, five = 1u << 5, def = LayerMask::DefaultRaycastLayers().value;
    struct Case {
        const char* name;
        Vector3 origin;
        uint32_t mask;
        const char* expected;
    };
    const Case cases[] = {
        {"out of its own body to the mixed body's front", {0, 0, 2}, def, "Front"},
        {"mixed body, only its back's layer", {0, 0, 2}, four, "Back"},
        {"own body on an explicit mask", {0, 0, 1}, LayerMask::Everything().value, "Bullet"},
        {"mixed body, neither layer", {0, 0, 2}, 1u << 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit ray, sweep;
        const bool rayFound = physics->Raycast(c.origin, {0, 0, 1}, ray, 30, LayerMask(c.mask), QueryTriggerInteraction::Ignore);
        const bool sweepFound =
            physics->SphereCast(c.origin, 0.06f, {0, 0, 1}, sweep, 30, LayerMask(c.mask), QueryTriggerInteraction::Ignore);
        ASSERT_EQ(rayFound, c.expected != nullptr);
        ASSERT_EQ(sweepFound, c.expected != nullptr);
        if (!c.expected) continue;
        EXPECT_EQ(ray.collider->gameObject().name(), c.expected);
        EXPECT_EQ(sweep.collider->gameObject().name(), c.expected);
    }
    // Both colliders on layer 4: the body is passed whole for layer 4, skipped for layer 5.
    front.SetLayer(4);
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(physics->SphereCast({0, 0, 2}, 0.06f, {0, 0, 1}, hit, 30, LayerMask(four), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Front");
    EXPECT_FALSE(physics->SphereCast({0, 0, 2}, 0.06f, {0, 0, 1}, hit, 30, LayerMask(five), QueryTriggerInteraction::Ignore));
}

TEST_F(QueryTest, QueriesHitTriggersIsTheGlobalDefault) {
    physics->queriesHitTriggers = false;
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 6}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
    ASSERT_TRUE(physics->Raycast({0, 0, 6}, {0, 0, 1}, hit, 100, LayerMask::DefaultRaycastLayers(), QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject().name(), "Trigger");
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    auto hits = physics->RaycastAll({0, 0, 0}, {0, 0, 1}, 100, LayerMask::Everything());
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.collider->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Wall", "Trigger", "Ignored", "Far"}));
    EXPECT_NEAR(hits[1].distance, 9.5f, 1e-3f);
    // Starting inside the wall leaves it out.
    EXPECT_EQ(physics->RaycastAll({0, 0, 5}, {0, 0, 1}, 100, LayerMask::Everything()).size(), 3u);
}

TEST_F(QueryTest, LinecastTestsTheSegmentOnly) {
    RaycastHit hit;
    EXPECT_FALSE(physics->Linecast({0, 0, 0}, {0, 0, 4}, hit));
    ASSERT_TRUE(physics->Linecast({0, 0, 0}, {0, 0, 6}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(physics->Linecast({0, 0, 1}, {0, 0, 1}, hit));  // no length, quietly nothing
    EXPECT_EQ(CountErrors(world->console()), 0);
}

TEST_F(QueryTest, SphereCastSweepsAndSkipsWhatItStartsIn) {
    RaycastHit hit;
    // Offset sideways by 1.3: a ray would pass the 2 m wide wall, a 0.5 m sphere touches it.
    EXPECT_FALSE(physics->Raycast({1.3f, 0, 0}, {0, 0, 1}, hit, 7));
    ASSERT_TRUE(physics->SphereCast({1.3f, 0, 0}, 0.5f, {0, 0, 1}, hit, 7));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    // The sphere meets the wall's edge (x = 1, z = 4.5) when its centre is 0.5 from it.
    EXPECT_NEAR(hit.distance, 4.5f - std::sqrt(0.5f * 0.5f - 0.3f * 0.3f), 1e-2f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-2f);
    EXPECT_NEAR(hit.point.x, 1.0f, 1e-2f);
    // A sphere that already overlaps the wall does not report it.
    ASSERT_TRUE(physics->SphereCast({0, 0, 4.8f}, 0.5f, {0, 0, 1}, hit, 100, LayerMask::DefaultRaycastLayers(),
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
    EXPECT_NEAR(hit.distance, 19.5f - 4.8f - 0.5f, 2e-2f);
}

TEST_F(QueryTest, OverlapSphereFiltersAndKeepsAStableOrder) {
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(physics->OverlapSphere({0, 0, 12.5f}, 3.2f)), (std::vector<std::string>{"Trigger", "Ignored"}));
    EXPECT_EQ(names(physics->OverlapSphere({0, 0, 12.5f}, 3.2f, LayerMask::Everything(), QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"Ignored"}));
    EXPECT_EQ(names(physics->OverlapSphere({0, 0, 12.5f}, 3.2f, LayerMask::Layer(3))), (std::vector<std::string>{"Trigger"}));
    EXPECT_TRUE(physics->OverlapSphere({0, 0, 7.5f}, 1.0f).empty());
    // The same scene gives the same order whatever the query position.
    auto all = names(physics->OverlapSphere({0, 0, 12}, 20));
    EXPECT_EQ(all, (std::vector<std::string>{"Wall", "Trigger", "Ignored", "Far"}));
    EXPECT_EQ(names(physics->OverlapSphere({0, 0, 13}, 20)), all);
    EXPECT_TRUE(physics->CheckSphere({0, 0, 5}, 0.1f));
    EXPECT_FALSE(physics->CheckSphere({0, 0, 7.5f}, 1.0f));
}

TEST_F(QueryTest, BadInputLogsOneErrorAndFindsNothing) {
    RaycastHit hit;
    struct Case {
        const char* name;
        std::function<bool()> query;
    };
    const Case cases[] = {
        {"zero direction", [&] { return physics->Raycast({0, 0, 0}, {0, 0, 0}, hit); }},
        {"NaN origin", [&] { return physics->Raycast({NAN, 0, 0}, {0, 0, 1}, hit); }},
        {"infinite direction", [&] { return physics->Raycast({0, 0, 0}, {0, 0, INFINITY}, hit); }},
        {"negative distance", [&] { return physics->Raycast({0, 0, 0}, {0, 0, 1}, hit, -1); }},
        {"negative sphere radius", [&] { return physics->SphereCast({0, 0, 0}, -1, {0, 0, 1}, hit); }},
        {"NaN line end", [&] { return physics->Linecast({0, 0, 0}, {0, NAN, 9}, hit); }},
        {"negative overlap radius", [&] { return !physics->OverlapSphere({0, 0, 5}, -2).empty(); }},
        {"NaN overlap centre", [&] { return physics->CheckSphere({0, INFINITY, 5}, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->console().Clear();
        EXPECT_FALSE(c.query());
        EXPECT_EQ(CountErrors(world->console()), 1);
    }
}

TEST_F(QueryTest, CurrentWorldShorthandsAnswerTheSame) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.Get(), wall);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 0.5f).size(), 1u);
}

TEST_F(PhysicsTest, StaticCollidersFollowMovedTransforms) {
    BoxCollider& box = Box("Crate", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    box.transform().SetPosition({0, 0, 8});
    physics->SyncTransforms();
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // Without an explicit sync the move shows from the next frame on.
    box.transform().SetPosition({0, 0, 3});
    world->Frame(1.0f / 60);
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

// Long-unchanged static colliders are no longer checked at every sync; they must still follow a
// move of their own transform or of an ancestor, a layer change and a re-parenting, and direct
// field writes at the next SyncTransforms().
TEST_F(PhysicsTest, ColdStaticCollidersStillFollowTransformsLayersAndFields) {
    GameObject& block = Object("Block", {0, 0, 0});
    BoxCollider& box = Box("Crate", {0, 0, 5}, {1, 1, 1});
    box.transform().SetParent(&block.transform());
    GameObject& other = Object("Other", {0, 0, 0});
    Steps(200);  // well past the warm-up of a new collider
    RaycastHit hit;
    auto distance = [&](LayerMask mask = LayerMask::Everything()) {
        world->Frame(0.02f);
        return physics->Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, mask) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(distance(), 4.5f, 1e-3f);
    block.transform().SetPosition({0, 0, 2});  // the parent moves
    EXPECT_NEAR(distance(), 6.5f, 1e-3f);
    Steps(200);
    box.gameObject().SetLayer(9);
    EXPECT_FLOAT_EQ(distance(LayerMask::Layer(0)), -1.0f);
    EXPECT_NEAR(distance(LayerMask::Layer(9)), 6.5f, 1e-3f);
    Steps(200);
    box.transform().SetParent(&other.transform(), false);  // local (0, 0, 5) under a parent at 0
    EXPECT_NEAR(distance(), 4.5f, 1e-3f);
    other.transform().SetPosition({0, 0, 1});
    block.transform().SetPosition({0, 0, 50});  // the old parent no longer carries it
    EXPECT_NEAR(distance(), 5.5f, 1e-3f);
    Steps(200);
    box.size = {1, 1, 3};
    physics->SyncTransforms();
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Destroying the parent of a watched collider leaves nothing behind.
    world->DestroyImmediate(other);
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, hit));
    block.transform().SetPosition({0, 0, 0});
    Steps(1);
}

TEST_F(PhysicsTest, LayerMatrixStopsBodiesAndCallbacks) {
    Ground();
    Rigidbody& ball = Ball("Ball", {0, 2, 0});
    ball.gameObject().SetLayer(8);
    PhysicsProbe& probe = Probe(ball.gameObject());
    physics->IgnoreLayerCollision(8, 0);
    EXPECT_TRUE(physics->GetIgnoreLayerCollision(0, 8));
    Steps(60);
    EXPECT_LT(ball.transform().position().y, -1.0f);
    EXPECT_TRUE(probe.events.empty());
    world->console().Clear();
    physics->IgnoreLayerCollision(40, 0);
    EXPECT_EQ(CountErrors(world->console()), 1);
}

TEST_F(PhysicsTest, StaticGeometryCoversStaticAndKinematicSolidsOnly) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, 0);
    Box("Wall", {3, 1, 0}, {1, 2, 4}, 6);
    Box("Volume", {0, 1, 0}, {2, 2, 2}).SetIsTrigger(true);
    Ball("Dynamic", {0, 5, 0});
    Rigidbody& lift = Ball("Lift", {-3, 1, 0});
    lift.SetIsKinematic(true);
    StaticGeometry g;
    int added = physics->CollectStaticGeometry(g);
    EXPECT_EQ(g.colliderCount(), 3);  // floor, wall, kinematic lift
    EXPECT_EQ(added, g.triangleCount());
    EXPECT_EQ(g.triangleLayers.size(), static_cast<size_t>(g.triangleCount()));
    EXPECT_EQ(std::count(g.triangleLayers.begin(), g.triangleLayers.end(), 6), 12);
    // Every box triangle faces outwards: the floor's top faces are the ones pointing up at y = 0.
    int upAtTop = 0;
    for (int t = 0; t < 12; ++t) {
        Vector3 a = g.vertices[g.indices[t * 3]], b = g.vertices[g.indices[t * 3 + 1]], c = g.vertices[g.indices[t * 3 + 2]];
        Vector3 n = glm::cross(b - a, c - a);
        if (n.y > 0) {
            EXPECT_NEAR(a.y, 0, 1e-5f);
            ++upAtTop;
        }
    }
    EXPECT_EQ(upAtTop, 2);
    StaticGeometry onlyWall;
    StaticGeometryOptions o;
    o.layers = LayerMask::Layer(6);
    EXPECT_EQ(physics->CollectStaticGeometry(onlyWall, o), 12);
}

}  // namespace
}  // namespace sky::test
