#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sky {
namespace {

// Front faces must be counter-clockwise seen from outside: in this left-handed frame that is
// cross(c - a, b - a) pointing along the vertex normals.
TEST(MeshTest, PrimitivesFaceOutwards) {
    for (const char* name : {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"}) {
        auto m = Mesh::Primitive(name);
        ASSERT_TRUE(m) << name;
        const auto& v = m->vertices();
        const auto& i = m->indices();
        ASSERT_EQ(i.size() % 3, 0u);
        for (size_t t = 0; t < i.size(); t += 3) {
            Vector3 a = v[i[t]].position, b = v[i[t + 1]].position, c = v[i[t + 2]].position;
            Vector3 face = glm::cross(c - a, b - a);
            Vector3 n = v[i[t]].normal + v[i[t + 1]].normal + v[i[t + 2]].normal;
            ASSERT_GE(glm::dot(face, n), -1e-6f) << name << " triangle " << t / 3;
        }
    }
    EXPECT_NEAR(Mesh::Capsule()->bounds().size().y, 2.0f, 1e-4);
    EXPECT_NEAR(Mesh::Plane()->bounds().size().x, 10.0f, 1e-4);
    EXPECT_EQ(Mesh::Primitive("Teapot"), nullptr);
}

TEST(MeshTest, ObjFilesLoadIntoTheLeftHandedFrame) {
    auto dir = std::filesystem::path(SKYLINE_TEST_DIR) / "fixtures";
    std::string error;
    auto m = Mesh::LoadObj(dir / "Wedge.obj", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->triangleCount(), 4u);  // a quad (2) and two triangles
    // x is mirrored; the file's +X corner is at -X here.
    EXPECT_NEAR(m->bounds().min().x, -2.0f, 1e-6);
    const auto& v = m->vertices();
    const auto& i = m->indices();
    for (size_t t = 0; t < i.size(); t += 3) {
        Vector3 face = glm::cross(v[i[t + 2]].position - v[i[t]].position, v[i[t + 1]].position - v[i[t]].position);
        EXPECT_GT(glm::dot(face, v[i[t]].normal), 0) << "triangle " << t / 3;
    }
}

TEST(MeshTest, BadObjFilesAreRefusedWithAReason) {
    auto dir = std::filesystem::path(SKYLINE_TEST_DIR) / "fixtures";
    std::string error;
    EXPECT_EQ(Mesh::LoadObj(dir / "Missing.obj", error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(Mesh::LoadObj(dir / "BadIndex.obj", error), nullptr);
    EXPECT_NE(error.find("BadIndex.obj"), std::string::npos) << error;
}

}  // namespace
}  // namespace sky
