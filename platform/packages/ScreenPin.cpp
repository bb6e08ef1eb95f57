/*
 * Finds where a mark for a world point goes on the screen. LayerCoveredAreas scales what the UI
 * covers to the caller's size, OpenScreenArea turns that into the free area, and PinToScreen keeps
 * a point inside it or moves it to its border. The caller passes each result on; no state is kept
 * here.
 */
#include "platform/packages/ScreenPin.h"

#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace sky {

ScreenPin PinToScreen(const Vector3& projected, Vector2 screen, const Rect& open) {
    const Vector2 centre = screen * 0.5f;
    Vector2 s{projected.x, projected.y};
    const bool behind = projected.z <= 0;
    if (behind) s = centre - (s - centre);
    ScreenPin pin;
    pin.inside = !behind && s.x >= open.x && s.x <= open.x + open.width && s.y >= open.y && s.y <= open.y + open.height;
    if (!pin.inside) {
        const Vector2 middle = open.center();
        Vector2 d = s - middle;
        // A point right on the middle has no direction, so it is sent to the bottom.
        if (glm::length(d) < 1e-3f) d = {0, -1};
        const float halfW = std::max(0.0f, open.width * 0.5f), halfH = std::max(0.0f, open.height * 0.5f);
        // The nearer border decides: half sizes 400 x 200 and d (800, 100) give min(0.5, 2), so
        // the point lands at (400, 50) from the middle. The tiny floor avoids dividing by zero.
        const float k = std::min(halfW / std::max(std::fabs(d.x), 1e-6f), halfH / std::max(std::fabs(d.y), 1e-6f));
        s = middle + d * k;
    }
    pin.point = s;
    return pin;
}

Rect OpenScreenArea(Vector2 screen, float margin, float bannerGap, const std::vector<Rect>& covered) {
    float top = 0, bottom = 0;
    for (const Rect& r : covered) {
        // Narrower than half the screen is no banner and moves no border.
        if (r.width < screen.x * 0.5f) continue;
        if (r.y + r.height >= screen.y - 1) top = std::max(top, screen.y - r.y);
        if (r.y <= 1) bottom = std::max(bottom, r.y + r.height);
    }
    // On a side with a banner, bannerGap takes the place of margin.
    const float lowY = bottom > 0 ? bottom + bannerGap : margin, highY = top > 0 ? screen.y - top - bannerGap : screen.y - margin;
    return {margin, lowY, std::max(0.0f, screen.x - 2 * margin), std::max(0.0f, highY - lowY)};
}

std::vector<Rect> LayerCoveredAreas(World& world, Vector2 size) {
    std::vector<Rect> out;
    const UiSystem* ui = world.FindSystem<UiSystem>();
    if (!ui) return out;
    const Screen& screen = world.System<Screen>();
    const float kx = size.x / static_cast<float>(screen.width()), ky = size.y / static_cast<float>(screen.height());
    for (const Rect& r : ui->LayerCoveredAreas()) out.push_back({r.x * kx, r.y * ky, r.width * kx, r.height * ky});
    return out;
}

}  // namespace sky
