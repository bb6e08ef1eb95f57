#include "platform/navigation/NavigationSystem.h"

#include "NavTestWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace sky::test {
namespace {

class NavigationSystemTest : public NavTest {
protected:
    // A 60 m floor (several tiles) with a few boxes on it.
    void MakeBlock() {
        AddFloor(source->geometry, 60);
        source->geometry.AddBox({-10, 2, -10}, {2, 2, 2});
        source->geometry.AddBox({12, 2, 5}, {3, 2, 1});
    }

    std::vector<char> ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteFile(const std::filesystem::path& p, const std::vector<char>& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The walkable area of the current mesh, to compare two bakes.
    float MeshArea() {
        NavMeshTriangulation t = nav->Triangulate();
        float area = 0;
        for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
            const Vector3 a = t.vertices[t.indices[i]], b = t.vertices[t.indices[i + 1]], c = t.vertices[t.indices[i + 2]];
            area += 0.5f * Vec::Magnitude(Vec::Cross(b - a, c - a));
        }
        return area;
    }
};

TEST_F(NavigationSystemTest, BakesWalkableGroundAroundObstacles) {
    MakeBlock();
    const NavMeshBakeReport r = Bake();
    EXPECT_GT(r.polygons, 0);
    EXPECT_GT(r.tiles, 1);
    EXPECT_EQ(r.tilesBuilt, r.tiles);
    EXPECT_TRUE(NavMesh::SamplePosition(*world, {0, 0, 0}, 0.3f).has_value());
    // Inside a box's footprint the ground is covered; its top (4 m up) is walkable.
    auto onTop = NavMesh::SamplePosition(*world, {-10, 4, -10}, 0.3f);
    ASSERT_TRUE(onTop.has_value());
    EXPECT_NEAR(onTop->position.y, 4.0f, 0.25f);
    // The outer 0.5 m of the floor is kept clear for the agent radius.
    EXPECT_FALSE(NavMesh::SamplePosition(*world, {29.8f, 0, 0}, 0.2f).has_value());
}

// The region partitioning decides how paths bend: slivers across a street or a square send
// the polygon search along a zig-zag that the string pulling cannot straighten. Through a
// grid of blocks, paths must stay as short as the streets allow.
TEST_F(NavigationSystemTest, PathsThroughABoxCityAreAsShortAsTheStreetsAllow) {
    AddFloor(source->geometry, 100);
    // 6 x 6 blocks of 8 m with 6 m streets, turned and sized a little like a real district;
    // the middle four left out for a square from -17 to 17.
    for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 6; ++z) {
            if ((x == 2 || x == 3) && (z == 2 || z == 3)) continue;
            const float h = 3.0f + static_cast<float>((x * 7 + z * 3) % 5) * 2.0f;
            source->geometry.AddBox({-35.0f + x * 14.0f, h * 0.5f, -35.0f + z * 14.0f}, {4, h * 0.5f, 4},
                                    Quat::Euler(0, static_cast<float>((x + z) % 3) * 4.0f, 0));
        }
    Bake();
    struct Case { const char* what; Vector3 from, to; float bound; };
    // Bounds: the straight line where it is clear; the sum of the legs where a trip turns.
    const Case cases[] = {
        {"along a street", {-42, 0, -28}, {42, 0, -28}, 84.0f},
        {"across the square", {-16, 0, -16}, {16, 0, 16}, 32.0f * 1.41422f},
        {"down a street into the square", {-28, 0, -46}, {0, 0, 0}, 46.0f - 14.0f + Vec::Magnitude(Vector3(28, 0, 14))},
        {"across town", {-46, 0, -46}, {42, 0, 42}, 88.0f + 88.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(*world, c.from, c.to, NavMesh::AllAreas, path));
        ASSERT_EQ(path.status, NavMeshPathStatus::PathComplete);
        float length = 0;
        for (size_t i = 1; i < path.corners.size(); ++i) length += Vec::Distance(path.corners[i - 1], path.corners[i]);
        EXPECT_LE(length, c.bound * 1.01f);
    }
}

