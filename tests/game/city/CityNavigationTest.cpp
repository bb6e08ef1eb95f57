// The nav mesh over the built city: one bake for the suite. The ground places missions and
// enemies use are reachable from the plaza, roofs are islands of their own, no walkable patch
// lies inside a closed building, and the cache keyed by the layout is reused but never trusted
// for another layout.
#include "CityFixture.h"

#include "game/city/CityAnchor.h"
#include "game/player/StraightMoveBuilding.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavigationSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace skyline::test {
namespace {

class CityNavMesh : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_city = new BuiltCity(true); }
    static void TearDownTestSuite() {
        delete s_city;
        s_city = nullptr;
    }
    static sky::World& world() { return *s_city->world; }
    static const city::Layout& layout() { return s_city->layout(); }
    static BuiltCity* s_city;
};
BuiltCity* CityNavMesh::s_city = nullptr;

TEST_F(CityNavMesh, NoWalkablePatchLiesInsideAClosedBuilding) {
    const sky::NavMeshTriangulation tri = sky::NavMesh::CalculateTriangulation(world());
    ASSERT_GT(tri.indices.size(), 3000u);
    size_t roofTriangles = 0;
    for (size_t t = 0; t + 2 < tri.indices.size(); t += 3) {
        const sky::Vector3 c = (tri.vertices[static_cast<size_t>(tri.indices[t])] + tri.vertices[static_cast<size_t>(tri.indices[t + 1])] +
                                tri.vertices[static_cast<size_t>(tri.indices[t + 2])]) /
                               3.0f;
        for (const auto& b : layout().buildings) {
            if (!b.rect().Grown(-0.3f).Contains({c.x, c.z})) continue;
            // Inside a footprint only the roof (or a rooftop box) may be walkable.
            EXPECT_GT(c.y, b.height - 0.5f) << b.name << " has a walkable patch at " << c.x << ", " << c.y << ", " << c.z;
            ++roofTriangles;
        }
    }
    EXPECT_GT(roofTriangles, layout().buildings.size());
}

TEST_F(CityNavMesh, GroundPlacesAreReachableFromThePlaza) {
    const auto start = FindCityAnchor(world(), "Plaza/Centre");
    ASSERT_TRUE(start);
    size_t checked = 0;
    for (const std::string& name : CityAnchorNames(world())) {
        const bool ground = name.rfind("Street/", 0) == 0 || name.rfind("Spawn/", 0) == 0 || name.rfind("Informant/", 0) == 0 ||
                            name == "Drive/End" || (name.find("/Base") != std::string::npos && name.rfind("Climb/", 0) == 0) ||
                            (name.rfind("Car/", 0) == 0 && name.find("/Kerb") != std::string::npos) ||
                            (name.rfind("Landmark/", 0) == 0 && name.find("/Ground") != std::string::npos);
        if (!ground) continue;
        const auto goal = FindCityAnchor(world(), name);
        sky::NavMeshPath path;
        ASSERT_TRUE(sky::NavMesh::CalculatePath(world(), start->position, goal->position, sky::NavMesh::AllAreas, path)) << name;
        EXPECT_EQ(path.status, sky::NavMeshPathStatus::PathComplete) << name;
        EXPECT_LT(glm::length(path.corners.back() - goal->position), 1.0f) << name;
        ++checked;
    }
    EXPECT_GE(checked, 30u);
}

TEST_F(CityNavMesh, EveryLanePointIsOnTheWalkableStreet) {
    for (const auto& lane : layout().lanes)
        for (const auto& p : lane.points) {
            auto hit = sky::NavMesh::SamplePosition(world(), {p.x, 0, p.y}, 0.5f);
            ASSERT_TRUE(hit) << lane.name << " at " << p.x << ", " << p.y;
            EXPECT_NEAR(hit->position.y, 0, 0.3f);
        }
}

TEST_F(CityNavMesh, RooftopEdgesAndRouteRoofsAreOnTheirRoofsOnly) {
    const sky::GameObject* buildings = world().Find("City/Buildings");
    ASSERT_NE(buildings, nullptr);
    for (const auto& b : layout().buildings) {
        const auto* edges = world().Find("City/Buildings/" + b.name)->GetComponent<StraightMoveBuilding>();
        for (const auto& e : edges->transformList) {
            auto hit = sky::NavMesh::SamplePosition(world(), e->position(), 1.0f);
            ASSERT_TRUE(hit) << b.name;
            EXPECT_NEAR(hit->position.y, b.height, 0.4f) << b.name;
        }
    }
    // A roof is an island: no path leads from the street up to it.
    const auto street = FindCityAnchor(world(), "Plaza/Centre"), roof = FindCityAnchor(world(), "Route/Roof2");
    sky::NavMeshPath path;
    sky::NavMesh::CalculatePath(world(), street->position, roof->position, sky::NavMesh::AllAreas, path);
    EXPECT_NE(path.status, sky::NavMeshPathStatus::PathComplete);
}

