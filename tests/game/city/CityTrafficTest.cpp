// Traffic in the built city: cars keep to their lanes and to the asphalt for five minutes of
// game time while the player crosses the district.
#include "CityFixture.h"

#include "game/city/CityAnchor.h"
#include "platform/core/Transform.h"
#include "platform/packages/TrafficSystem.h"

#include <gtest/gtest.h>

namespace skyline::test {
namespace {

// Treats the lane as a closed loop: the modulo joins the last point back to the first. For each
// side it projects p onto the line, clamps the foot to the segment and keeps the smallest
// distance. With a = (0,0), b = (10,0) and p = (12,0), t is 1.2, clamped to 1, so the distance is
// 2. A lane without points yields 1e9 and fails the 0.6 limit.
float DistanceToLane(const city::Lane& lane, sky::Vector2 p) {
    float best = 1e9f;
    for (size_t k = 0; k < lane.points.size(); ++k) {
        const sky::Vector2 a = lane.points[k], b = lane.points[(k + 1) % lane.points.size()];
        const sky::Vector2 ab = b - a;
        // The floor under the squared length keeps two equal neighbouring points from dividing
        // zero by zero.
        const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

TEST(CityTraffic, CarsStayOnTheirLanesForFiveMinutes) {
    BuiltCity c(false);
    auto* traffic = c.world->Find("City/Traffic")->GetComponent<sky::TrafficSystem>();
    ASSERT_NE(traffic, nullptr);
    sky::GameObject& player = c.world->CreateGameObject("Player");
    traffic->player = &player.transform();
    const char* stops[] = {"Plaza/Centre", "Spawn/1", "Spawn/4", "Drive/End", "Spawn/6", "Spawn/3"};
    size_t mostCars = 0, samples = 0;
    for (int second = 0; second < 300; ++second) {
        // 300 seconds over 50 give indices 0 to 5, one for each stop; a longer run needs more
        // stops.
        if (second % 50 == 0) player.transform().SetPosition(FindCityAnchor(*c.world, stops[second / 50])->position);
        c.world->Run(1.0f, 1.0f / 20.0f);
        mostCars = std::max(mostCars, traffic->cars().size());
        for (const auto& ref : traffic->cars()) {
            const sky::TrafficCar* car = ref.Get();
            if (!car) continue;
            const sky::Vector3 p = car->transform().position();
            const sky::Vector2 g(p.x, p.z);
            const std::string& laneName = car->lane->gameObject().name();
            const city::Lane* lane = nullptr;
            for (const auto& l : c.layout().lanes)
                if (l.name == laneName) lane = &l;
            ASSERT_NE(lane, nullptr) << laneName;
            ASSERT_LT(DistanceToLane(*lane, g), 0.6f) << laneName << " at " << p.x << ", " << p.z << " after " << second << " s";
            ASSERT_TRUE(c.layout().OnRoad(g, -0.9f)) << laneName << " at " << p.x << ", " << p.z;
            ++samples;
        }
    }
    // The checks above run per car, so an empty street would pass them all; these two totals rule
    // that out.
    EXPECT_GE(mostCars, 12u);
    EXPECT_GT(samples, 1000u);
}

}  // namespace
}  // namespace skyline::test
