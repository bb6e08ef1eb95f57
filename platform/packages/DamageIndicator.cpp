/*
 * Keeps a list of recent damage sources and draws an arrow for each that has not faded. Register
 * hands a source to Add, Update ages the entries and drops spent ones, and Draw turns what is left
 * into arrows. Bearings come from world positions, while drawing works in pixels, so canvas
 * lengths are multiplied by the scale factor k. ArrowBounds and Draw both go through PlacedRadius
 * and ArrowShape, so they agree on an arrow's place when given the same inputs.
 */
#include "platform/packages/DamageIndicator.h"

#include "platform/core/Transform.h"
#include "platform/packages/HudNavigation.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiDrawContext.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sky {

void DamageIndicator::Register(World& world, Transform& source) {
    if (auto* d = world.FindObjectOfType<DamageIndicator>()) d->Add(source);
}

void DamageIndicator::Add(Transform& source) {
    // Matching by pointer keeps one entry per live source: a repeat hit resets its age instead of
    // stacking a second arrow.
    for (auto& i : m_indicators)
        if (i.source.Get() == &source) {
            i.lastPosition = source.position();
            i.age = 0;
            return;
        }
    m_indicators.push_back({Ref<Transform>(&source), source.position(), 0});
}

float DamageIndicator::AngleOf(const Indicator& ind) const {
    const Transform* ref = player.Get();
    if (!ref) {
        Camera* cam = Camera::Main(world());
        ref = cam ? &cam->transform() : &transform();
    }
    // Update refreshes lastPosition while the source exists, so the bearing still has a target
    // once it is gone.
    Vector3 target = ind.source ? ind.source->position() : ind.lastPosition;
    Vector3 fwd = ref->forward();
    fwd.y = 0;
    fwd = Vec::Normalized(fwd);
    // Looking straight up or down leaves no horizontal heading, so a fixed one stands in.
    if (fwd == Vector3(0)) fwd = Vec3::Forward;
    Vector3 right = Vec::Cross(Vec3::Up, fwd);
    Vector3 d = target - ref->position();
    // Both axes are horizontal, so height drops out. A source 3 m ahead and 3 m to the right gives
    // 45, one to the left a negative angle.
    return std::atan2(Vec::Dot(d, right), Vec::Dot(d, fwd)) * Mathf::Rad2Deg;
}

float DamageIndicator::AlphaOf(const Indicator& ind) const {
    // With a fadeTime of 2, an age of 0.5 gives 0.75. The zero check also avoids dividing by zero.
    return fadeTime <= 0 ? 0.0f : Mathf::Clamp01(1.0f - ind.age / fadeTime);
}

void DamageIndicator::Update() {
    float dt = world().time.unscaledDeltaTime;
    for (auto& i : m_indicators) {
        i.age += dt;
        if (Transform* s = i.source.Get()) i.lastPosition = s->position();
    }
    std::erase_if(m_indicators, [&](const Indicator& i) { return i.age >= fadeTime; });
}

