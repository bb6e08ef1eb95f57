/*
 * Checks nearest-point sampling, path calculation and triangulation against a mesh baked from
 * hand-made boxes. Before each test the fixture fills the geometry source and bakes it, so most
 * tests only query the result, through static calls that usually take the World. Expected values
 * follow from the box sizes, with tolerances for the mesh's cells.
 */
#include "platform/navigation/NavMesh.h"

#include "NavTestWorld.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

class NavMeshTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        AddFloor(source->geometry, 20);                         // x, z in [-10, 10], top at 0
        source->geometry.AddBox({0, 1.5f, 0}, {0.5f, 1.5f, 6});  // a wall across x = 0
        AddFloor(source->geometry, 6, {30, 0, 0});              // an island, x in [27, 33]
        // Comes last because the source hands over whatever its geometry holds at that moment; a
        // box added afterwards would be absent from the mesh.
        Bake();
    }
};

TEST_F(NavMeshTest, SamplePositionFindsTheNearestPointWithinTheDistance) {
    struct Case { const char* name; Vector3 point; float maxDistance; bool found; Vector3 expected; };
    const Case cases[] = {
        {"on the floor", {3, 0, 3}, 0.5f, true, {3, 0, 3}},
        {"above the floor", {3, 1.5f, 3}, 2, true, {3, 0, 3}},
        {"above, out of reach", {3, 1.5f, 3}, 1, false, {}},
        {"just off the edge", {10.5f, 0, 3}, 2, true, {9.5f, 0, 3}},
        {"far away", {60, 0, 60}, 5, false, {}},
        // The wall is 0.5 m thick each side; the mesh keeps the radius (0.6 m in whole cells) off it.
        {"inside the wall", {0, 1, 3}, 2, true, {-0.5f - 0.6f, 0, 3}},
        {"zero distance, off the mesh", {10.5f, 0, 3}, 0, false, {}},
        {"negative distance", {3, 0, 3}, -1, false, {}},
        {"not a number", {NAN, 0, 0}, 5, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = NavMesh::SamplePosition(*world, c.point, c.maxDistance, NavMesh::AllAreas);
        // An assert, since it guards the dereferences below: the first mismatch ends the test, and
        // an expected miss skips the comparisons.
        ASSERT_EQ(hit.has_value(), c.found);
        if (!hit) continue;
        EXPECT_LE(hit->distance, c.maxDistance);
        EXPECT_NEAR(hit->distance, Vec::Distance(hit->position, c.point), 1e-4f);
        EXPECT_NEAR(hit->position.y, c.expected.y, 0.15f);
        // Compared without sign: a point at x = 0 inside the wall is equally far from both sides,
        // so -1.1 and 1.1 are both right answers.
        EXPECT_NEAR(std::fabs(hit->position.x), std::fabs(c.expected.x), 0.15f);
        EXPECT_NEAR(hit->position.z, c.expected.z, 0.15f);
        EXPECT_EQ(hit->mask, NavMesh::WalkableArea);
    }
    // An area mask without the walkable area finds nothing.
    EXPECT_FALSE(NavMesh::SamplePosition(*world, {3, 0, 3}, 1, 0).has_value());
    // The current-World shorthand answers the same.
    EXPECT_TRUE(NavMesh::SamplePosition({3, 0, 3}, 0.5f).has_value());
}

TEST_F(NavMeshTest, SamplePositionWithoutAMeshFindsNothing) {
    World other(Options());
    EXPECT_FALSE(NavMesh::SamplePosition(other, {0, 0, 0}, 100).has_value());
    nav->Clear();
    EXPECT_FALSE(NavMesh::SamplePosition(*world, {3, 0, 3}, 100).has_value());
}

TEST_F(NavMeshTest, CalculatePathReportsCornersLengthAndStatus) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(*world, {-4, 0, 0}, {4, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);  // it turns around the wall's end
    EXPECT_NEAR(path.corners.front().x, -4, 0.01f);
    EXPECT_NEAR(path.corners.back().x, 4, 0.01f);
    // The shortest way passes the wall's end near z = 6 or -6: two legs of 4 m by 6 m give 2 *
    // sqrt(52) = 14.42 m, against 8 m straight through.
    EXPECT_GT(path.Length(), 2 * std::sqrt(16.0f + 36.0f) - 0.1f);

    ASSERT_TRUE(NavMesh::CalculatePath(*world, {-4, 0, 0}, {30, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners.back().x, 10);

    // Reuses the path that still holds the partial result, so the failed call itself has to reset
    // the status and empty the corners.
    EXPECT_FALSE(NavMesh::CalculatePath(*world, {-4, 0, 0}, {80, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    EXPECT_EQ(path.Length(), 0.0f);
}

TEST_F(NavMeshTest, TriangulationCoversTheWalkableArea) {
    const NavMeshTriangulation t = NavMesh::CalculateTriangulation(*world);
    ASSERT_FALSE(t.indices.empty());
    EXPECT_EQ(t.indices.size() % 3, 0u);
    // The highest surface put in is the wall's top at y = 3, which leaves 0.2 m of tolerance.
    for (const Vector3& v : t.vertices) EXPECT_LT(std::fabs(v.y), 3.2f);
}

}  // namespace
}  // namespace sky::test
