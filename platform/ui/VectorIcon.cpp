/*
 * Draws icons from filled shapes laid out in a unit frame, so the same numbers fit a rectangle of
 * whatever size. Draw settles colour, held state and half-size, then runs DrawShape once for an
 * optional shadow and once for the icon. Pen turns the unit coordinates into pixels and hands them
 * to the shape helpers. Within an icon, later shapes lie over earlier ones, which matters where
 * the colour changes. The held and hidden states are read from nearby buttons on each call and not
 * stored.
 */
#include "platform/ui/VectorIcon.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/detail/VectorShapes.h"

#if SKY_HAS_INPUT
#include "platform/input/TouchButton.h"
#endif

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

constexpr float kPi = 3.14159265358979f;
using namespace detail;

// Draws one icon in a frame where (0, 0) is the centre and 1 the half-size, in pixels `s`.
struct Pen {
    // Held by reference, so a Pen must not outlive the Draw call that made it.
    UiDrawContext& ctx;
    Vector2 o;
    float s;
    Color c;
    // Y points up. With o = (100, 50) and s = 20, P(0.5, -1) gives (110, 30).
    Vector2 P(float x, float y) const { return o + Vector2(x, y) * s; }
    // The qualifier is needed: inside Pen the plain name Line finds this member, not the free
    // function.
    void Line(float x0, float y0, float x1, float y1, float w) const { detail::Line(ctx, P(x0, y0), P(x1, y1), w * s, c); }
    void Tri(float x0, float y0, float x1, float y1, float x2, float y2) const { Triangle(ctx, P(x0, y0), P(x1, y1), P(x2, y2), c); }
    // Takes two opposite corners, not a corner and a size. They must be given lower-left first,
    // because FillRoundedRect draws nothing for a width or height that is not positive. At s = 20
    // the corners (-0.52, -0.72) and (-0.14, 0.72) make a box 7.6 by 28.8 pixels.
    void Box(float x0, float y0, float x1, float y1, float r = 0) const {
        FillRoundedRect(ctx, {o.x + x0 * s, o.y + y0 * s, (x1 - x0) * s, (y1 - y0) * s}, r * s, c);
    }
    void Disc(float x, float y, float r) const { FillDisc(ctx, P(x, y), r * s, c); }
    // Radii scale with the icon; the angles are radians and pass through unchanged.
    void Arc(float x, float y, float r0, float r1, float from, float to) const { FillArc(ctx, P(x, y), r0 * s, r1 * s, from, to, c); }
};

