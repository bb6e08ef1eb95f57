// The bake's shortcuts (ground rectangles filled cell by cell, the ground's underside and the
// faces hidden in a floor left out) against the plain pipeline that rasterises every input
// triangle: the tiles they make must be the same bytes.
#include "NavTestWorld.h"
#include "platform/navigation/detail/NavMeshCache.h"
#include "platform/navigation/detail/PlainBake.h"

#include <gtest/gtest.h>

#include <random>

namespace sky::test {
namespace {

class TileBuilderTest : public NavTest {
protected:
    std::vector<nav::CachedTile> BakeTiles(const NavMeshGeometry& g, const NavMeshBuildSettings& s, bool plain) {
        TempDir dir(plain ? "plain" : "shortcuts");
        nav->SetCacheDirectory(dir.path);
        nav::SetPlainBake(*nav, plain);
        source->geometry = g;
        const NavMeshBakeReport r = Bake(s, "Tiles");
        EXPECT_GT(r.polygons, 0);
        nav::CacheFile file;
        std::string reason;
        EXPECT_EQ(nav::ReadCacheFile(dir.path / "Tiles.navmesh", file, reason), nav::CacheRead::Loaded) << reason;
        return file.tiles;
    }

    void ExpectSameTiles(const NavMeshGeometry& g) {
        NavMeshBuildSettings city;  // the city's street-scale voxels
        city.cellSize = 0.3f;
        city.cellHeight = 0.2f;
        city.minRegionArea = 4;
        // Neither erosion nor the small-region filter: a single column that differs shows.
        NavMeshBuildSettings bare;
        bare.agentRadius = 0;
        bare.minRegionArea = 0;
        for (const NavMeshBuildSettings& s : {NavMeshBuildSettings{}, city, bare}) {
            SCOPED_TRACE("cell size " + std::to_string(s.cellSize) + ", agent radius " + std::to_string(s.agentRadius));
            const auto plain = BakeTiles(g, s, true);
            const auto fast = BakeTiles(g, s, false);
            ASSERT_EQ(plain.size(), fast.size());
            for (size_t i = 0; i < plain.size(); ++i) {
                EXPECT_EQ(plain[i].x, fast[i].x);
                EXPECT_EQ(plain[i].z, fast[i].z);
                EXPECT_TRUE(plain[i].data == fast[i].data) << "tile " << plain[i].x << ", " << plain[i].z << " differs";
            }
        }
    }
};

// Streets among turned towers and sheds, a box on a roof, a bridge slab over a street, a
// ramp, a ceiling facing down, and boxes standing on the ground (their undersides hidden).
TEST_F(TileBuilderTest, ADistrictBakesTheSameTilesAsThePlainPipeline) {
    NavMeshGeometry g;
    AddFloor(g, 70);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-30, 30), size(0.8f, 4), height(0.3f, 20), turn(0, 90);
    for (int i = 0; i < 40; ++i) {
        const float h = height(rng);
        g.AddBox({pos(rng), h * 0.5f, pos(rng)}, {size(rng), h * 0.5f, size(rng)}, Quat::Euler(0, turn(rng), 0));
    }
    g.AddBox({10, 3, -12}, {4, 3, 4});
    g.AddBox({10, 6.75f, -12}, {1.5f, 0.75f, 1.5f});  // on that roof
    g.AddBox({-12, 4.25f, 14}, {8, 0.25f, 2});       // a bridge
    g.AddQuad({20, 0, 20}, {20, 0, 26}, {28, 2.5f, 26}, {28, 2.5f, 20});
    g.AddQuad({-26, 2.5f, -26}, {-18, 2.5f, -26}, {-18, 2.5f, -18}, {-26, 2.5f, -18});
    ExpectSameTiles(g);
}

// Terraces whose risers lie just under, at and just over the step height, and a narrow
// ledge between two drops: the ledge filter's drop and slope rules decide their edges, and
// the flat ground and terrace tops around them are the columns the bake keeps from it.
TEST_F(TileBuilderTest, TerracesAroundTheStepHeightBakeTheSameTiles) {
    NavMeshGeometry g;
    AddFloor(g, 40);
    float x = -20;
    for (const float riser : {0.3f, 0.4f, 0.5f, 0.1f}) {
        for (int step = 1; step <= 3; ++step)
            g.AddBox({x + 3.0f * static_cast<float>(step), riser * static_cast<float>(step) * 0.5f, 0},
                     {1.5f, riser * static_cast<float>(step) * 0.5f, 6});
        x += 10;
    }
    g.AddBox({0, 1.5f, 14}, {0.3f, 1.5f, 5});  // a wall top one cell or two wide
    ExpectSameTiles(g);
}

// Solids crossing what lies inside and beside them: a sheet in the ground slab added after its
// top (so its spans go in under the street's), a tower standing through a bridge sheet
// and into a sunk block, two blocks pushed into each other, a block sunk half into the ground,
// and blocks over walkable sheets inside them.
TEST_F(TileBuilderTest, SolidsMergeWithTheSpansTheyCross) {
    NavMeshGeometry g;
    AddFloor(g, 40);
    g.AddQuad({-30, -0.5f, -30}, {-30, -0.5f, 30}, {30, -0.5f, 30}, {30, -0.5f, -30});  // in the ground, under the street
    g.AddQuad({-12, 3, -4}, {-12, 3, 4}, {12, 3, 4}, {12, 3, -4});  // a bridge sheet
    g.AddBox({0, 4, 0}, {1.2f, 5, 1.2f}, Quat::Euler(0, 20, 0));    // a tower through it
    g.AddBox({0, 0.2f, 0}, {2.5f, 0.6f, 2.5f});                     // sunk under the tower
    g.AddBox({8, 2, 10}, {3, 2, 3});
    g.AddBox({10.5f, 3, 11}, {2, 3, 1.5f}, Quat::Euler(0, 35, 0));  // pushed into it
    g.AddBox({-10, 0.1f, 12}, {3, 0.6f, 2});                        // half in the ground
    // Blocks whose tops face down (unwalkable) over a walkable sheet inside them, 0.1 to 0.6 m
    // under the top: within the step height the merged column takes the sheet's area.
    for (int i = 0; i < 6; ++i) {
        const float x = -14.0f + 5.0f * static_cast<float>(i), under = 0.1f * static_cast<float>(i + 1);
        const int first = g.triangleCount();
        g.AddBox({x, 1, -12}, {1.5f, 1, 1.5f}, Quat::Euler(0, 7.0f * static_cast<float>(i), 0));
        for (int t = first; t < g.triangleCount(); ++t)
            if (g.vertices[g.indices[t * 3]].y > 1.9f && g.vertices[g.indices[t * 3 + 1]].y > 1.9f &&
                g.vertices[g.indices[t * 3 + 2]].y > 1.9f)
                std::swap(g.indices[t * 3 + 1], g.indices[t * 3 + 2]);
        g.AddQuad({x - 1, 2 - under, -13}, {x - 1, 2 - under, -11}, {x + 1, 2 - under, -11}, {x + 1, 2 - under, -13});
    }
    ExpectSameTiles(g);
}

// The underside of a sheet a step below a platform is the floor a step down from the
// platform's edge, so it stays; leaving it out would make that edge a ledge.
TEST_F(TileBuilderTest, AnUndersideAStepBelowAWalkableFloorIsKept) {
    NavMeshGeometry g;
    g.AddQuad({-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40});  // faces down
    g.AddQuad({-30, 0.2f, -30}, {-30, 0.2f, 0}, {0, 0.2f, 0}, {0, 0.2f, -30});
    g.AddQuad({-30, 0.2f, 5}, {-30, 0.2f, 30}, {30, 0.2f, 30}, {30, 0.2f, 5});
    ExpectSameTiles(g);
}

}  // namespace
}  // namespace sky::test
