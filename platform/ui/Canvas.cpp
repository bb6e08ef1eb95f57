/*
 * Ties a UI root to the screen: the scale is the ratio of the current screen size to the reference
 * resolution, and the canvas rectangle is the screen divided by it. Both are worked out afresh on
 * each call, so a resize needs no notification. Enabling and disabling the canvas adds it to and
 * removes it from the world's UiSystem.
 */
#include "platform/ui/Canvas.h"

#include "platform/reflect/Registry.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

namespace sky {

float Canvas::ScaleFactor(const Canvas& c, float w, float h) {
    float rw = std::max(1.0f, c.referenceResolution.x), rh = std::max(1.0f, c.referenceResolution.y);
    // The floors keep the factor above zero even for a 0x0 screen, so log2 below and the division
    // in rect() stay finite.
    float sx = std::max(1e-4f, w / rw), sy = std::max(1e-4f, h / rh);
    switch (c.screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: {
        // Blending in log space keeps 0.5 neutral between a wide and a tall screen.
        float t = Mathf::Clamp01(c.matchWidthOrHeight);
        // With sx = 2 and sy = 0.5, t = 0.5 averages the logs 1 and -1 to 0, a scale of 1; a plain
        // average would give 1.25.
        return std::exp2(Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), t));
    }
    }
    return 1;
}

float Canvas::scaleFactor() const {
    const Screen& s = world().System<Screen>();
    return ScaleFactor(*this, static_cast<float>(s.width()), static_cast<float>(s.height()));
}

Rect Canvas::rect() const {
    const Screen& s = world().System<Screen>();
    float k = scaleFactor();
    return {0, 0, s.width() / k, s.height() / k};
}

void Canvas::OnEnable() { world().System<UiSystem>().Add(*this); }
void Canvas::OnDisable() { world().System<UiSystem>().Remove(*this); }

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

}  // namespace sky
