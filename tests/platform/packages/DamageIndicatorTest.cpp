/*
 * Checks an on-screen damage indicator by registering hit sources and reading back the angle,
 * opacity and bounds it computes, so no pixels are compared. The first tests share a fixture whose
 * world holds one player and one indicator, linked before a source is added. They cover direction,
 * fading and a source that is destroyed. The last test builds a fresh world with a canvas for each
 * case, because it measures where an arrow lands among other HUD panels.
 */
#include "platform/packages/DamageIndicator.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/packages/HudNavigation.h"
#include "platform/packages/PackagesModule.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct IndicatorFixture : ::testing::Test {
    // The lambda runs while the member is being initialised, so the module is registered before
    // the World constructor starts. Moving the call into SetUp would put it after the world
    // already exists.
    World world{[] { RegisterPackagesModule(Registry::Get()); return WorldOptions{}; }()};
    Transform* player = nullptr;
    DamageIndicator* hud = nullptr;
    void SetUp() override {
        player = &world.CreateGameObject("Player").transform();
        hud = world.CreateGameObject("Indicator").AddComponent<DamageIndicator>();
        hud->player.Reset(player);
    }
    // Each call makes a new object, so two calls count as two sources; a repeat hit needs the same
    // Transform passed again.
    Transform& Source(Vector3 p) {
        Transform& t = world.CreateGameObject("Enemy").transform();
        t.SetPosition(p);
        return t;
    }
};

TEST_F(IndicatorFixture, PointsTowardsEachSourceRelativeToTheHeading) {
    struct Case { Vector3 at; float angle; };
    // Angles are in degrees from the player's +Z heading, positive to the right: {5, 0, 5} gives
    // 45. The source at {5, 3, 0} is 3 m up and still expects 90, so height must not count.
    const Case cases[] = {{{0, 0, 5}, 0}, {{5, 3, 0}, 90}, {{-5, 0, 0}, -90}, {{0, 0, -5}, 180}, {{5, 0, 5}, 45}};
    for (const auto& c : cases) DamageIndicator::Register(world, Source(c.at));
    ASSERT_EQ(hud->indicators().size(), std::size(cases));
    // Indicators are matched to cases by index, so they must keep the order of registration.
    // DeltaAngle compares directions, so the source straight behind passes as either 180 or -180.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(hud->AngleOf(hud->indicators()[i]), cases[i].angle)), 0, 1e-3) << i;
    // Turning the player to face +X moves the arrow of the source on the right to the front.
    player->SetRotation(Quat::Euler(0, 90, 0));
    // No frame runs after the turn, so AngleOf has to use the player's current rotation.
    EXPECT_NEAR(hud->AngleOf(hud->indicators()[1]), 0, 1e-3);
}

TEST_F(IndicatorFixture, FadesOverTwoRealSecondsAndRefreshesOnRepeatHits) {
    Transform& a = Source({0, 0, 5});
    hud->Add(a);
    world.time.timeScale = 0.0001f;  // a held game still fades the arrow
    // One of the two seconds leaves an opacity of about 0.5; the tolerance of 0.05 allows for 0.1
    // s of frame stepping.
    world.Run(1.0f);
    ASSERT_EQ(hud->indicators().size(), 1u);
    EXPECT_NEAR(hud->AlphaOf(hud->indicators()[0]), 0.5f, 0.05f);
    hud->Add(a);  // hit again: one arrow, full again
    ASSERT_EQ(hud->indicators().size(), 1u);
    EXPECT_FLOAT_EQ(hud->AlphaOf(hud->indicators()[0]), 1.0f);
    // Counted from the second hit, and slightly over two seconds so that the arrow has expired and
    // been removed.
    world.Run(2.1f);
    EXPECT_TRUE(hud->indicators().empty());
}

TEST_F(IndicatorFixture, ADestroyedSourceKeepsItsLastPosition) {
    Transform& a = Source({5, 0, 0});
    hud->Add(a);
    world.Frame(1.0f / 60);
    // The reference a must not be used after this call; the expected 90 degrees comes from its
    // position at {5, 0, 0}.
    world.DestroyImmediate(a.gameObject());
    world.Frame(1.0f / 60);
    ASSERT_EQ(hud->indicators().size(), 1u);
    EXPECT_NEAR(hud->AngleOf(hud->indicators()[0]), 90, 1e-3);
}