namespace {

// The arrow's corners and tip around `centre`, turned clockwise by `a` radians, `distance`
// pixels out: straight ahead is up, to the right is right.
struct ArrowShape {
    Vector2 centre;
    float cosA, sinA, distance;
    Vector2 operator()(Vector2 local) const {
        // The shift outwards must come before the turn, so that the arrow swings around the centre
        // and not around its own middle.
        Vector2 p = local + Vector2(0, distance);
        return centre + Vector2(p.x * cosA + p.y * sinA, -p.x * sinA + p.y * cosA);
    }
};

// Upright box around the turned arrow, so it can be larger than the arrow: 70 by 90 at 45 degrees
// needs about 113 by 113.
Rect BoundsOf(const ArrowShape& place, float w, float h) {
    const std::array<Vector2, 4> c = {place({-w, -h}), place({w, -h}), place({w, h}), place({-w, h})};
    Vector2 lo = c[0], hi = c[0];
    for (const Vector2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

float DamageIndicator::PlacedRadius(float a, const Rect& r, float k, const std::vector<Rect>& keepClear) const {
    // Without panels the radius stands as it is, with no on-screen test either.
    if (keepClear.empty() || k <= 0) return radius;
    const float w = arrowSize.x * 0.5f * k, h = arrowSize.y * 0.5f * k;
    auto clear = [&](float distance) {
        const Rect b = BoundsOf({r.center(), std::cos(a), std::sin(a), distance * k}, w, h);
        if (b.x < r.x || b.y < r.y || b.x + b.width > r.x + r.width || b.y + b.height > r.y + r.height) return false;
        // A little air between arrow and panel, so it does not read as part of the panel.
        const float gap = 8 * k;
        return std::none_of(keepClear.begin(), keepClear.end(), [&](const Rect& p) {
            return b.Overlaps({p.x - gap, p.y - gap, p.width + 2 * gap, p.height + 2 * gap});
        });
    };
    // Nearest first, in before out at the same step: a small move keeps the arrow where the
    // eye expects it, and inwards it stays near the crosshair.
    const float step = 4, inner = arrowSize.y * 0.75f;
    // With radius 260 the tries run 260, 256, 264, 252, 268 and so on. For a 90 high arrow, inner
    // is 67.5, so 68 is the last inward distance accepted.
    for (float d = 0; d <= radius; d += step) {
        if (clear(radius - d) && radius - d >= inner) return radius - d;
        if (d > 0 && clear(radius + d)) return radius + d;
    }
    return radius;  // boxed in on every side: where it always was
}

Rect DamageIndicator::ArrowBounds(const Indicator& ind, const Rect& r, float k, const std::vector<Rect>& keepClear) const {
    const float a = AngleOf(ind) * Mathf::Deg2Rad;
    const float distance = PlacedRadius(a, r, k, keepClear) * k;
    return BoundsOf({r.center(), std::cos(a), std::sin(a), distance}, arrowSize.x * 0.5f * k, arrowSize.y * 0.5f * k);
}

void DamageIndicator::Draw(UiDrawContext& ctx, const Rect& r, float groupAlpha) {
    if (m_indicators.empty()) return;
    const float k = ctx.scaleFactor();
    const Screen& screen = world().System<Screen>();
    const std::vector<Rect> keepClear =
        ShownKeepClearRects(world(), static_cast<float>(screen.width()), static_cast<float>(screen.height()));
    std::shared_ptr<Texture> tex = arrowSprite.asset ? arrowSprite.asset->texture : nullptr;
    for (const auto& ind : m_indicators) {
        const float a = AngleOf(ind) * Mathf::Deg2Rad;
        Color c = DrawColor(groupAlpha);
        c.a *= AlphaOf(ind);
        // Skips faded arrows before the costlier search for a clear place.
        if (c.a <= 0) continue;
        const ArrowShape place{r.center(), std::cos(a), std::sin(a), PlacedRadius(a, r, k, keepClear) * k};
        const float w = arrowSize.x * 0.5f * k, h = arrowSize.y * 0.5f * k;
        if (tex) {
            Vector2 corners[4] = {place({-w, -h}), place({w, -h}), place({w, h}), place({-w, h})};
            // Same order as the corners: local +y points away from the centre, so v = 1 lies on
            // the outer edge.
            Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            ctx.DrawQuad(corners, uvs, tex, c);
        } else {
            ctx.FillConvex({place({0, h}), place({w, -h}), place({-w, -h})}, {}, nullptr, c);
        }
    }
}

void DamageIndicator::Reflect(TypeBuilder<DamageIndicator>& t) {
    t.Field("arrowSprite", &DamageIndicator::arrowSprite)
        .Field("arrowSize", &DamageIndicator::arrowSize)
        .Field("radius", &DamageIndicator::radius)
        .Field("fadeTime", &DamageIndicator::fadeTime)
        .Field("player", &DamageIndicator::player);
}

}  // namespace sky