// The underside of a box standing on the floor lies inside the floor: the bake leaves it
// out. Flat faces with a use of their own stay: a slab's underside above the street, and a
// walkable tile laid in the plane of a ceiling.
TEST_F(NavigationSystemTest, OnlyFacesHiddenInAFloorAreLeftOut) {
    NavMeshGeometry& g = source->geometry;
    AddFloor(g, 40);
    g.AddBox({-8, 1, -8}, {2, 1, 2});          // stands on the floor
    g.AddBox({8, 1.5f, 8}, {3, 0.25f, 3});      // a slab 1.25 m up: too low to walk under
    g.AddQuad({-10, 3, 6}, {-2, 3, 6}, {-2, 3, 14}, {-10, 3, 14});  // a ceiling, facing down
    g.AddQuad({-8, 3, 8}, {-8, 3, 12}, {-4, 3, 12}, {-4, 3, 8});    // a tile in it, facing up
    const NavMeshBakeReport r = Bake();
    EXPECT_EQ(r.trianglesHidden, 2);
    EXPECT_FALSE(NavMesh::SamplePosition(*world, {8, 0, 8}, 0.3f).has_value());
    EXPECT_TRUE(NavMesh::SamplePosition(*world, {-8, 2, -8}, 0.3f).has_value());
    EXPECT_FALSE(NavMesh::SamplePosition(*world, {-8, 0, -8}, 0.3f).has_value());
    const auto onTile = NavMesh::SamplePosition(*world, {-6, 3, 10}, 0.3f);
    ASSERT_TRUE(onTile.has_value());
    EXPECT_NEAR(onTile->position.y, 3, 0.25f);
}

// Boxes are solid: the ground inside one is no floor, whatever room it would leave above it,
// and its roof is. Each case is one building on the street; the fill must reach the cells at
// its edges (turned walls cut them), boxes pushed into others and tilted boxes.
TEST_F(NavigationSystemTest, NothingInsideASolidIsWalkable) {
    struct Box { Vector3 center, half; Quaternion turn; };
    struct Case { const char* what; std::vector<Box> boxes; Vector3 roof; };
    const Quaternion none(1, 0, 0, 0);
    const Case cases[] = {
        {"a 6 x 10 x 6 m block", {{{0, 5, 0}, {3, 5, 3}, none}}, {0, 10, 0}},
        {"a turned block off the cell grid", {{{0.37f, 5, -0.21f}, {3.07f, 5, 2.93f}, Quat::Euler(0, 17, 0)}}, {0.37f, 10, -0.21f}},
        {"a block sunk into the street", {{{0, 4.7f, 0}, {3, 5, 3}, none}}, {0, 9.7f, 0}},
        {"a low block pushed into a tall one",
         {{{-2, 5, 0}, {3, 5, 3}, none}, {{2.5f, 2.5f, 0.5f}, {3, 2.5f, 3}, Quat::Euler(0, 30, 0)}}, {-2, 10, 0}},
        {"a block tilted by 15 degrees", {{{0, 5, 0}, {3, 5, 3}, Quat::Euler(15, 0, 0)}}, {0, 10.3f, 0}},
    };
    NavMeshBuildSettings city;
    city.cellSize = 0.3f;
    city.cellHeight = 0.2f;
    for (const NavMeshBuildSettings& s : {NavMeshBuildSettings{}, city})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", cell size " + std::to_string(s.cellSize));
            source->geometry.Clear();
            AddFloor(source->geometry, 40);
            for (const Box& b : c.boxes) source->geometry.AddBox(b.center, b.half, b.turn);
            Bake(s);
            // Every walkable triangle inside a box lies on its top face, none below it.
            const NavMeshTriangulation t = nav->Triangulate();
            for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
                const Vector3 centroid = (t.vertices[t.indices[i]] + t.vertices[t.indices[i + 1]] + t.vertices[t.indices[i + 2]]) / 3.0f;
                for (const Box& b : c.boxes) {
                    const Vector3 local = glm::inverse(b.turn) * (centroid - b.center);
                    if (std::fabs(local.x) < b.half.x && std::fabs(local.z) < b.half.z) {
                        EXPECT_GT(local.y, b.half.y - 0.5f) << "a floor inside the solid at " << centroid.x << ", "
                                                            << centroid.y << ", " << centroid.z;
                    }
                }
            }
            const auto roof = NavMesh::SamplePosition(*world, c.roof, 0.5f);
            ASSERT_TRUE(roof.has_value());
            EXPECT_NEAR(roof->position.y, c.roof.y, 0.4f);
            // An agent placed inside lands on the street or the roof, never in between.
            const auto inside = NavMesh::SamplePosition(*world, c.boxes[0].center - Vector3(0, 2, 0), 4.0f);
            if (inside) {
                EXPECT_TRUE(inside->position.y < 0.3f || inside->position.y > c.roof.y - 0.6f) << inside->position.y;
            }
        }
}

