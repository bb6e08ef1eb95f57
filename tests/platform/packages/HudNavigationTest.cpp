/*
 * Places navigation targets in small worlds, has the HUD system lay them out, and checks where the
 * markers, their labels and the tie lines end up. The data runs one way: element positions go
 * through the main camera to screen points, Refresh turns these into the list returned by
 * markers(), and the tests read that list. A tracked player has to be set before Refresh, and the
 * list has to be read again after each Refresh. Rectangles are in pixels with y growing upwards,
 * so a top banner starts at H - 90. Checks on the fixture itself make sure a label really had
 * something to avoid.
 */
#include "platform/packages/HudNavigation.h"
#include "platform/packages/PackagesModule.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayer.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sky {
namespace {

// Whether a drawn polyline passes over the inside of r (half a pixel in from its border).
bool LineOver(const std::vector<Vector2>& line, const Rect& r) {
    // Starting at 1 pairs each point with the one before it, so a line of no points or one point
    // has no segment and counts as not crossing.
    for (size_t i = 1; i < line.size(); ++i)
        for (int k = 0; k <= 400; ++k) {
            // Samples 401 points per segment, both ends included, so a segment 800 pixels long is
            // tested every 2 pixels. The half-pixel inset below lets a line run along the border
            // without counting as a crossing.
            const Vector2 p = line[i - 1] + (line[i] - line[i - 1]) * (static_cast<float>(k) / 400.0f);
            if (p.x > r.x + 0.5f && p.x < r.x + r.width - 0.5f && p.y > r.y + 0.5f && p.y < r.y + r.height - 0.5f) return true;
        }
    return false;
}

TEST(HudNavigationLabelsTest, CrowdedMarkersKeepTheirLabelsApartOnScreenAndNearTheirMarkers) {
    // The camera at the origin looks down +z; the player stands beside it.
    struct Case {
        const char* what;
        std::vector<Vector3> targets;
    };
    // The cases go from no crowding to full overlap. A target at x = 80, z = 1 is about 89 degrees
    // off the view axis, so it is in front of the camera yet far outside the view.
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
        // A new world for each case keeps one case's enemies out of the next one's marker list.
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
        // Stops the test here if a target was dropped, since the loops below run over the markers
        // and would pass on an empty list.
        ASSERT_EQ(markers.size(), c.targets.size());
        const float row = hud->labelSize;
        for (size_t i = 0; i < markers.size(); ++i) {
            const Rect& r = markers[i].label;
            // The caption is the element's label, two spaces and the distance text, such as "Thug
            // 30 m" for the first case.
            EXPECT_EQ(markers[i].caption, "Thug  " + markers[i].text);
            EXPECT_GT(r.width, row * 2) << "room for the caption";
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, W) << "cut off by the screen's edge";
            EXPECT_LE(r.y + r.height, H);
            // Near its own marker: a few rows or a label's width away at most.
            EXPECT_LT(std::fabs(r.center().y - markers[i].screen.y), row * 7);
            EXPECT_LT(std::fabs(r.center().x - markers[i].screen.x), r.width * 1.6f);
            // Comparing only with earlier labels visits each pair once and never compares a label
            // with itself.
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(r.Overlaps(markers[j].label)) << "labels " << j << " and " << i << " overlap";
            // Nor over another marker's diamond.
            const float d = hud->markerSize;
            // This loop runs over all markers, i included, so a label has to clear its own diamond
            // as well as the others. The diamond is tested as its bounding square, d on a side and
            // centred on the marker.
            for (size_t j = 0; j < markers.size(); ++j)
                EXPECT_FALSE(r.Overlaps(Rect{markers[j].screen.x - d / 2, markers[j].screen.y - d / 2, d, d})) << "label " << i << " covers marker " << j;
        }
        // A lone label sits centred just above its marker.
        if (markers.size() == 1) {
            EXPECT_NEAR(markers[0].label.center().x, markers[0].screen.x, 1);
            // The label's lower edge is 0.6 of a marker size above the marker's centre. The
            // diamond reaches up 0.5, which leaves a gap of a tenth of the marker size.
            EXPECT_NEAR(markers[0].label.y, markers[0].screen.y + hud->markerSize * 0.6f, 1);
        }
    }
}

// A world whose screen is w x h pixels, with the main camera and the player's transform.
struct ScreenWorld {
    World world{WorldOptions{}};
    Camera* camera = nullptr;
    Transform* player = nullptr;
    ScreenWorld(float w, float h) {
        // The size has to match the one later passed to Refresh, because the tests turn pixels
        // into world points with this camera and expect the markers back at those pixels.
        Screen::Get(world).SetSize(static_cast<int>(w), static_cast<int>(h));
        GameObject& camObject = world.CreateGameObject("Main Camera");
        camObject.SetTag("MainCamera");
        camera = camObject.AddComponent<Camera>();
        player = &world.CreateGameObject("Player").transform();
    }
};

