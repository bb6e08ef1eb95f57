// The built city: deterministic, with every piece the hero's moves need where the layout says,
// and a builder that refuses a broken file without leaving half a city behind.
#include "CityFixture.h"

#include "game/city/CityAnchor.h"
#include "game/city/CityRenderer.h"
#include "game/city/detail/CityMeshes.h"
#include "game/city/detail/CityPlan.h"
#include "game/player/StraightMoveBuilding.h"
#include "platform/core/Console.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <sstream>

namespace skyline::test {
namespace {

// Everything observable of a built object tree, as text: names, tags, layers, positions,
// collider boxes and rooftop edge lists.
void Describe(const sky::Transform& t, std::ostringstream& out) {
    // Walks the tree parent first: each object writes one line, then its children follow in index
    // order, so the text also records sibling order. Numbers use the stream's default six
    // significant digits, so 12.3456789 is written as 12.3457 and smaller differences do not show.
    const sky::GameObject& go = t.gameObject();
    const sky::Vector3 p = t.position();
    out << go.name() << '|' << go.tag() << '|' << go.layer() << '|' << p.x << ',' << p.y << ',' << p.z;
    if (auto* box = go.GetComponent<sky::BoxCollider>())
        out << "|box " << box->center.x << ',' << box->center.y << ',' << box->center.z << ' ' << box->size.x << ','
            << box->size.y << ',' << box->size.z << (box->isTrigger ? " trigger" : "");
    // Only the number of edge points is written here, not where they are.
    if (auto* edges = go.GetComponent<StraightMoveBuilding>()) out << "|edges " << edges->transformList.size();
    out << '\n';
    for (int i = 0; i < t.childCount(); ++i) Describe(*t.GetChild(i), out);
}

uint64_t MeshDigest(const city::detail::CityVisuals& v) {
    // One running value passes through all the bytes, each xored in and then multiplied, so the
    // order of pieces and of bytes counts as well as their values. Raw bytes are compared, not
    // numbers: 0.0f and -0.0f give different digests. A digest has meaning only next to another
    // one from the same run.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const auto& piece : v.pieces) {
        mix(piece.mesh->vertices().data(), piece.mesh->vertices().size() * sizeof(sky::MeshVertex));
        mix(piece.mesh->indices().data(), piece.mesh->indices().size() * sizeof(uint32_t));
        mix(&piece.surface, sizeof piece.surface);
    }
    for (const auto& m : v.surfaces) mix(m->mainTexture->pixels().data(), m->mainTexture->pixels().size());
    return h;
}

TEST(CityBuilder, TheSameLayoutBuildsTheSameCity) {
    BuiltCity a(false), b(false);
    ASSERT_TRUE(a.builder->built()) << a.builder->error();
    std::ostringstream da, db;
    Describe(a.builder->transform(), da);
    Describe(b.builder->transform(), db);
    // Two empty cities would also describe themselves alike; the size check makes sure there is a
    // real city to compare.
    EXPECT_GT(da.str().size(), 10000u);
    EXPECT_EQ(da.str(), db.str());
    // The names must match, order included, before one city's list can be used to look up anchors
    // in both.
    EXPECT_EQ(a.builder->AnchorNames(), b.builder->AnchorNames());
    for (const auto& name : a.builder->AnchorNames()) {
        auto pa = a.builder->FindAnchor(name), pb = b.builder->FindAnchor(name);
        // Both lookups give an empty result for an unknown name, so they are checked before they
        // are dereferenced.
        ASSERT_TRUE(pa && pb) << name;
        EXPECT_EQ(pa->position, pb->position) << name;
        EXPECT_EQ(pa->heading, pb->heading) << name;
    }
    // The drawn meshes and textures, made twice from scratch.
    const auto plan = city::detail::MakePlan(a.layout());
    // Both calls get the same plan, so a difference here comes from MakeVisuals itself or from the
    // two separately loaded layouts.
    EXPECT_EQ(MeshDigest(city::detail::MakeVisuals(a.layout(), plan)), MeshDigest(city::detail::MakeVisuals(b.layout(), plan)));
}

TEST(CityBuilder, BuildingsCarryCollidersRooftopEdgesAndClimbVolumesAndStayOffTheRoads) {
    BuiltCity c(false);
    const auto& L = c.layout();
    const sky::GameObject* buildings = c.world->Find("City/Buildings");
    ASSERT_NE(buildings, nullptr);
    // The loop below pairs child i with layout entry i, so the counts have to agree first. The
    // name check then proves that the children keep the layout's order.
    ASSERT_EQ(static_cast<size_t>(buildings->transform().childCount()), L.buildings.size());
    auto& physics = c.world->System<sky::PhysicsWorld>();
    for (size_t i = 0; i < L.buildings.size(); ++i) {
        const auto& b = L.buildings[i];
        const sky::GameObject& go = buildings->transform().GetChild(static_cast<int>(i))->gameObject();
        ASSERT_EQ(go.name(), b.name);
        auto* box = go.GetComponent<sky::BoxCollider>();
        ASSERT_NE(box, nullptr) << b.name;
        // The footprint comes from the built object and its collider rather than from the layout
        // entry, so a box of the wrong size or place is caught too. Rect is a ground rectangle:
        // its second coordinate is the world's z.
        const city::Rect foot = city::Rect::Centred({go.transform().position().x, go.transform().position().z},
                                                    {box->size.x, box->size.z});
        for (const city::Rect& road : L.StreetCorridors()) EXPECT_FALSE(foot.Overlaps(road)) << b.name;
        auto* edges = go.GetComponent<StraightMoveBuilding>();
        ASSERT_NE(edges, nullptr) << b.name;
        ASSERT_EQ(edges->transformList.size(), 8u) << b.name;
        for (const auto& e : edges->transformList) {
            const sky::Vector3 p = e->position();
            // Edge points sit at roof height, within a millimetre, and the next check keeps them
            // inside the layout's rectangle for the building.
            EXPECT_NEAR(p.y, b.height, 1e-3f) << b.name;
            EXPECT_TRUE(b.rect().Contains({p.x, p.z})) << b.name;
            // The aiming ray of a straight move finds this building from above the edge point.
            sky::RaycastHit hit;
            // The ray starts 2 m above the point and is 3 m long, so it ends 1 m below the roof:
            // for a 20 m building it runs from 22 down to 19.
            ASSERT_TRUE(physics.Raycast(p + sky::Vector3(0, 2, 0), {0, -1, 0}, hit, 3)) << b.name;
            // Addresses are compared, so a hit on a neighbour, or on a separate object standing
            // over the edge, fails.
            EXPECT_EQ(&hit.collider->gameObject(), &go) << b.name;
        }
    }
    for (const auto& wall : L.climbWalls) {
        // The climb volume is a child of the building it belongs to, and its name is the wall's
        // name behind a fixed prefix. Renaming either in the builder breaks this lookup.
        const sky::GameObject* go = c.world->Find("City/Buildings/" + wall.building + "/ClimbWall_" + wall.name);
        ASSERT_NE(go, nullptr) << wall.name;
        EXPECT_EQ(go->tag(), "ClimbWall");
        EXPECT_EQ(go->layer(), 2);
        auto* volume = go->GetComponent<sky::BoxCollider>();
        ASSERT_TRUE(volume && volume->isTrigger) << wall.name;
        // From the face's base anchor, the hero's facing probe (5 m towards the wall) hits the wall.
        auto base = c.builder->FindAnchor("Climb/" + wall.name + "/Base");
        ASSERT_TRUE(base) << wall.name;
        // The probe starts 1 m above the anchor, so it runs along the face and not along the
        // pavement.
        const sky::Vector3 from = base->position + sky::Vector3(0, 1, 0);
        sky::RaycastHit hit;
        // The direction is the anchor's own forward, so this also proves that the base anchor
        // faces the wall. Triggers are ignored because the climb volume stands at the face and
        // could otherwise be hit before the building.
        ASSERT_TRUE(physics.Raycast(from, base->rotation() * sky::Vector3(0, 0, 1), hit, 5, sky::LayerMask::DefaultRaycastLayers(),
                                    sky::QueryTriggerInteraction::Ignore))
            << wall.name;
        EXPECT_EQ(hit.collider->gameObject().name(), wall.building);
        // ... and the volume reaches from the street to above the roof, across most of the face.
        const sky::Vector3 centre = go->transform().position();
        // The object's position is taken as the middle of the box, so half the height either way
        // gives its ends. The bottom may be at most 1 cm above the kerb, and the top must be
        // strictly above the roof.
        EXPECT_LE(centre.y - volume->size.y * 0.5f, L.streets.kerb + 0.01f);
        EXPECT_GT(centre.y + volume->size.y * 0.5f, L.FindBuilding(wall.building)->height);
    }
}

TEST(CityBuilder, ParkedCarsStandAtTheKerbWithTheirGetInPoint) {
    BuiltCity c(false);
    for (const auto& car : c.layout().parkedCars) {
        const sky::GameObject* go = c.world->Find("City/ParkedCars/" + car.name);
        ASSERT_NE(go, nullptr) << car.name;
        EXPECT_NE(c.world->Find("City/ParkedCars/" + car.name + "/ActionPoint"), nullptr) << car.name;
        auto kerb = c.builder->FindAnchor("Car/" + car.name + "/Kerb");
        ASSERT_TRUE(kerb) << car.name;
        // Layout points are two-dimensional, with the world's z in their y, so the anchor is
        // flattened the same way before it is compared with car.at.
        const sky::Vector2 k(kerb->position.x, kerb->position.z);
        // The kerb point is where someone on foot stands by the car: off the road, at pavement
        // height, and less than 4 m from the car's own position.
        EXPECT_FALSE(c.layout().OnRoad(k)) << car.name;
        EXPECT_NEAR(kerb->position.y, c.layout().streets.kerb, 1e-4f);
        EXPECT_LT(glm::length(k - car.at), 4.0f) << car.name;
    }
}

// The sign of (v1 - v0) x (v2 - v0) against the vertex normal, over a mesh's triangles: +1 or
// -1 when all agree, 0 when they are mixed.
int WindingSign(const sky::Mesh& mesh) {
    // Example: the corners (0,0,0), (0,0,1), (1,0,0) give the cross product (0,1,0). With an
    // upward normal the dot product is 1 and the triangle counts as positive; swapping the last
    // two corners makes it negative.
    int pos = 0, neg = 0;
    const auto& v = mesh.vertices();
    const auto& i = mesh.indices();
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
        const sky::Vector3 a = v[i[t]].position, b = v[i[t + 1]].position, c = v[i[t + 2]].position;
        const sky::Vector3 cross = glm::cross(b - a, c - a);
        // The length of the cross product is twice the triangle's area. A triangle with next to no
        // area has no dependable direction, so it does not vote.
        if (glm::length(cross) < 1e-8f) continue;
        (glm::dot(cross, v[i[t]].normal) > 0 ? pos : neg)++;
    }
    // A mesh with no counted triangles returns 1, because neg is still 0.
    return neg == 0 ? 1 : pos == 0 ? -1 : 0;
}