TEST(DamageIndicatorPanels, ArrowsKeepOffTheShownHudPanelsAndPointTheSameWay) {
    // The timed levels' countdown at the top centre and the hero's jump button at the bottom
    // right, laid out as the shipped HUD lays them out on a 1280 x 720 window; the arrows as
    // the shipped indicator draws them.
    struct Case {
        const char* what;
        Vector3 source;
        bool panelsShown;
        bool atRadius;  // the arrow stays where it always sits
    };
    // The player stands at the origin facing +Z. The source at {-2, 0, 10} is therefore about 11
    // degrees to the left, still close enough to the top for its arrow to meet the countdown.
    const Case cases[] = {
        {"a hit from straight ahead falls on the countdown", {0, 0, 10}, true, false},
        {"a hit from ahead, a little to the left", {-2, 0, 10}, true, false},
        {"a hit from behind has nothing in its way", {0, 0, -10}, true, true},
        {"a hit from the right", {10, 0, 0}, true, true},
        {"with the countdown hidden the arrow stays put", {0, 0, 10}, false, true},
    };
    RegisterPackagesModule(Registry::Get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world{WorldOptions{}};
        Screen::Get(world).SetSize(1280, 720);
        Transform& player = world.CreateGameObject("Player").transform();
        GameObject& canvasObject = world.CreateGameObject("HudCanvas");
        const Canvas* canvas = canvasObject.AddComponent<Canvas>();
        canvasObject.AddComponent<RectTransform>()->Stretch();
        auto panel = [&](const char* name, Vector2 anchor, Vector2 at, Vector2 size) {
            GameObject& go = world.CreateGameObject(name);
            go.transform().SetParent(&canvasObject.transform());
            auto* rt = go.AddComponent<RectTransform>();
            rt->anchorMin = rt->anchorMax = anchor;
            rt->anchoredPosition = at;
            rt->sizeDelta = size;
            go.AddComponent<HudNavigationKeepClear>();
            go.SetActive(c.panelsShown);
            return rt;
        };
        // Read even when the panel is inactive, but compared only in the cases that show the
        // panels.
        const Rect timer = panel("Timer", {0.5f, 1}, {0, -225}, {360, 110})->screenRect();
        panel("Jump", {1, 0}, {-480, 160}, {170, 170});
        GameObject& widget = world.CreateGameObject("DamageIndicator");
        widget.transform().SetParent(&canvasObject.transform());
        auto* rt = widget.AddComponent<RectTransform>();
        rt->Stretch();
        auto* hud = widget.AddComponent<DamageIndicator>();
        hud->player.Reset(&player);
        hud->radius = 240;
        Transform& enemy = world.CreateGameObject("Enemy").transform();
        enemy.SetPosition(c.source);
        hud->Add(enemy);

        const Rect screen = rt->screenRect();
        const float k = canvas->scaleFactor();
        const auto& arrow = hud->indicators().at(0);
        const std::vector<Rect> panels = ShownKeepClearRects(world, 1280, 720);
        ASSERT_EQ(panels.size(), c.panelsShown ? 2u : 0u);
        const Rect placed = hud->ArrowBounds(arrow, screen, k, panels);
        // With no panels to avoid, this is the arrow's normal place, the baseline for the checks
        // below.
        const Rect usual = hud->ArrowBounds(arrow, screen, k, {});
        for (const Rect& p : panels) EXPECT_FALSE(placed.Overlaps(p)) << "the arrow is under a panel";
        EXPECT_GE(placed.y, screen.y);
        EXPECT_LE(placed.y + placed.height, screen.y + screen.height);
        if (c.atRadius) {
            EXPECT_EQ(placed, usual);
        } else {
            // Without this overlap the case would prove nothing, since the arrow would have no
            // reason to move.
            EXPECT_TRUE(usual.Overlaps(timer)) << "the fixture puts this arrow on the countdown";
            // Moved along its own direction only, and not far: it still reads as the same arrow.
            const Vector2 centre = screen.center(), was = usual.center() - centre, now = placed.center() - centre;
            EXPECT_NEAR(std::atan2(now.x, now.y), std::atan2(was.x, was.y), 1e-3f);
            EXPECT_LT(glm::length(now - was), hud->arrowSize.y * k);
        }
    }
}

}  // namespace
}  // namespace sky