// The car the hero leaves in the street: agents walk around it, not through it, and the
// street opens again when he drives it off (its body is switched off then).
TEST_F(CityNavMesh, ACarLeftInTheStreetIsWalkedAroundUntilItIsDrivenOff) {
    const auto spot = FindCityAnchor(world(), "Drive/End");
    ASSERT_TRUE(spot);
    const sky::Vector3 p = spot->position;
    // The car's body, as the template places it: 2.2 m to the side of the template's origin.
    const sky::Vector3 body = p + sky::Vector3(2.2f, 0, 0);
    auto crossesBody = [&] {
        sky::NavMeshPath path;
        EXPECT_TRUE(sky::NavMesh::CalculatePath(world(), body - sky::Vector3(4, 0, 0), body + sky::Vector3(4, 0, 0),
                                                sky::NavMesh::AllAreas, path));
        EXPECT_EQ(path.status, sky::NavMeshPathStatus::PathComplete);
        for (size_t i = 0; i + 1 < path.corners.size(); ++i)
            for (int k = 0; k <= 100; ++k) {
                const sky::Vector3 q = glm::mix(path.corners[i], path.corners[i + 1], k / 100.0f);
                if (std::fabs(q.x - body.x) < 0.9f && std::fabs(q.z - body.z) < 2.1f) return true;
            }
        return false;
    };
    ASSERT_TRUE(crossesBody());

    sky::Template car;
    car.path = "templates/player/ExitedCar.json";
    sky::GameObject* left = world().Instantiate(car, p, sky::Quaternion(1, 0, 0, 0));
    ASSERT_NE(left, nullptr);
    world().Frame(1.0f / 60);
    EXPECT_FALSE(crossesBody());
    const auto& carve = world().System<sky::NavigationSystem>().lastCarve();
    EXPECT_GT(carve.tilesBuilt, 0);
    EXPECT_LE(carve.tilesBuilt, 9);

    world().Find("ExitedCar/Model")->SetActive(false);
    world().Frame(1.0f / 60);
    EXPECT_TRUE(crossesBody());
    world().Destroy(*left);
    world().Frame(1.0f / 60);
}

// A small layout of its own in a scratch content root, so the cache test bakes in milliseconds.
struct SmallCity {
    std::filesystem::path root;
    explicit SmallCity(const std::string& tag) {
        root = std::filesystem::temp_directory_path() / ("skyline-city-nav-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "city");
    }
    ~SmallCity() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void Write(float towerX) const {
        nlohmann::json doc = {
            {"name", "Small"},
            {"ground", {{"min", {-60, -60}}, {"max", {60, 60}}}},
            {"streets", {{"width", 10}, {"sidewalk", 3}, {"x", {-40, 40}}, {"z", {-40, 40}}}},
            {"styles", {{"Brick", {{"wall", "#884433"}, {"trim", "#ddccbb"}, {"window", "#223344"}}}}},
            {"buildings", {{{"name", "Tower"}, {"at", {towerX, 0}}, {"size", {12, 12}}, {"height", 20}, {"style", "Brick"}}}},
        };
        std::ofstream(root / "city/Small.json") << doc.dump();
    }
    sky::NavMeshBakeReport Build(const std::filesystem::path& cache, std::string* name = nullptr) const {
        sky::WorldOptions o = CityWorldOptions();
        o.contentRoot = root;
        sky::World world(o);
        world.System<sky::NavigationSystem>().SetCacheDirectory(cache);
        sky::GameObject& go = world.CreateGameObject("City");
        go.SetActive(false);
        auto* builder = go.AddComponent<CityBuilder>();
        builder->layout = "city/Small.json";
        go.SetActive(true);
        world.Step(1);
        EXPECT_TRUE(builder->built()) << builder->error();
        if (name) *name = builder->navCacheName();
        return world.System<sky::NavigationSystem>().lastBake();
    }
};

TEST(CityNavCache, TheCacheOfTheSameLayoutIsLoadedAndAnotherLayoutsIsRebuilt) {
    SmallCity city("cache");
    const auto cache = city.root / "navcache";
    city.Write(0);
    std::string first, second;
    EXPECT_FALSE(city.Build(cache, &first).cacheLoaded);
    EXPECT_TRUE(std::filesystem::exists(cache / (first + ".navmesh")));
    EXPECT_TRUE(city.Build(cache).cacheLoaded);

    city.Write(6);  // the tower moved
    const auto moved = city.Build(cache, &second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(moved.cacheLoaded);
    EXPECT_GT(moved.tilesBuilt, 0);
    EXPECT_FALSE(std::filesystem::exists(cache / (first + ".navmesh")));  // stale, removed

    // A file under this layout's name that another layout wrote is rebuilt, not trusted.
    std::filesystem::copy_file(cache / (second + ".navmesh"), cache / "other.navmesh");
    city.Write(0);
    std::filesystem::copy_file(cache / "other.navmesh", cache / (first + ".navmesh"));
    EXPECT_FALSE(city.Build(cache).cacheLoaded);
}

}  // namespace
}  // namespace skyline::test
