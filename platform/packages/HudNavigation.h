#pragma once
// HUD navigation markers: every active HudNavigationElement (a target object) gets a marker on
// the HUD, with its distance from the tracked player transform in whole units; targets in front
// of the camera are marked where they appear, targets behind or off screen are pinned to the
// screen border on their side. Each marker's label sits above it, moved clear of the labels of
// nearer targets when markers crowd together (a group of enemies, several targets pinned to one
// spot of the border), and clear of the HUD's own panels that carry a HudNavigationKeepClear;
// the line that ties a moved label back to its marker does not cross those panels either.
// Draw it from a full-screen rect on the HUD canvas.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <string>
#include <vector>

namespace sky {

class Camera;

// Marks its object as a navigation target.
class HudNavigationElement : public Component {
public:
    Color markerColor{1, 0.8f, 0.1f, 1};
    bool showDistance = true;
    // Units: farther targets are not marked; 0 for no limit.
    float maxDistance = 0;
    // A short label drawn above the distance; may be empty.
    std::string label;

    // Live targets join the world's list as they are enabled and leave it when disabled, so
    // the system never searches every object of a large scene each frame.
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<HudNavigationElement>& t);
};

// Marks a HUD panel (its RectTransform, on any canvas) that marker labels stay off while the
// panel is shown: the countdown, the objective, the health bar, the buttons. Put it on the
// panel's own object so the area follows the layout at every screen size.
class HudNavigationKeepClear : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<HudNavigationKeepClear>& t);
};

// The screen rectangles (pixels, bottom-left origin) of the world's shown keep-clear panels,
// scaled from the world's screen to a screen of `screenWidth` x `screenHeight` pixels. Other
// HUD widgets that draw over the view (the damage arrows) keep off the same panels.
std::vector<Rect> ShownKeepClearRects(World& world, float screenWidth, float screenHeight);

class HudNavigationSystem : public Graphic {
public:
    // The body distances are measured from; the player manager sets it on every switch.
    Ref<Transform> PlayerController;
    // The view markers are projected with; the main camera when empty.
    Ref<Camera> camera;
    // Canvas units kept free along the screen border for pinned markers.
    float borderMargin = 40;
    // Canvas units across a marker.
    float markerSize = 28;
    // Canvas units of the label's text height; kept apart from markerSize so a small marker
    // still has a label that reads at a glance on a phone.
    float labelSize = 34;

    struct Marker {
        Ref<HudNavigationElement> element;
        Vector2 screen{0, 0};  // pixels, bottom-left origin
        float distance = 0;    // units from PlayerController
        bool onScreen = false;
        std::string text;      // the distance as shown ("42 m")
        std::string caption;   // what the label reads: the element's label and the distance
        Rect label;            // pixels, bottom-left origin, inside the screen; empty without a caption
        // The thin line tying a label moved off its marker back to it (pixels, from the marker's
        // rim to the label); it turns round a panel in the way. Empty for a label at home.
        std::vector<Vector2> tie;
    };
    // The screen rectangles (pixels, bottom-left origin) of the shown keep-clear panels and of
    // what the UI layers cover (a banner), as the last Refresh saw them. Markers pin inside the
    // screen a banner across its top or bottom leaves open.
    const std::vector<Rect>& keepClear() const { return m_keepClear; }
    // Recomputed every frame (LateUpdate); for tests and the console.
    const std::vector<Marker>& markers() const { return m_markers; }
    // Recomputes the markers for a screen of this size now.
    void Refresh(float screenWidth, float screenHeight, float scaleFactor = 1);

    HudNavigationSystem() { raycastTarget = false; }
    void LateUpdate() override;
    void Draw(UiDrawContext& ctx, const Rect& screenRect, float groupAlpha) override;
    static void Reflect(TypeBuilder<HudNavigationSystem>& t);

private:
    // Glyph width of the bold label font, as a share of its height (a bound, not a measure).
    static constexpr float kLabelCharWidth = 0.6f;
    void PlaceLabels(float screenWidth, float screenHeight, float scaleFactor);
    std::vector<Marker> m_markers;
    std::vector<Rect> m_keepClear;
    std::vector<Rect> m_covered;
};

}  // namespace sky