// Only what is solid is filled: a wall still has a street on both sides, a bridge slab a
// street under it, and a closed shell of mesh triangles (a mesh need not be closed, so the
// bake cannot tell) keeps its floor.
TEST_F(NavigationSystemTest, WallsSlabsAndMeshShellsKeepTheFloorsBesideAndUnderThem) {
    NavMeshGeometry& g = source->geometry;
    AddFloor(g, 40);
    g.AddBox({-10, 1.5f, 0}, {0.15f, 1.5f, 8});   // a wall
    g.AddBox({8, 4.25f, -8}, {6, 0.25f, 2});      // a bridge slab, 4 m up
    NavMeshGeometry shell;
    shell.AddBox({8, 2, 10}, {3, 2, 3});
    shell.solids.clear();
    g.Append(shell);
    // A solid wedge, a ramp up to 3 m over 8 m, whose corners are all corners of its bounds:
    // it fills up to its slope, not to the top of its bounds.
    const int first = g.triangleCount();
    const Vector3 a{-20, 0, -14}, b{-12, 0, -14}, c{-12, 3, -14}, d{-20, 0, -8}, e{-12, 0, -8}, f{-12, 3, -8};
    g.AddQuad(a, d, f, c);  // the slope
    g.AddQuad(b, c, f, e);  // the high end
    g.AddQuad(a, b, e, d);  // the underside
    g.AddTriangle(a, c, b);
    g.AddTriangle(d, e, f);
    g.solids.push_back({first, 8});
    Bake();
    struct Probe { const char* what; Vector3 at; float y; };
    const Probe probes[] = {
        {"west of the wall", {-11, 0, 0}, 0},   {"east of the wall", {-9, 0, 0}, 0},
        {"under the bridge", {8, 0, -8}, 0},    {"on the bridge", {8, 4.5f, -8}, 4.5f},
        {"inside the shell", {8, 0, 10}, 0},    {"on the shell", {8, 4, 10}, 4},
        {"half way up the ramp", {-16, 1.5f, -11}, 1.5f},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        const auto hit = NavMesh::SamplePosition(*world, p.at, 0.3f);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->position.y, p.y, 0.25f);
    }
}

TEST_F(NavigationSystemTest, NoWalkableGeometryBakesAnEmptyMeshAndSaysSo) {
    for (bool walls : {false, true}) {
        SCOPED_TRACE(walls ? "only walls" : "nothing");
        world->console().Clear();
        source->geometry.Clear();
        if (walls) source->geometry.AddQuad({0, 0, 0}, {0, 3, 0}, {0, 3, 5}, {0, 0, 5});
        const NavMeshBakeReport r = Bake();
        EXPECT_TRUE(nav->hasNavMesh());
        EXPECT_EQ(r.polygons, 0);
        EXPECT_TRUE(world->console().Contains("no walkable geometry"));
        EXPECT_FALSE(NavMesh::SamplePosition(*world, {0, 0, 0}, 10).has_value());
    }
}

TEST_F(NavigationSystemTest, BadInputIsReportedAndSkipped) {
    AddFloor(source->geometry, 10);
    source->geometry.indices.insert(source->geometry.indices.end(), {0, 1, 9999});
    source->geometry.vertices.push_back({NAN, 0, 0});
    const int nanVertex = static_cast<int>(source->geometry.vertices.size()) - 1;
    source->geometry.indices.insert(source->geometry.indices.end(), {0, 1, nanVertex});
    source->geometry.solids.push_back({source->geometry.triangleCount() - 4, 4});  // holds the bad two
    source->geometry.solids.push_back({0, 9999});
    NavMeshBuildSettings s;
    s.cellSize = NAN;  // refused: the default
    s.maxSlope = 120;  // refused: clamped to 90
    const NavMeshBakeReport r = Bake(s);
    EXPECT_TRUE(world->console().Contains("dropped 2 triangles"));
    EXPECT_TRUE(world->console().Contains("2 solids with a bad triangle range or a bad triangle"));
    EXPECT_TRUE(world->console().Contains("maxSlope"));
    EXPECT_EQ(nav->settings().maxSlope, 90.0f);
    EXPECT_EQ(nav->settings().cellSize, 0.2f);
    EXPECT_GT(r.polygons, 0);
}

