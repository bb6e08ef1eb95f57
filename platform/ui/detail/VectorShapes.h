#pragma once
// Filled vector shapes built from the draw context's convex fans and quads: rounded rectangles,
// discs, rings and arcs, thick lines, triangles and stars. Screen pixels, bottom-left origin.
#include "platform/ui/UiDrawContext.h"

namespace sky::detail {

void FillPolygon(UiDrawContext& ctx, const std::vector<Vector2>& convex, const Color& c);
// Corner radius is clamped to half the shorter side; `segments` per corner (0: by size).
std::vector<Vector2> RoundedRectPoints(const Rect& r, float radius, int segments = 0);
void FillRoundedRect(UiDrawContext& ctx, const Rect& r, float radius, const Color& c);
// A band `width` wide just inside the rounded rectangle's edge.
void StrokeRoundedRect(UiDrawContext& ctx, const Rect& r, float radius, float width, const Color& c);
void FillDisc(UiDrawContext& ctx, Vector2 centre, float radius, const Color& c);
// Angles in radians, counter-clockwise from +X; the band between inner and outer radius.
void FillArc(UiDrawContext& ctx, Vector2 centre, float inner, float outer, float from, float to, const Color& c);
void Line(UiDrawContext& ctx, Vector2 a, Vector2 b, float width, const Color& c);
void Triangle(UiDrawContext& ctx, Vector2 a, Vector2 b, Vector2 c, const Color& color);
// Five points; `inner` is the inner radius as a fraction of the outer one.
void FillStar(UiDrawContext& ctx, Vector2 centre, float radius, float inner, const Color& c);

}  // namespace sky::detail