void DrawShape(IconShape icon, const Pen& p) {
    switch (icon) {
    case IconShape::Punch:  // a fist: four knuckles over the folded fingers, the thumb across
        p.Box(-0.62f, -0.40f, 0.52f, 0.34f, 0.22f);
        // The disc centres fall at x = -0.46, -0.16, 0.14 and 0.44; a radius of 0.17 against a
        // step of 0.3 makes neighbours overlap slightly.
        for (int k = 0; k < 4; ++k) p.Disc(-0.46f + 0.3f * k, 0.36f, 0.17f);
        p.Box(-0.40f, -0.86f, 0.30f, -0.30f, 0.08f);
        p.Box(-0.64f, -0.28f, 0.18f, 0.02f, 0.15f);
        break;
    case IconShape::Combo:  // a lightning bolt
        // The two triangles share the band from y = -0.08 to 0.10, so the bolt has no gap at its
        // middle.
        p.Tri(0.28f, 0.98f, -0.52f, -0.08f, 0.12f, -0.08f);
        p.Tri(-0.12f, 0.10f, 0.52f, 0.10f, -0.28f, -0.98f);
        break;
    case IconShape::Jump:  // an arrow up over the ground
        p.Tri(0.0f, 0.92f, -0.62f, 0.18f, 0.62f, 0.18f);
        p.Box(-0.22f, -0.40f, 0.22f, 0.22f);
        p.Box(-0.78f, -0.82f, 0.78f, -0.62f, 0.1f);
        break;
    case IconShape::Dodge:  // a quick side-step: two chevrons and speed lines
        // dx shifts the whole chevron: the tips land at x = -0.08 and 0.46. Both strokes end at
        // the tip, where Line's round caps close the joint.
        for (float dx : {-0.32f, 0.22f}) {
            p.Line(dx - 0.22f, 0.52f, dx + 0.24f, 0.0f, 0.2f);
            p.Line(dx + 0.24f, 0.0f, dx - 0.22f, -0.52f, 0.2f);
        }
        p.Line(-0.92f, 0.0f, -0.66f, 0.0f, 0.14f);
        break;
    case IconShape::Zip:  // a line shot up to a hook
        p.Line(-0.76f, -0.76f, 0.46f, 0.46f, 0.13f);
        // The base's midpoint is (0.41, 0.41), on the line's diagonal, so the line's end at 0.46
        // runs into the head without a gap.
        p.Tri(0.86f, 0.86f, 0.22f, 0.60f, 0.60f, 0.22f);
        p.Disc(-0.76f, -0.76f, 0.17f);
        break;
    case IconShape::Shoot:  // a crosshair
        p.Arc(0, 0, 0.48f, 0.62f, 0, 2 * kPi);
        p.Line(0, 0.30f, 0, 0.94f, 0.13f);
        p.Line(0, -0.30f, 0, -0.94f, 0.13f);
        p.Line(0.30f, 0, 0.94f, 0, 0.13f);
        p.Line(-0.30f, 0, -0.94f, 0, 0.13f);
        p.Disc(0, 0, 0.11f);
        break;
    case IconShape::Pause:
        p.Box(-0.52f, -0.72f, -0.14f, 0.72f, 0.08f);
        p.Box(0.14f, -0.72f, 0.52f, 0.72f, 0.08f);
        break;
    case IconShape::Help:  // a question mark
        // Sweeps 1.35 pi, or 243 degrees, counter-clockwise from the lower right over the top to
        // the left, leaving the lower left open.
        p.Arc(0, 0.34f, 0.24f, 0.44f, -0.35f * kPi, 1.0f * kPi);
        p.Line(0.26f, 0.15f, 0.0f, -0.12f, 0.2f);
        p.Box(-0.10f, -0.36f, 0.10f, -0.08f);
        p.Disc(0, -0.68f, 0.13f);
        break;
    case IconShape::Lock:  // a padlock: shackle over a body with a keyhole
        p.Arc(0, 0.14f, 0.28f, 0.44f, 0, kPi);
        // The legs reuse the arc's radii, 0.28 and 0.44, as their x edges so they continue the
        // shackle, and reach down to -0.05, below the body's top at 0.06, to leave no seam.
        p.Box(-0.44f, -0.05f, -0.28f, 0.16f);
        p.Box(0.28f, -0.05f, 0.44f, 0.16f);
        p.Box(-0.66f, -0.86f, 0.66f, 0.06f, 0.14f);
        {
            // A copy of the pen, since p is const and only the colour differs. The keyhole is a
            // darker shade of the icon's own colour with the same alpha, and has to come after the
            // body to be seen.
            Pen hole = p;
            hole.c = Color{p.c.r * 0.25f, p.c.g * 0.25f, p.c.b * 0.25f, p.c.a};
            hole.Disc(0, -0.32f, 0.13f);
            hole.Box(-0.06f, -0.64f, 0.06f, -0.32f);
        }
        break;
    case IconShape::Star:
        FillStar(p.ctx, p.o, p.s, 0.45f, p.c);
        break;
    case IconShape::Play:
        p.Tri(-0.46f, 0.72f, -0.46f, -0.72f, 0.76f, 0.0f);
        break;
    case IconShape::Home:  // a house
        p.Tri(0.0f, 0.86f, -0.86f, 0.06f, 0.86f, 0.06f);
        p.Box(-0.58f, -0.80f, 0.58f, 0.10f);
        {
            Pen door = p;
            door.c = Color{p.c.r * 0.3f, p.c.g * 0.3f, p.c.b * 0.3f, p.c.a};
            door.Box(-0.16f, -0.80f, 0.16f, -0.26f, 0.04f);
        }
        break;
    case IconShape::Restart:  // a circular arrow
        // The arc leaves out the first 0.35 pi, 63 degrees, in the upper right; the triangle sits
        // where the arc starts, at the edge of that gap.
        p.Arc(0, 0, 0.50f, 0.70f, 0.35f * kPi, 2.0f * kPi);
        p.Tri(0.30f, 0.46f, 0.12f, 0.98f, 0.70f, 0.78f);
        break;
    case IconShape::Car:  // a car seen from the side
        p.Box(-0.90f, -0.30f, 0.90f, 0.16f, 0.14f);
        p.Box(-0.46f, 0.10f, 0.40f, 0.56f, 0.18f);
        p.Disc(-0.50f, -0.36f, 0.24f);
        p.Disc(0.50f, -0.36f, 0.24f);
        break;
    case IconShape::Exit:  // a door with an arrow leaving it
        p.Box(-0.80f, -0.80f, -0.52f, 0.80f);
        p.Box(-0.80f, 0.62f, 0.10f, 0.80f);
        p.Box(-0.80f, -0.80f, 0.10f, -0.62f);
        p.Line(-0.24f, 0.0f, 0.50f, 0.0f, 0.18f);
        p.Tri(0.92f, 0.0f, 0.42f, 0.40f, 0.42f, -0.40f);
        break;
    case IconShape::Brake:  // a brake disc and pad
        p.Arc(0, 0, 0.34f, 0.66f, 0, 2 * kPi);
        p.Box(0.52f, -0.42f, 0.86f, 0.42f, 0.1f);
        break;
    case IconShape::Hand:  // an open hand: the action button
        p.Box(-0.48f, -0.80f, 0.46f, 0.12f, 0.24f);
        // Fingers are 0.18 wide at a step of 0.245, leaving gaps of 0.065. The last one (k = 3)
        // stops at 0.56 instead of 0.72, which makes it the short finger.
        for (int k = 0; k < 4; ++k) p.Box(-0.46f + 0.245f * k, 0.0f, -0.28f + 0.245f * k, 0.72f - (k == 3 ? 0.16f : 0.0f), 0.09f);
        p.Line(0.40f, -0.30f, 0.78f, 0.14f, 0.2f);
        break;
    }
}

}  // namespace

