/*
 * Follows one button whose opacity depends on whether a separate marker object is shown. Each
 * change to the marker is followed by a frame, which lets the cue update the button's CanvasGroup
 * before the effective alpha is read.
 */
#include "platform/ui/AvailabilityCue.h"

#include "UiTestWorld.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(AvailabilityCueTest, TheControlFadesWhileItsMarkerIsHiddenAndStillTakesPresses) {
    test::UiWorld w;
    Canvas& c = w.NewCanvas();
    RectTransform& button = w.Element("Zip", c.transform(), {0.5f, 0.5f}, {0, 0}, {170, 170});
    button.gameObject().AddComponent<Image>();
    int presses = 0;
    button.gameObject().AddComponent<Button>()->onClick.AddListener([&] { ++presses; });
    GameObject& markerParent = w.world.CreateGameObject("Hud");
    // The marker sits under a parent so that it can be hidden without its own active flag
    // changing.
    GameObject& marker = w.world.CreateGameObject("Cursor", &markerParent.transform());
    auto* cue = button.gameObject().AddComponent<AvailabilityCue>();
    cue->available.Reset(&marker);
    cue->unavailableAlpha = 0.4f;
    const auto alpha = [&] { return CanvasGroup::EffectiveAlpha(button.gameObject()); };

    w.world.Frame(1.0f / 60);
    ASSERT_NE(button.gameObject().GetComponent<CanvasGroup>(), nullptr) << "the cue brings its own group";
    EXPECT_FLOAT_EQ(alpha(), 1) << "marker shown";
    markerParent.SetActive(false);  // hidden through a parent counts too
    w.world.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(alpha(), 0.4f);
    // The tap lands while alpha is 0.4, showing that the cue changes only the look and leaves the
    // button interactable.
    Tap(w.world, button.screenRect().center());
    EXPECT_EQ(presses, 1) << "a faded control is still a control";
    markerParent.SetActive(true);
    w.world.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(alpha(), 1);
    // Destroying the marker must not count as hiding it, or the button would stay faded for good.
    w.world.DestroyImmediate(marker);
    w.world.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(alpha(), 1) << "without a marker nothing is hidden";
}

}  // namespace
}  // namespace sky
