/*
 * Checks how CanvasGroup settings on a parent reach the elements below it. Alpha is followed from
 * the groups through the collected draw items to the final image colour, while the interactable
 * and raycast switches are observed through a button's press and the UI hit test.
 */
#include "platform/ui/CanvasGroup.h"

#include "UiTestWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(CanvasGroupTest, AlphaMultipliesThroughNesting) {
    test::UiWorld w;
    Canvas& c = w.NewCanvas();
    RectTransform& outer = w.Element("Hud", c.transform(), {0.5f, 0.5f}, {0, 0}, {400, 400});
    RectTransform& inner = w.Element("Controls", outer.transform(), {0.5f, 0.5f}, {0, 0}, {200, 200});
    RectTransform& leaf = w.Element("Icon", inner.transform(), {0.5f, 0.5f}, {0, 0}, {50, 50});
    auto* g1 = outer.gameObject().AddComponent<CanvasGroup>();
    auto* g2 = inner.gameObject().AddComponent<CanvasGroup>();
    auto* img = leaf.gameObject().AddComponent<Image>();
    g1->alpha = 0.5f;
    g2->alpha = 0.4f;
    // The nested groups multiply: 0.5 * 0.4 = 0.2.
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(leaf.gameObject()), 0.2f, 1e-6);
    auto items = w.world.System<UiSystem>().CollectItems();
    // Only the leaf has an Image, so the two group objects add no draw items.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].alpha, 0.2f, 1e-6);
    EXPECT_NEAR(img->DrawColor(items[0].alpha).a, 0.2f, 1e-6);
    g2->ignoreParentGroups = true;
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(leaf.gameObject()), 0.4f, 1e-6);
    // Disabling the inner group also cancels its ignoreParentGroups, so the outer 0.5 applies
    // again.
    g2->SetEnabled(false);  // a disabled group has no say
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(leaf.gameObject()), 0.5f, 1e-6);
}

TEST(CanvasGroupTest, InteractableAndRaycastSwitchesReachWidgetsBelow) {
    test::UiWorld w;
    Canvas& c = w.NewCanvas();
    RectTransform& panel = w.Element("Panel", c.transform(), {0.5f, 0.5f}, {0, 0}, {400, 400});
    RectTransform& btnRt = w.Element("Button", panel.transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    btnRt.gameObject().AddComponent<Image>();
    auto* button = btnRt.gameObject().AddComponent<Button>();
    auto* group = panel.gameObject().AddComponent<CanvasGroup>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    EXPECT_TRUE(button->IsInteractable());
    group->interactable = false;
    EXPECT_FALSE(button->IsInteractable());
    // A refused press must not fire onClick either; the final count of one click confirms it.
    EXPECT_FALSE(button->Press());
    group->interactable = true;
    group->blocksRaycasts = false;
    auto& ui = w.world.System<UiSystem>();
    // Panel and button are both centred, so this point on a 1920x1080 screen lies over the button.
    EXPECT_EQ(ui.HitTest({960, 540}), nullptr);
    group->blocksRaycasts = true;
    EXPECT_NE(ui.HitTest({960, 540}), nullptr);
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace sky
