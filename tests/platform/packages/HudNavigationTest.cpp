#include "platform/packages/HudNavigation.h"
#include "platform/packages/PackagesModule.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sky {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(HudNavigationLabelsTest, CrowdedMarkersKeepTheirLabelsApartOnScreenAndNearTheirMarkers) {
    // The camera at the origin looks down +z; the player stands beside it.
    struct Case {
        const char* what;
        std::vector<Vector3> targets;
    };
    const Case cases[] = {
        {"one target", {{2, 0, 30}}},
        {"a group of four enemies", {{0, 0, 20}, {0.8f, 0, 20.5f}, {-0.7f, 0, 21}, {0.3f, 0.4f, 22}}},
        {"three targets behind, pinned to one spot", {{0, 0, -30}, {0.5f, 0, -40}, {-0.5f, 0, -50}}},
        {"two pinned to the right border", {{80, 0, 1}, {80, 2, 3}}},
    };
    RegisterPackagesModule(Registry::Get());
    const float W = 1920, H = 1080;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world{WorldOptions{}};
        GameObject& cam = world.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        Transform& player = world.CreateGameObject("Player").transform();
        for (const Vector3& at : c.targets) {
            auto* e = world.CreateGameObject("Enemy").AddComponent<HudNavigationElement>();
            e->transform().SetPosition(at);
            e->label = "Thug";
        }
        auto* hud = world.CreateGameObject("Hud").AddComponent<HudNavigationSystem>();
        hud->PlayerController.Reset(&player);
        hud->Refresh(W, H);
        const auto& markers = hud->markers();
        ASSERT_EQ(markers.size(), c.targets.size());
        const float row = hud->labelSize;
        for (size_t i = 0; i < markers.size(); ++i) {
            const Rect& r = markers[i].label;
            EXPECT_EQ(markers[i].caption, "Thug  " + markers[i].text);
            EXPECT_GT(r.width, row * 2) << "room for the caption";
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, W) << "cut off by the screen's edge";
            EXPECT_LE(r.y + r.height, H);
            // Near its own marker: a few rows or a label's width away at most.
            EXPECT_LT(std::fabs(r.center().y - markers[i].screen.y), row * 7);
            EXPECT_LT(std::fabs(r.center().x - markers[i].screen.x), r.width * 1.6f);
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(r, markers[j].label)) << "labels " << j << " and " << i << " overlap";
            // Nor over another marker's diamond.
            const float d = hud->markerSize;
            for (size_t j = 0; j < markers.size(); ++j)
                EXPECT_FALSE(Overlap(r, Rect{markers[j].screen.x - d / 2, markers[j].screen.y - d / 2, d, d})) << "label " << i << " covers marker " << j;
        }
        // A lone label sits centred just above its marker.
        if (markers.size() == 1) {
            EXPECT_NEAR(markers[0].label.center().x, markers[0].screen.x, 1);
            EXPECT_NEAR(markers[0].label.y, markers[0].screen.y + hud->markerSize * 0.6f, 1);
        }
    }
}

}  // namespace
}  // namespace sky