TEST(HudNavigationLabelsTest, LabelsStayOffTheShownHudPanels) {
    // A countdown panel at the top centre of its own canvas, as the timed levels lay it out, and
    // targets whose markers stand just below or under it.
    struct Case {
        const char* what;
        std::vector<Vector2> markers;  // screen pixels
        bool panelShown;
    };
    const float W = 1280, H = 720;
    const Case cases[] = {
        {"a crowd under the panel pushes labels up", {{640, 420}, {650, 425}, {630, 430}, {645, 418}, {635, 428}, {642, 422}, {638, 426}, {644, 424}}, true},
        {"a marker whose label falls on the panel", {{600, 620}}, true},
        {"a target above the view, pinned to the border under the panel", {{640, 700}}, true},
        {"a hidden panel leaves the label in place", {{600, 620}}, false},
    };
    RegisterPackagesModule(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenWorld s(W, H);
        for (const Vector2& at : c.markers) {
            auto* e = s.world.CreateGameObject("Target").AddComponent<HudNavigationElement>();
            // Turns the wanted pixel into a world point at depth 25, so that projecting it again
            // puts the marker on that pixel.
            e->transform().SetPosition(s.camera->ScreenToWorldPoint({at.x, at.y, 25}));
            e->label = "Thug";
        }
        GameObject& canvas = s.world.CreateGameObject("TimerCanvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>()->Stretch();
        GameObject& timer = s.world.CreateGameObject("Timer");
        timer.transform().SetParent(&canvas.transform());
        auto* rt = timer.AddComponent<RectTransform>();
        // Both anchors sit at the middle of the parent's top edge, so the size is exactly
        // sizeDelta and a negative y offset hangs the panel down from the top.
        rt->anchorMin = rt->anchorMax = {0.5f, 1};
        rt->anchoredPosition = {0, -60};
        rt->sizeDelta = {360, 110};
        timer.AddComponent<HudNavigationKeepClear>();
        timer.SetActive(c.panelShown);
        // Read for the hidden case too, which needs to know where the panel would have been.
        const Rect panel = rt->screenRect();

        auto* hud = s.world.CreateGameObject("Hud").AddComponent<HudNavigationSystem>();
        hud->PlayerController.Reset(s.player);
        hud->Refresh(W, H);
        const auto& markers = hud->markers();
        ASSERT_EQ(markers.size(), c.markers.size());
        // A keep-clear component on an inactive object must not reserve any space.
        EXPECT_EQ(hud->keepClear().size(), c.panelShown ? 1u : 0u);
        for (size_t i = 0; i < markers.size(); ++i) {
            const Rect& r = markers[i].label;
            EXPECT_LE(r.x + r.width, W);
            EXPECT_GE(r.y, 0);
            EXPECT_LT(std::fabs(r.center().y - markers[i].screen.y), hud->labelSize * 8) << "near its marker";
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(r.Overlaps(markers[j].label)) << "labels " << j << " and " << i << " overlap";
            if (c.panelShown) {
                EXPECT_FALSE(r.Overlaps(panel)) << "label " << i << " over the panel";
                // A marker inside the panel is left out, because a line starting there has to
                // cross the panel whatever the label does.
                if (!panel.Contains(markers[i].screen)) {
                    EXPECT_FALSE(LineOver(markers[i].tie, panel)) << "label " << i << "'s tie line crosses the panel";
                }
            }
        }
        if (!c.panelShown) {
            // This marker is the same as in the second case, so the overlap here proves that it
            // was the shown panel that moved the label there.
            EXPECT_TRUE(markers[0].label.Overlaps(panel)) << "the fixture puts this label where the panel would be";
        }
    }
}

// A banner drawn over the canvases by a UI layer, as the ad overlay draws one.
class BannerLayer final : public UiLayer {
public:
    explicit BannerLayer(Rect area) : m_area(area) {}
    // Nothing needs drawing, as the tests only depend on the area this layer reports.
    void DrawLayer(UiDrawContext&) override {}
    bool HandleLayerPointer(const PointerEvent&) override { return false; }
    // Appends to the list rather than replacing it, and ignores the screen size because the area
    // is already given in pixels.
    void AddCoveredAreas(int, int, std::vector<Rect>& out) const override { out.push_back(m_area); }

private:
    Rect m_area;
};

TEST(HudNavigationLabelsTest, MarkersAndLabelsKeepOutFromUnderABanner) {
    // Targets behind and above the view pin to the top border, a target ahead near the top sits
    // where a banner across the top of the screen would hide it.
    struct Case {
        const char* what;
        Rect banner;  // pixels
        Vector3 target;  // world position, or screen pixels and depth when `onScreen`
        bool onScreen;
        bool pinned;  // the marker moves off the banner (one standing in view stays where it is)
    };
    const float W = 1280, H = 720;
    // With these sizes the top banner covers y from 630 to 720, which takes in the marker at y =
    // 650. The medium rectangle covers x from 980 to 1280 and y from 0 to 250, which takes in the
    // marker at (1100, 200).
    const Rect top{0, H - 90, W, 90}, bottom{0, 0, W, 90}, mrec{W - 300, 0, 300, 250};
    const Case cases[] = {
        {"a target above the view, under a top banner", top, {0, 60, 10}, false, true},
        {"a target behind, under a bottom banner", bottom, {0, -5, -30}, false, true},
        {"a target ahead near the top, its marker under a top banner", top, {640, 650, 25}, true, true},
        {"a target in view whose label falls on a medium rectangle", mrec, {1100, 200, 25}, true, false},
    };
    RegisterPackagesModule(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenWorld s(W, H);
        auto* e = s.world.CreateGameObject("Target").AddComponent<HudNavigationElement>();
        e->transform().SetPosition(c.onScreen ? s.camera->ScreenToWorldPoint(c.target) : c.target);
        e->label = "PHONE";
        auto* hud = s.world.CreateGameObject("Hud").AddComponent<HudNavigationSystem>();
        hud->PlayerController.Reset(s.player);
        hud->Refresh(W, H);
        ASSERT_EQ(hud->markers().size(), 1u);
        // Taken as a copy, since the second Refresh lays the markers out again and a reference
        // could then show the new state.
        const auto before = hud->markers()[0];
        EXPECT_TRUE(before.label.Overlaps(c.banner) || c.banner.Contains(before.screen)) << "the fixture puts the marker under the banner";

        BannerLayer banner(c.banner);
        s.world.System<UiSystem>().AddLayer(&banner);
        hud->Refresh(W, H);
        const auto& m = hud->markers()[0];
        if (c.pinned) {
            EXPECT_FALSE(c.banner.Contains(m.screen)) << "the marker is under the banner";
        }
        EXPECT_FALSE(m.label.Overlaps(c.banner)) << "the label is under the banner";
        EXPECT_GE(m.label.y, 0);
        EXPECT_LE(m.label.y + m.label.height, H);
        // The layer is a local declared after the world, so it is destroyed first. It has to be
        // removed before that, or the UI system would be left with a pointer to a dead object.
        s.world.System<UiSystem>().RemoveLayer(&banner);
    }
}

TEST(HudNavigationLabelsTest, AMarkerPinnedUnderATopBannerTiesItsLabelRoundTheCountdown) {
    // The countdown sits just below a banner across the top; a target above the view pins
    // between the two, right over the countdown, so its label must go below or beside it.
    const float W = 1280, H = 720;
    RegisterPackagesModule(Registry::Get());
    World world{WorldOptions{}};
    Screen::Get(world).SetSize(static_cast<int>(W), static_cast<int>(H));
    GameObject& camObject = world.CreateGameObject("Main Camera");
    camObject.SetTag("MainCamera");
    camObject.AddComponent<Camera>();
    Transform& player = world.CreateGameObject("Player").transform();
    auto* e = world.CreateGameObject("Target").AddComponent<HudNavigationElement>();
    // Rising 60 over a depth of 10 is about 81 degrees above the view axis, well outside the view,
    // so the marker is pinned to the top.
    e->transform().SetPosition({0, 60, 10});
    e->label = "PHONE";
    GameObject& canvas = world.CreateGameObject("TimerCanvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>()->Stretch();
    GameObject& timer = world.CreateGameObject("Timer");
    timer.transform().SetParent(&canvas.transform());
    auto* rt = timer.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->anchoredPosition = {0, -260};
    rt->sizeDelta = {360, 110};
    timer.AddComponent<HudNavigationKeepClear>();
    const Rect panel = rt->screenRect();
    BannerLayer banner(Rect{0, H - 90, W, 90});
    world.System<UiSystem>().AddLayer(&banner);

    auto* hud = world.CreateGameObject("Hud").AddComponent<HudNavigationSystem>();
    hud->PlayerController.Reset(&player);
    hud->Refresh(W, H);
    ASSERT_EQ(hud->markers().size(), 1u);
    const auto& m = hud->markers()[0];
    // These three checks put the marker above the panel and within its width. A straight line down
    // to a label below would cut through the panel, so the tie has to go round it.
    ASSERT_GT(m.screen.y, panel.y + panel.height) << "the fixture pins the marker between the banner and the countdown";
    ASSERT_GT(m.screen.x, panel.x);
    ASSERT_LT(m.screen.x, panel.x + panel.width);
    EXPECT_FALSE(m.label.Overlaps(panel));
    EXPECT_FALSE(m.label.Overlaps(Rect{0, H - 90, W, 90}));
    ASSERT_GE(m.tie.size(), 2u) << "a label moved off its marker is tied back to it";
    EXPECT_FALSE(LineOver(m.tie, panel)) << "the tie line crosses the countdown";
    // The tie runs from the marker to the label, so its last point is the one compared with the
    // label.
    EXPECT_LT(glm::length(m.tie.back() - m.label.center()), m.label.width) << "the line ends at the label";
    world.System<UiSystem>().RemoveLayer(&banner);
}

}  // namespace
}  // namespace sky
