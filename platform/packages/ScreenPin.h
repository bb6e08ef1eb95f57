#pragma once
// Keeps a projected world point where the player can see it. A point in front of the camera and
// inside the open area stays where it projects; any other point is pinned to the border of the
// open area along its direction from the area's middle. Behind the camera the projection flips
// through the screen's centre, so the point is mirrored back first and a target over the
// player's shoulder pins to the side it is on. The HUD markers and the zip cursor use it.
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace sky {

class World;

struct ScreenPin {
    Vector2 point{0, 0};  // pixels, bottom-left origin, inside the open area
    bool inside = false;  // the point shows where it projects (not pinned)
};

// `projected` is Camera::WorldToScreenPoint's answer (z: depth in front of the camera, units);
// `screen` the screen's size and `open` the part of it a pinned point may take, both in pixels.
ScreenPin PinToScreen(const Vector3& projected, Vector2 screen, const Rect& open);

// The part of a screen of `screen` pixels that a pinned mark may take: `margin` pixels in from
// the border, and `bannerGap` pixels clear of a banner the UI layers draw across the top or
// bottom of the screen (one that hides what lies under it). `covered` is what the layers
// cover, in the same pixels.
Rect OpenScreenArea(Vector2 screen, float margin, float bannerGap, const std::vector<Rect>& covered);
// What the world's UI layers cover (UiSystem::LayerCoveredAreas), scaled from the world's
// screen to a screen of `screen` pixels.
std::vector<Rect> LayerCoveredAreas(World& world, Vector2 screen);

}  // namespace sky