// Looks at two levels at most, this object and then its parent, and stops at the first held
// button. TouchButton counts only in builds with input.
bool VectorIcon::pressed() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (const auto* s = go.GetComponent<Selectable>(); s && s->isPressed()) return true;
#if SKY_HAS_INPUT
        if (const auto* b = go.GetComponent<TouchButton>(); b && b->isPressed()) return true;
#endif
        // Placed after the checks so that the parent is examined before the loop ends; on the
        // first pass the condition is false and the walk moves up.
        if (t != &transform()) break;  // this object and its parent only
    }
    return false;
}

// Unlike pressed, this asks only the parent's Selectable, not one on the icon's own object. With
// no parent or no Selectable there the state counts as enabled, so WhenDisabled hides the icon.
bool VectorIcon::shown() const {
    if (visibility == IconVisibility::Always) return true;
    const Transform* parent = transform().parent();
    const Selectable* s = parent ? parent->gameObject().GetComponent<Selectable>() : nullptr;
    bool enabled = !s || s->IsInteractable();
    return visibility == IconVisibility::WhenEnabled ? enabled : !enabled;
}

void VectorIcon::Draw(UiDrawContext& ctx, const Rect& rect, float groupAlpha) {
    Color c = DrawColor(groupAlpha);
    if (c.a <= 0 || !shown()) return;
    const bool held = pressed();
    // A 100 by 60 rectangle at size 0.62 gives a half-size of 18.6 pixels, or about 16.4 while
    // held.
    float half = 0.5f * std::min(rect.width, rect.height) * std::clamp(size, 0.0f, 1.0f) * (held ? 0.88f : 1.0f);
    if (half <= 0) return;
    // The added 0.08 lifts even a black channel, and the cap keeps bright ones in range: 0.5
    // becomes 0.655, while 0.9 would reach 1.115 and stops at 1. Alpha is left alone.
    if (held) c = {std::min(1.0f, c.r * 1.15f + 0.08f), std::min(1.0f, c.g * 1.15f + 0.08f), std::min(1.0f, c.b * 1.15f + 0.08f), c.a};
    // Drawn first so the icon covers it. The offset goes from canvas units to pixels, 3 at a scale
    // factor of 2 being 6, and y is negated because up is positive. Its alpha follows the icon's,
    // so both fade together.
    if (shadowOffset > 0) {
        float d = shadowOffset * ctx.scaleFactor();
        DrawShape(icon, Pen{ctx, rect.center() + Vector2(d, -d), half, Color{0, 0, 0, c.a * 0.35f}});
    }
    DrawShape(icon, Pen{ctx, rect.center(), half, c});
}

void VectorIcon::Reflect(TypeBuilder<VectorIcon>& t) {
    t.Field("icon", &VectorIcon::icon)
        .Field("size", &VectorIcon::size)
        .Field("shadowOffset", &VectorIcon::shadowOffset)
        .Field("visibility", &VectorIcon::visibility);
}

}  // namespace sky
