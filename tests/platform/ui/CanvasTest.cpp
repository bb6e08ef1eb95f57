#include "platform/ui/Canvas.h"

#include "UiTestWorld.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(CanvasTest, ScalesTheReferenceResolutionToTheScreen) {
    test::UiWorld w;
    Canvas& c = w.NewCanvas();
    struct Case { int w, h; ScreenMatchMode mode; float match; float k; };
    const Case cases[] = {
        {1920, 1080, ScreenMatchMode::Expand, 0, 1},
        {1280, 720, ScreenMatchMode::Expand, 0, 2.0f / 3},
        {1080, 1920, ScreenMatchMode::Expand, 0, 0.5625f},     // portrait: the width fits
        {1080, 1920, ScreenMatchMode::Shrink, 0, 1920.0f / 1080},
        {2560, 1080, ScreenMatchMode::MatchWidthOrHeight, 1, 1},  // match height
        {2560, 1080, ScreenMatchMode::MatchWidthOrHeight, 0, 2560.0f / 1920},
        {3840, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
    };
    for (const auto& t : cases) {
        w.world.System<Screen>().SetSize(t.w, t.h);
        c.screenMatchMode = t.mode;
        c.matchWidthOrHeight = t.match;
        EXPECT_NEAR(c.scaleFactor(), t.k, 1e-4) << t.w << "x" << t.h;
        EXPECT_NEAR(c.rect().width * c.scaleFactor(), t.w, 1e-2);
    }
}

TEST(CanvasTest, AnchorsPivotAndSizeLayOutElements) {
    test::UiWorld w;
    Canvas& c = w.NewCanvas();
    Transform& root = c.transform();
    // Top-right corner, pivot at its own top-right, 40 units in from both edges.
    RectTransform& coins = w.Element("Coins", root, {1, 1}, {-40, -40}, {300, 80});
    coins.pivot = {1, 1};
    EXPECT_EQ(coins.canvasRect(), (Rect{1920 - 40 - 300, 1080 - 40 - 80, 300, 80}));
    // Stretched with margins; a child centred in it.
    RectTransform& panel = w.Element("Panel", root, {0, 0}, {0, 0}, {0, 0});
    panel.anchorMax = {1, 1};
    panel.SetOffsets({100, 50}, {-100, -50});
    EXPECT_EQ(panel.canvasRect(), (Rect{100, 50, 1720, 980}));
    RectTransform& label = w.Element("Label", panel.transform(), {0.5f, 0.5f}, {10, 0}, {200, 100});
    EXPECT_EQ(label.canvasRect(), (Rect{100 + 860 + 10 - 100, 50 + 490 - 50, 200, 100}));
    // Scale about the pivot, applied to children too.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    Rect p = panel.canvasRect();
    EXPECT_NEAR(p.center().x, 960, 1e-3);
    EXPECT_NEAR(p.width, 860, 1e-3);
    EXPECT_NEAR(label.canvasRect().width, 100, 1e-3);  // children shrink with it
    EXPECT_NEAR(label.canvasRect().center().x, 960 + 5, 1e-3);
    // On a portrait screen the corner element keeps its corner.
    w.world.System<Screen>().SetSize(1080, 1920);
    Rect s = coins.screenRect();
    EXPECT_NEAR(s.x + s.width, 1080 - 40 * 0.5625f, 1e-2);
    EXPECT_NEAR(s.y + s.height, 1920 - 40 * 0.5625f, 1e-2);
}

}  // namespace
}  // namespace sky