TEST(CityBuilder, CityMeshesWindLikeTheRenderersPrimitives) {
    // Faces wound the other way are culled: roofs and streets were once invisible from above.
    BuiltCity c(false);
    // The expected sign is read from the engine's own cube instead of being written down as +1 or
    // -1, so the test follows whatever winding the primitives use.
    const int expected = WindingSign(*sky::Mesh::Cube());
    // Zero means mixed winding. If the cube gave 0, a city mesh with mixed faces would match it
    // and pass.
    ASSERT_NE(expected, 0);
    const auto* visuals = c.world->Find("City/Drawing")->GetComponent<CityRenderer>()->visuals();
    ASSERT_NE(visuals, nullptr);
    for (const auto& piece : visuals->pieces) EXPECT_EQ(WindingSign(*piece.mesh), expected) << piece.mesh->name();
}

TEST(CityBuilder, StreetsAreExactUnderfootAndPropsPushOutWhatStartsInsideThem) {
    BuiltCity c(false);
    auto& physics = c.world->System<sky::PhysicsWorld>();
    // The hero's ground probe is 10 cm long: the road surface must be where it is drawn.
    for (sky::Vector3 p : {sky::Vector3(-40, 0.5f, -2.5f), sky::Vector3(200, 0.5f, 200), sky::Vector3(-275, 0.5f, 120)}) {
        sky::RaycastHit hit;
        // From half a metre up, a 1 m ray reaches y = -0.5, which leaves room to hit a surface
        // that is too low; the 2 mm tolerance below is what judges it.
        ASSERT_TRUE(physics.Raycast(p, {0, -1, 0}, hit, 1)) << p.x << ", " << p.z;
        EXPECT_NEAR(hit.point.y, 0, 0.002f) << p.x << ", " << p.z;
    }
    // A body placed in a tree's trunk (a mission start on a planted spot) comes out of it.
    const city::Prop* tree = nullptr;
    // The loop does not stop at the first match, so the last tree in the list is the one used.
    for (const auto& p : c.layout().props)
        if (p.kind == city::PropKind::Tree) tree = &p;
    ASSERT_NE(tree, nullptr);
    sky::GameObject& body = c.world->CreateGameObject("Body");
    // The body starts 5 cm from the trunk's axis, well inside it, with its centre 1 m above the
    // kerb. The tree's at.y is the world's z.
    body.transform().SetPosition({tree->at.x + 0.05f, c.layout().streets.kerb + 1.0f, tree->at.y});
    body.AddComponent<sky::SphereCollider>()->radius = 0.35f;
    auto* rb = body.AddComponent<sky::Rigidbody>();
    // Without gravity the body does not fall, so contact with the tree is what moves it.
    rb->useGravity = false;
    c.world->Run(1.0f);
    const sky::Vector3 at = body.transform().position();
    // Only the distance on the ground is measured. With a radius of 0.35 m, a centre more than 0.5
    // m away leaves the near side of the sphere over 0.15 m from the trunk's axis.
    EXPECT_GT(glm::length(sky::Vector2(at.x, at.z) - tree->at), 0.5f) << "still in the trunk";
}

