// Small geometry and scene look-ups shared by the bot's steps. Internal to the bot.
#pragma once

#include "game/flow/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

#include <cmath>

namespace skyline::autoplay::detail {

using sky::Vector3;

inline Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}
inline float FlatDistance(const Vector3& a, const Vector3& b) { return sky::Vec::Distance(Flat(a), Flat(b)); }
inline Vector3 FlatDir(const Vector3& from, const Vector3& to) {
    Vector3 d = Flat(to - from);
    float len = sky::Vec::Magnitude(d);
    return len > 1e-4f ? d / len : Vector3{0, 0, 0};
}
// Signed angle in degrees from `from` to `to` about the world up (positive: to the right).
inline float SignedYaw(const Vector3& from, const Vector3& to) {
    float a = std::atan2(from.x, from.z), b = std::atan2(to.x, to.z);
    float d = (b - a) * sky::Mathf::Rad2Deg;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

template <class T> inline T* On(sky::Transform* t) { return t ? t->gameObject().GetComponent<T>() : nullptr; }

inline bool ResultUp() {
    UiManager* hud = UiManager::Instance();
    if (!hud) return false;
    return (hud->LevelCompletePanel && hud->LevelCompletePanel->activeInHierarchy()) ||
           (hud->LevelFailPanel && hud->LevelFailPanel->activeInHierarchy());
}

}  // namespace skyline::autoplay::detail
