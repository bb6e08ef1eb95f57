/*
 * Checks how physic materials and triangle meshes are parsed from JSON, then how materials act in
 * a running world. The parser tests are tables: each document goes through FromJson, which returns
 * either an object or null with a message in the error string. The fixture tests load the same
 * types as content files through the world's asset store, and one slides two boxes over a shared
 * floor to compare friction.
 */
#include "platform/physics/PhysicMaterial.h"

#include "PhysicsTestWorld.h"
#include "platform/physics/TriangleMesh.h"

namespace sky::test {
namespace {

TEST(PhysicMaterialTest, ParsesAndRejectsDocuments) {
    using nlohmann::json;
    struct Case {
        const char* name;
        json doc;
        // For a bad document this is a piece of the expected message, usually the JSON path of the
        // offending key, so the rest of the wording may change freely.
        const char* error;  // nullptr: valid
    };
    // Empty containers are spelled json::object() and json::array() because a bare {} would make a
    // JSON null.
    const Case cases[] = {
        {"empty takes defaults", json::object(), nullptr},
        {"full", {{"name", "Rubber"}, {"dynamicFriction", 1.2}, {"bounciness", 0.8}, {"bounceCombine", "Maximum"}}, nullptr},
        {"not an object", json::array(), "/: expected an object"},
        {"unknown key", {{"friction", 1}}, "/friction: unknown key"},
        {"bounciness above 1", {{"bounciness", 1.5}}, "/bounciness"},
        {"negative friction", {{"staticFriction", -0.1}}, "/staticFriction"},
        {"friction as text", {{"dynamicFriction", "high"}}, "/dynamicFriction: expected a number"},
        {"unknown combine", {{"frictionCombine", "Sum"}}, "/frictionCombine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto m = PhysicMaterial::FromJson(c.doc, "Stem", error);
        if (!c.error) {
            ASSERT_NE(m, nullptr) << error;
            continue;
        }
        EXPECT_EQ(m, nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    // "Stem" is the fallback name, used here because the document has none; the "Rubber" document
    // below overrides it.
    auto m = PhysicMaterial::FromJson(json::object(), "Stem", error);
    EXPECT_EQ(m->name, "Stem");
    EXPECT_FLOAT_EQ(m->dynamicFriction, 0.6f);
    auto r = PhysicMaterial::FromJson({{"name", "Rubber"}, {"bounceCombine", "Maximum"}}, "Stem", error);
    EXPECT_EQ(r->name, "Rubber");
    EXPECT_EQ(r->bounceCombine, PhysicMaterialCombine::Maximum);
}

TEST(TriangleMeshTest, ParsesBothVertexLayoutsAndRejectsBadMeshes) {
    using nlohmann::json;
    struct Case {
        const char* name;
        json doc;
        const char* error;
    };
    // Nine flat numbers make three vertices, so indices 0 to 2 are valid and 3 is the first one
    // out of range. The order 0, 2, 1 makes the triangle's normal point up along +Y.
    const Case cases[] = {
        {"flat vertices", {{"vertices", {0, 0, 0, 1, 0, 0, 0, 0, 1}}, {"indices", {0, 2, 1}}}, nullptr},
        {"nested vertices", {{"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {"indices", {0, 2, 1}}}, nullptr},
        {"no indices", {{"vertices", {0, 0, 0}}}, "/indices"},
        {"index out of range", {{"vertices", {0, 0, 0, 1, 0, 0, 0, 0, 1}}, {"indices", {0, 2, 3}}}, "is not a vertex"},
        {"negative index", {{"vertices", {0, 0, 0, 1, 0, 0, 0, 0, 1}}, {"indices", {0, -1, 1}}}, "is not a vertex"},
        {"partial triangle", {{"vertices", {0, 0, 0, 1, 0, 0, 0, 0, 1}}, {"indices", {0, 1}}}, "whole number of triangles"},
        {"ragged vertices", {{"vertices", {0, 0, 0, 1}}, {"indices", {0, 0, 0}}}, "multiple of three"},
        {"short vertex", {{"vertices", {{0, 0}, {1, 0, 0}}}, {"indices", {0, 1, 1}}}, "/vertices/0"},
        {"unknown key", {{"normals", json::array()}}, "unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto mesh = TriangleMesh::FromJson(c.doc, error);
        if (!c.error) {
            ASSERT_NE(mesh, nullptr) << error;
            EXPECT_EQ(mesh->triangleCount(), 1);
            // Both layouts must yield the same third vertex, which shows that flat numbers are
            // grouped in threes.
            EXPECT_EQ(mesh->vertices[2], Vector3(0, 0, 1));
            continue;
        }
        EXPECT_EQ(mesh, nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(PhysicsTest, AssetLoadersReadContentFiles) {
    std::string error;
    auto ice = world->assets().Load<PhysicMaterial>("physics/Ice.json", &error);
    ASSERT_NE(ice, nullptr) << error;
    EXPECT_EQ(ice->name, "Ice");
    EXPECT_EQ(world->assets().Load<PhysicMaterial>("physics/Bad.json", &error), nullptr);
    EXPECT_NE(error.find("bounciness"), std::string::npos);
    EXPECT_NE(world->assets().Load<TriangleMesh>("meshes/Quad.json", &error), nullptr);
}

TEST_F(PhysicsTest, FrictionCombinesTheWayTheMaterialsSay) {
    // A box sliding on ice stays fast; on the default material it stops.
    auto ice = world->assets().Load<PhysicMaterial>("physics/Ice.json");
    // Centre -0.5 and height 1 put the top at y = 0. The rink spans x from -50 to 50, so a box
    // starting at -40 with 8 m/s covers at most 16 m in 100 steps and cannot slide off.
    BoxCollider& rink = Box("Rink", {0, -0.5f, 0}, {100, 1, 10});
    auto slide = [&](const char* name, float z) {
        GameObject& go = Object(name, {-40, 0.5f, z});
        go.AddComponent<BoxCollider>();
        Rigidbody& rb = *go.AddComponent<Rigidbody>();
        // Lets the box settle on the rink before it is pushed.
        Steps(5);
        rb.SetVelocity({8, 0, 0});
        return &rb;
    };
    // Runs before the rink changes material, since both boxes slide on the same collider. Lanes at
    // z = -3 and z = 3 keep them apart.
    Rigidbody* plain = slide("Plain", -3);
    Steps(100);
    rink.SetMaterial(ice);  // Minimum combine: ice wins over the default 0.6
    Rigidbody* onIce = slide("OnIce", 3);
    Steps(100);
    EXPECT_LT(plain->velocity().x, 0.5f);
    EXPECT_GT(onIce->velocity().x, 6.0f);
}

}  // namespace
}  // namespace sky::test
