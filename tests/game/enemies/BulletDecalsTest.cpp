/*
 * Checks how bullet marks are chosen, placed and removed, and how the decal table is read from
 * JSON. A ray strikes a wall, the hit goes to InstantiateDecals, and rows whose material name
 * occurs in the surface's name each leave a mark as a child of that wall. Counting the wall's
 * children is therefore enough to count marks, and destroying the wall between cases starts the
 * next from nothing. The loading test needs no wall; it writes good and broken files to a
 * temporary folder and compares the error texts.
 */
#include "game/enemies/BulletDecals.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include "EnemyFixture.h"

#include <fstream>

#include <unistd.h>

namespace skyline::test {
namespace {

using namespace sky;

// Only the name is filled in, since matching a row to a surface goes by name.
std::shared_ptr<PhysicMaterial> Material(std::string name) {
    auto m = std::make_shared<PhysicMaterial>();
    m->name = std::move(name);
    return m;
}

struct BulletDecalsTest : EnemyFixture {
    int Decals(GameObject& wall) { return static_cast<int>(wall.transform().childCount()); }

    // A wall with the given surface, struck by a ray from the front.
    RaycastHit Strike(GameObject& wall) {
        // Gives the world a frame to take in a newly made wall before the ray is cast.
        Frames(1);
        RaycastHit hit;
        EXPECT_TRUE(world.System<PhysicsWorld>().Raycast({0, 1, -5}, {0, 0, 1}, hit));
        // Makes sure the ray met this wall and not some other box, or the counts that follow would
        // be about the wrong object.
        EXPECT_EQ(&hit.collider->gameObject(), &wall);
        return hit;
    }
};

// The surface name has to contain the row's name, not the other way round. "Concrete (Instance)"
// contains "Concrete" and gets a mark, while "Concr" is too short to contain it. "OldConcreteWall"
// contains both row names, so both rows leave a mark.
TEST_F(BulletDecalsTest, RowsMatchWhenTheSurfaceNameContainsTheirMaterialName) {
    BulletDecals decals;
    decals.decalProperties.push_back({"Concrete", Material("Concrete"), {Template{"templates/effects/BulletHole.json"}}});
    decals.decalProperties.push_back({"Wall", Material("Wall"), {Template{"templates/effects/BulletHole.json"}}});
    struct Case { const char* surface; int decals; };
    for (Case c : {Case{"Concrete", 1}, Case{"Concrete (Instance)", 1}, Case{"OldConcreteWall", 2},
                   Case{"Concr", 0}, Case{"Glass", 0}}) {
        GameObject& wall = Box("Wall", {0, 1, 0}, {4, 4, 0.2f});
        wall.GetComponent<Collider>()->material.asset = Material(c.surface);
        decals.InstantiateDecals(world, Strike(wall));
        EXPECT_EQ(Decals(wall), c.decals) << c.surface;
        if (c.decals > 0) {
            const Transform& mark = *wall.transform().GetChild(0);
            // The wall is 0.2 thick and centred on z = 0, so the face the ray meets is at z = -0.1
            // and its normal points along -z.
            EXPECT_NEAR(mark.position().z, -0.1f, 1e-3f);
            EXPECT_NEAR((mark.rotation() * Vec3::Up).z, -1, 1e-3f);  // up turned onto the normal
        }
        world.DestroyImmediate(wall);
    }
}

TEST_F(BulletDecalsTest, DecalsExpireAndASurfaceWithoutMaterialIsSkipped) {
    BulletDecals decals;
    decals.destroyTime = 1;
    decals.decalProperties.push_back({"Concrete", Material("Concrete"), {Template{"templates/effects/BulletHole.json"}}});
    GameObject& wall = Box("Wall", {0, 1, 0}, {4, 4, 0.2f});
    wall.GetComponent<Collider>()->material.asset = Material("Concrete");
    decals.InstantiateDecals(world, Strike(wall));
    EXPECT_EQ(Decals(wall), 1);
    Seconds(1.1f);
    EXPECT_EQ(Decals(wall), 0);

    // With the material gone there is no name to match. The console is cleared next so that only
    // warnings from the five shots are counted.
    wall.GetComponent<Collider>()->material.asset.reset();
    world.console().Clear();
    for (int shot = 0; shot < 5; ++shot) decals.InstantiateDecals(world, Strike(wall));
    EXPECT_EQ(Decals(wall), 0);
    int warnings = 0;
    for (const auto& line : world.console().Lines()) warnings += line.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 1);  // once per wall, not once per bullet
}

// Uses the game's own table and surfaces, so renaming a material or a row can break it. At least
// one mark is asked for and not exactly one, because several rows may match a surface.
TEST_F(BulletDecalsTest, ShippedDecalsLeaveMarksByMaterial) {
    auto decals = world.assets().Load<BulletDecals>("effects/BulletDecals.json");
    ASSERT_TRUE(decals);
    for (const char* surface : {"physics/Concrete.json", "physics/Metal.json", "physics/Flesh.json"}) {
        GameObject& wall = Box("Wall", {0, 1, 0}, {4, 4, 0.2f});
        wall.GetComponent<Collider>()->material.asset = world.assets().Load<PhysicMaterial>(surface);
        ASSERT_TRUE(wall.GetComponent<Collider>()->material.asset) << surface;
        decals->InstantiateDecals(world, Strike(wall));
        EXPECT_GE(Decals(wall), 1) << surface;
        world.DestroyImmediate(wall);
    }
}

TEST(BulletDecalsLoad, ReadsAFileAndNamesTheBadKey) {
    // The process id in the folder name keeps test runs that overlap from writing over each
    // other's files.
    const auto root = std::filesystem::temp_directory_path() / ("skyline-decals-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "physics");
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "physics/Concrete.json") << R"({"name": "Concrete"})";
    std::ofstream(root / "templates/Hole.json") << R"({"name": "Hole"})";
    std::ofstream(root / "Good.json") << R"({"destroyTime": 2, "decalProperties": [
        {"name": "Concrete", "surfacePhysicMaterial": "physics/Concrete.json", "decalTemplates": ["templates/Hole.json"]}]})";
    std::ofstream(root / "BadTemplate.json") << R"({"decalProperties": [
        {"surfacePhysicMaterial": "physics/Concrete.json", "decalTemplates": ["templates/Missing.json"]}]})";
    std::ofstream(root / "BadKey.json") << R"({"destroyTime": 2, "decalProperty": []})";
    std::ofstream(root / "BadMaterial.json") << R"({"decalProperties": [{"surfacePhysicMaterial": "physics/None.json"}]})";
    std::ofstream(root / "BadTime.json") << R"({"destroyTime": -1})";
    std::ofstream(root / "NotJson.json") << R"({"destroyTime": 2,)";
    WorldOptions options = EnemyWorldOptions();
    // Has to be set before the World is built, so that the relative paths below resolve inside the
    // temporary folder.
    options.contentRoot = root;
    World world(options);

    auto good = world.assets().Load<BulletDecals>("Good.json");
    ASSERT_TRUE(good);
    EXPECT_FLOAT_EQ(good->destroyTime, 2);
    ASSERT_EQ(good->decalProperties.size(), 1u);
    EXPECT_EQ(good->decalProperties[0].surfacePhysicMaterial->name, "Concrete");
    EXPECT_EQ(good->decalProperties[0].decalTemplates[0].path, "templates/Hole.json");

    struct Case { const char* file; const char* error; };  // in the error text
    // Each message gives the file, then the JSON path of the offending value, then the reason; the
    // 0 in /decalProperties/0 is the row's index. A file that does not parse is reported at the
    // root, "/". Where the expected text ends after the path, the wording of the reason is left
    // open.
    for (Case c : {Case{"BadTemplate.json", "BadTemplate.json: /decalProperties/0/decalTemplates/0: no template file"},
                   Case{"BadKey.json", "BadKey.json: /decalProperty: unknown key"},
                   Case{"BadMaterial.json", "BadMaterial.json: /decalProperties/0/surfacePhysicMaterial: "},
                   Case{"BadTime.json", "BadTime.json: /destroyTime: expected a number of seconds"},
                   Case{"NotJson.json", "NotJson.json: /: "}}) {
        std::string error;
        EXPECT_FALSE(world.assets().Load<BulletDecals>(c.file, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace skyline::test