class NavigationCacheTest : public NavigationSystemTest {
protected:
    void SetUp() override {
        NavigationSystemTest::SetUp();
        nav->SetCacheDirectory(dir.path);
        MakeBlock();
    }
    std::filesystem::path File() const { return dir.path / "Block.navmesh"; }
    TempDir dir{"cache"};
};

TEST_F(NavigationCacheTest, AnUnchangedSceneLoadsItsMeshFromTheCache) {
    const NavMeshBakeReport first = Bake({}, "Block");
    EXPECT_TRUE(first.cacheWritten);
    EXPECT_FALSE(first.cacheLoaded);
    ASSERT_TRUE(std::filesystem::exists(File()));
    const float area = MeshArea();

    // A new run of the game: a new World, the same geometry.
    world = std::make_unique<World>(Options());
    nav = &world->System<NavigationSystem>();
    nav->SetGeometrySource(source);
    nav->SetCacheDirectory(dir.path);
    const NavMeshBakeReport second = Bake({}, "Block");
    EXPECT_TRUE(second.cacheLoaded);
    EXPECT_EQ(second.tilesBuilt, 0);
    EXPECT_EQ(second.polygons, first.polygons);
    EXPECT_FLOAT_EQ(MeshArea(), area);
}

TEST_F(NavigationCacheTest, ChangedGeometryRebuildsOnlyTheTilesItTouches) {
    const NavMeshBakeReport first = Bake({}, "Block");
    source->geometry.AddBox({24, 1, 24}, {2, 1, 2});  // in one corner
    const NavMeshBakeReport second = Bake({}, "Block");
    EXPECT_FALSE(second.cacheLoaded);
    EXPECT_GT(second.tilesBuilt, 0);
    EXPECT_LT(second.tilesBuilt, first.tilesBuilt / 2);
    EXPECT_GT(second.tilesFromCache, 0);
    EXPECT_TRUE(second.cacheWritten);
    // The new box is in the mesh: its top is walkable.
    EXPECT_TRUE(NavMesh::SamplePosition(*world, {24, 2, 24}, 0.3f).has_value());

    // The same triangles, no longer solid: a cache of the filled mesh must not be reused.
    EXPECT_FALSE(NavMesh::SamplePosition(*world, {-10, 0, -10}, 0.3f).has_value());
    ASSERT_EQ(source->geometry.solids[1].firstTriangle, 12);  // the 4 m block at (-10, -10)
    source->geometry.solids.erase(source->geometry.solids.begin() + 1);
    const NavMeshBakeReport hollow = Bake({}, "Block");
    EXPECT_FALSE(hollow.cacheLoaded);
    EXPECT_GT(hollow.tilesBuilt, 0);
    EXPECT_LT(hollow.tilesBuilt, first.tilesBuilt / 2);
    EXPECT_TRUE(NavMesh::SamplePosition(*world, {-10, 0, -10}, 0.3f).has_value());

    // Other settings change every tile.
    NavMeshBuildSettings wider;
    wider.agentRadius = 0.8f;
    const NavMeshBakeReport third = Bake(wider, "Block");
    EXPECT_EQ(third.tilesFromCache, 0);
    EXPECT_EQ(third.tilesBuilt, third.tiles);
}

