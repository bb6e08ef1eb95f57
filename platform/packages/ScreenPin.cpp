#include "platform/packages/ScreenPin.h"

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
        if (glm::length(d) < 1e-3f) d = {0, -1};
        const float halfW = std::max(0.0f, open.width * 0.5f), halfH = std::max(0.0f, open.height * 0.5f);
        const float k = std::min(halfW / std::max(std::fabs(d.x), 1e-6f), halfH / std::max(std::fabs(d.y), 1e-6f));
        s = middle + d * k;
    }
    pin.point = s;
    return pin;
}

}  // namespace sky