TEST(CityBuilder, DrawsInBoundedMeshesWhateverTheBuildingCount) {
    BuiltCity c(false);
    auto* renderer = c.world->Find("City/Drawing")->GetComponent<CityRenderer>();
    ASSERT_TRUE(renderer && renderer->visuals());
    const size_t surfaces = c.layout().styles.size() + 6;  // facades, shops, roofs, palette, asphalt, paving, grass
    const size_t chunks = 9;                                // 660 m of ground in 220 m chunks: 3 x 3
    // Each surface may have at most one piece per chunk. Three styles, for example, would allow (3
    // + 6) x 9 = 81 pieces.
    EXPECT_LE(renderer->visuals()->pieces.size(), surfaces * chunks);
    // Fewer pieces than buildings is only possible when buildings share meshes, so a return to one
    // mesh per building fails here.
    EXPECT_LT(renderer->visuals()->pieces.size(), c.layout().buildings.size());
}

// A content root of its own holding one layout file, for the builder's failure paths.
struct ScratchContent {
    // The running test's name is part of the path, so this may only be created inside a test:
    // gtest has no current test info outside one. Being a member initialiser, the path is ready
    // before the constructor's body uses it.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("skyline-city-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    explicit ScratchContent(const std::string& layoutText) {
        std::filesystem::create_directories(root / "city");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a builder can open it.
        std::ofstream(root / "city/Test.json") << layoutText;
    }
    ~ScratchContent() {
        // The overload taking an error code is used so that a failed removal does not throw out of
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

TEST(CityBuilder, ABrokenLayoutBuildsNothingAndSaysWhy) {
    // The cases fail at different stages: the first text cannot be parsed at all, the second is
    // valid JSON but lacks a required key at the root.
    const std::pair<std::string, std::string> cases[] = {
        {"{ \"name\": ", "city/Test.json: not valid JSON"},
        {"{ \"name\": \"X\", \"ground\": { \"min\": [0, 0], \"max\": [10, 10] } }", "city/Test.json: /: missing \"streets\""},
    };
    for (const auto& [text, expected] : cases) {
        // Declared before the world, the scratch folder is removed after it, so the content root
        // exists for the world's whole life.
        ScratchContent content(text);
        sky::WorldOptions o = CityWorldOptions();
        o.contentRoot = content.root;
        sky::World world(o);
        sky::GameObject& go = world.CreateGameObject("City");
        // The object is switched off while the builder is added, so the layout path is in place
        // before activation starts the build.
        go.SetActive(false);
        auto* builder = go.AddComponent<CityBuilder>();
        builder->layout = "city/Test.json";
        go.SetActive(true);
        world.Step(1);
        EXPECT_FALSE(builder->built());
        EXPECT_NE(builder->error().find(expected), std::string::npos) << builder->error();
        // No children means that a refused layout left no part of a city in the scene.
        EXPECT_EQ(go.transform().childCount(), 0);
        EXPECT_TRUE(world.console().Contains(expected)) << expected;
        EXPECT_FALSE(FindCityAnchor(world, "Plaza/Centre"));
    }
}

TEST(CityAnchor, PlacesItsObjectAtTheAnchorBeforeOrAfterTheCityIsBuilt) {
    sky::World world(CityWorldOptions());
    auto anchored = [&](const char* name, const char* anchor, sky::Vector3 offset) -> sky::GameObject& {
        sky::GameObject& go = world.CreateGameObject(name);
        // A recognisable start position: an object still at (1, 2, 3) was not placed by its
        // anchor.
        go.transform().SetPosition({1, 2, 3});
        go.SetActive(false);  // fields first, as a scene file sets them before Awake
        auto* a = go.AddComponent<CityAnchor>();
        a->anchor = anchor;
        a->offset = offset;
        go.SetActive(true);
        return go;
    };
    // This one asks for its anchor while no city exists, so it has to be placed once the city is
    // built; the two made after the city can look theirs up at once.
    sky::GameObject& early = anchored("Early", "Route/Roof2", {0, 0.5f, 2});
    sky::GameObject& city = world.CreateGameObject("City");
    city.SetActive(false);
    city.AddComponent<CityBuilder>()->navMesh = false;
    city.SetActive(true);
    sky::GameObject& late = anchored("Late", "Car/Car0/Kerb", {0, 0, 0});
    sky::GameObject& lost = anchored("Lost", "Landmark/Atlantis/Roof", {0, 0, 0});
    world.Step(1);

    const auto roof = FindCityAnchor(world, "Route/Roof2");
    ASSERT_TRUE(roof);
    const auto* route2 = city.GetComponent<CityBuilder>()->cityLayout()->FindBuilding("Route2");
    // A roof anchor lies over the building's centre at roof height, so the layout's at.x, height
    // and at.y become x, y and z.
    EXPECT_EQ(roof->position, sky::Vector3(route2->at.x, route2->height, route2->at.y));
    // The offset is in the anchor's frame: with heading 0, z is north.
    EXPECT_LT(glm::length(early.transform().position() - (roof->position + sky::Vector3(0, 0.5f, 2))), 1e-4f);
    const auto kerb = FindCityAnchor(world, "Car/Car0/Kerb");
    ASSERT_TRUE(kerb);
    EXPECT_LT(glm::length(late.transform().position() - kerb->position), 1e-4f);
    // The object takes the anchor's heading as well as its position.
    EXPECT_LT(glm::length(late.transform().forward() - kerb->rotation() * sky::Vector3(0, 0, 1)), 1e-4f);
    // An unknown anchor leaves its object where it was and says which object asked.
    EXPECT_EQ(lost.transform().position(), sky::Vector3(1, 2, 3));
    EXPECT_TRUE(world.console().Contains("CityAnchor on 'Lost': the city has no anchor \"Landmark/Atlantis/Roof\""));
}

TEST(CityAnchor, ASleepingObjectIsPlacedAtBuildAndKeepsLaterMovesWhenItWakes) {
    sky::World world(CityWorldOptions());
    sky::GameObject& mission = world.CreateGameObject("Mission");
    mission.SetActive(false);  // a mission waiting for its turn
    // The parent is switched off, so the goal is asleep from the start and its CityAnchor does not
    // wake when added.
    sky::GameObject& goal = world.CreateGameObject("Goal", &mission.transform());
    goal.AddComponent<CityAnchor>()->anchor = "Gunmen/Roof3";
    sky::GameObject& city = world.CreateGameObject("City");
    city.SetActive(false);
    city.AddComponent<CityBuilder>()->navMesh = false;
    city.SetActive(true);
    const auto roof = FindCityAnchor(world, "Gunmen/Roof3");
    ASSERT_TRUE(roof);
    // No step has run yet and the goal still sleeps, so switching the city on must have placed it.
    EXPECT_EQ(goal.transform().position(), roof->position);
    goal.transform().SetPosition(roof->position + sky::Vector3(0, 0, 3));  // moved by the mission's set-up
    mission.SetActive(true);
    world.Step(1);
    // If waking applied the anchor again, the goal would jump back 3 m and the mission's change
    // would be lost.
    EXPECT_EQ(goal.transform().position(), roof->position + sky::Vector3(0, 0, 3));
}

TEST(CityAnchor, TheMissionsAnchorsExist) {
    BuiltCity c(false);
    const char* names[] = {"Landmark/ClockTower/Ground", "Landmark/ClockTower/Roof", "Landmark/Spire/Ground",
                           "Landmark/Spire/Roof", "Plaza/Centre", "Street/Group0", "Street/Group6",
                           "Climb/RouteStart/Base", "Climb/RouteStart/Roof", "Route/Roof0", "Route/Roof3",
                           "Swing/Start", "Swing/End", "Gunmen/Roof0", "Gunmen/Roof4", "Car/Car0", "Car/Car0/Kerb",
                           "Drive/End", "Informant/Spot", "Informant/Escape", "Spawn/0", "Spawn/8"};
    for (const char* n : names) EXPECT_TRUE(FindCityAnchor(*c.world, n)) << n;
    // The swing gap is open: nothing solid between its two sides, a street's width apart.
    auto a = FindCityAnchor(*c.world, "Swing/Start"), b = FindCityAnchor(*c.world, "Swing/End");
    // Both anchors were found by the loop above. They must be at least 10 m apart, and level to
    // within 1 cm.
    EXPECT_GE(glm::length(a->position - b->position), 10.0f);
    EXPECT_NEAR(a->position.y, b->position.y, 0.01f);
}

}  // namespace
}  // namespace skyline::test