TEST_F(NavigationCacheTest, ADamagedCacheIsIgnoredRebuiltAndRewritten) {
    const NavMeshBakeReport fresh = Bake({}, "Block");
    const float area = MeshArea();
    const std::vector<char> good = ReadFile(File());
    ASSERT_GT(good.size(), 200u);

    struct Damage { const char* name; std::function<std::vector<char>(std::vector<char>)> apply; };
    const Damage damages[] = {
        {"empty file", [](std::vector<char>) { return std::vector<char>{}; }},
        {"truncated header", [](std::vector<char> b) { b.resize(20); return b; }},
        {"truncated tile", [](std::vector<char> b) { b.resize(b.size() - 7); return b; }},
        {"bad magic", [](std::vector<char> b) { b[0] = 'X'; return b; }},
        {"other version", [](std::vector<char> b) { b[8] ^= 0x7f; return b; }},
        {"flipped byte in tile data", [](std::vector<char> b) { b[b.size() - 100] ^= 0x55; return b; }},
        {"flipped byte in the mesh key", [](std::vector<char> b) { b[17] ^= 1; return b; }},
        {"trailing garbage", [](std::vector<char> b) { b.insert(b.end(), {'x', 'y'}); return b; }},
        {"text", [](std::vector<char>) { std::string t = "not a cache"; return std::vector<char>(t.begin(), t.end()); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        WriteFile(File(), d.apply(good));
        world->console().Clear();
        const NavMeshBakeReport r = Bake({}, "Block");
        EXPECT_TRUE(r.cacheRejected);
        EXPECT_FALSE(r.cacheLoaded);
        EXPECT_EQ(r.tilesFromCache, 0);
        EXPECT_EQ(r.tilesBuilt, fresh.tilesBuilt);
        EXPECT_TRUE(world->console().Contains("damaged navigation cache"));
        EXPECT_FLOAT_EQ(MeshArea(), area);
        // Rewritten: the next bake trusts it again.
        EXPECT_TRUE(r.cacheWritten);
        EXPECT_TRUE(Bake({}, "Block").cacheLoaded);
    }
}

// A mesh shipped with the content (the build bakes the city's) is what a fresh install loads:
// used as it is when it holds exactly this geometry's mesh, never written, and passed over
// for a bake into the per-user cache when the geometry has moved on.
TEST_F(NavigationCacheTest, AShippedMeshIsLoadedWhenItMatchesAndBakedOverWhenNot) {
    Bake({}, "Block");
    const float area = MeshArea();
    TempDir content("content");
    std::filesystem::create_directories(content.path / "navmesh");
    const auto shipped = content.path / "navmesh" / "Block.navmesh";
    std::filesystem::copy_file(File(), shipped);
    std::filesystem::remove(File());
    const auto shippedBytes = ReadFile(shipped);

    WorldOptions o = Options();
    o.contentRoot = content.path;
    world = std::make_unique<World>(o);
    nav = &world->System<NavigationSystem>();
    nav->SetGeometrySource(source);
    nav->SetCacheDirectory(dir.path);
    const NavMeshBakeReport fresh = Bake({}, "Block");
    EXPECT_TRUE(fresh.shippedLoaded);
    EXPECT_FALSE(fresh.cacheLoaded);
    EXPECT_EQ(fresh.tilesBuilt, 0);
    EXPECT_FALSE(fresh.cacheWritten);
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FLOAT_EQ(MeshArea(), area);

    source->geometry.AddBox({24, 1, 24}, {2, 1, 2});
    const NavMeshBakeReport changed = Bake({}, "Block");
    EXPECT_FALSE(changed.shippedLoaded);
    EXPECT_GT(changed.tilesBuilt, 0);
    EXPECT_TRUE(changed.cacheWritten);
    EXPECT_TRUE(NavMesh::SamplePosition(*world, {24, 2, 24}, 0.3f).has_value());
    EXPECT_EQ(ReadFile(shipped), shippedBytes);
    EXPECT_TRUE(Bake({}, "Block").cacheLoaded);
}

TEST_F(NavigationCacheTest, NamesThatAreNotPlainSceneNamesAreNotCached) {
    for (const char* name : {"", "../escape", "a/b", "dot."}) {
        SCOPED_TRACE(name);
        const NavMeshBakeReport r = Bake({}, name);
        EXPECT_FALSE(r.cacheWritten);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    EXPECT_FALSE(std::filesystem::exists(dir.path.parent_path() / "escape.navmesh"));
}

TEST(NavigationCacheDirectory, LivesBesideTheSettingsFileAndNotInMemory) {
    TempDir dir("settings");
    WorldOptions o;
    o.echoConsole = false;
    o.settingsPath = (dir.path / "settings.db").string();
    {
        World w(o);
        EXPECT_EQ(w.System<NavigationSystem>().cacheDirectory(), dir.path / "navcache");
    }
    World memory;
    EXPECT_TRUE(memory.System<NavigationSystem>().cacheDirectory().empty());
}

TEST_F(NavigationSystemTest, AgentsKeepTheirDestinationAcrossARebake) {
    AddFloor(source->geometry, 20);
    Bake();
    NavMeshAgent& agent = MakeAgent({-5, 0, 0});
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    world->Run(0.5f);
    source->geometry.AddBox({0, 1, 6}, {1, 1, 1});
    Bake();
    EXPECT_TRUE(RunUntil([&] { return agent.transform().position().x > 4.9f; }, 10));
}

}  // namespace
}  // namespace sky::test
