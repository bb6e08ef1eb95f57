/*
 * Works out outline points in pixels and passes them to the draw context, keeping nothing between
 * calls. Solid shapes end in FillPolygon, which needs a convex outline, so the star is cut into
 * convex pieces. Bands, such as arcs and rectangle borders, are instead stroked along their centre
 * line. Curves become straight segments whose number grows with their length on screen.
 */
#include "platform/ui/detail/VectorShapes.h"

#include <algorithm>
#include <cmath>

namespace sky::detail {

namespace {
constexpr float kPi = 3.14159265358979f;

// About 3.5 pixels of arc per segment: a round button at 1920x1080 stays round at its edge.
int Segments(float radius, float radians) {
    // A full circle of radius 56 is about 352 pixels round, which gives 101 segments. The limits
    // keep tiny arcs recognisable and cap the points of huge ones.
    return std::clamp(static_cast<int>(std::ceil(radius * std::fabs(radians) / 3.5f)), 4, 160);
}

std::vector<Vector2> ArcPoints(Vector2 centre, float radius, float from, float to, int seg, bool includeEnd) {
    std::vector<Vector2> pts;
    // A closed outline leaves the end point out, since it would repeat the first.
    for (int k = 0; k < seg + (includeEnd ? 1 : 0); ++k) {
        float a = from + (to - from) * static_cast<float>(k) / seg;
        pts.push_back(centre + Vector2(std::cos(a), std::sin(a)) * radius);
    }
    return pts;
}
}  // namespace

void FillPolygon(UiDrawContext& ctx, const std::vector<Vector2>& convex, const Color& c) {
    if (convex.size() < 3 || c.a <= 0) return;
    // A plain colour needs no real texture coordinates, so each point gets the same one.
    std::vector<Vector2> uvs(convex.size(), Vector2(0.5f));
    ctx.FillConvex(convex, uvs, nullptr, c);
}

std::vector<Vector2> RoundedRectPoints(const Rect& r, float radius, int segments) {
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(r.width, r.height));
    std::vector<Vector2> pts;
    // Radii up to half a pixel give just the four corners, but only when the caller left the count
    // open. An explicit count yields 4 * (segments + 1) points whatever the radius, 36 for 8.
    if (radius <= 0.5f && segments <= 0) return {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    const Vector2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                                {r.x + r.width - radius, r.y + r.height - radius},
                                {r.x + radius, r.y + r.height - radius},
                                {r.x + radius, r.y + radius}};
    const int seg = segments > 0 ? segments : Segments(radius, kPi / 2);
    for (int corner = 0; corner < 4; ++corner) {
        // Corner 0 is the lower right, starting at -90 degrees, and each next corner turns 90
        // more. The order of `centres` must match this, or the outline would cross itself.
        float start = -kPi / 2 + corner * kPi / 2;
        for (int k = 0; k <= seg; ++k) {
            float a = start + (kPi / 2) * static_cast<float>(k) / seg;
            pts.push_back(centres[corner] + Vector2(std::cos(a), std::sin(a)) * radius);
        }
    }
    return pts;
}

void FillRoundedRect(UiDrawContext& ctx, const Rect& r, float radius, const Color& c) {
    if (r.width <= 0 || r.height <= 0) return;
    FillPolygon(ctx, RoundedRectPoints(r, radius), c);
}

void StrokeRoundedRect(UiDrawContext& ctx, const Rect& r, float radius, float width, const Color& c) {
    if (width <= 0 || c.a <= 0) return;
    // Keeps the centre-line rectangle below from getting a negative size.
    width = std::min(width, 0.5f * std::min(r.width, r.height));
    // One closed stroke along the band's centre line: a ring of separate quads shows seams.
    const float h = 0.5f * width;
    // For a 100 by 40 rectangle with radius 10 and width 4, the line runs round a 96 by 36
    // rectangle with radius 8, and the stroke covers 2 pixels to each side of it.
    Rect mid{r.x + h, r.y + h, r.width - width, r.height - width};
    float rm = std::max(0.0f, radius - h);
    ctx.StrokePolyline(RoundedRectPoints(mid, rm, rm > 0.5f ? Segments(std::max(radius, 1.0f), kPi / 2) : 0), true, width, c);
}

void FillDisc(UiDrawContext& ctx, Vector2 centre, float radius, const Color& c) {
    if (radius <= 0) return;
    FillPolygon(ctx, ArcPoints(centre, radius, 0, 2 * kPi, Segments(radius, 2 * kPi), false), c);
}

void FillArc(UiDrawContext& ctx, Vector2 centre, float inner, float outer, float from, float to, const Color& c) {
    if (outer <= inner || c.a <= 0) return;
    // The tolerance absorbs rounding in sums of angles. A full turn is stroked closed and without
    // its end point; a partial arc stays open and keeps it.
    const bool full = std::fabs(to - from) >= 2 * kPi - 1e-4f;
    const float mid = 0.5f * (inner + outer);
    // Radii 10 and 14 become a stroke 4 wide at radius 12. Segments are counted from the outer
    // radius, the longer edge, where corners would show first.
    ctx.StrokePolyline(ArcPoints(centre, mid, from, to, Segments(outer, to - from), !full), full, outer - inner, c);
}

void Line(UiDrawContext& ctx, Vector2 a, Vector2 b, float width, const Color& c) {
    Vector2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Avoids dividing by zero below; a line of no length draws nothing, not even its caps.
    if (len <= 0) return;
    Vector2 n = Vector2(-d.y, d.x) / len * (width * 0.5f);
    FillPolygon(ctx, {a - n, b - n, b + n, a + n}, c);
    // Round caps keep joined strokes (chevrons, crosses) closed.
    FillDisc(ctx, a, width * 0.5f, c);
    FillDisc(ctx, b, width * 0.5f, c);
}

void Triangle(UiDrawContext& ctx, Vector2 a, Vector2 b, Vector2 c, const Color& color) { FillPolygon(ctx, {a, b, c}, color); }

void FillStar(UiDrawContext& ctx, Vector2 centre, float radius, float inner, const Color& c) {
    Vector2 outerPts[5], innerPts[5];
    for (int k = 0; k < 5; ++k) {
        // Outer points start straight up and step 72 degrees; each inner point lies 36 degrees
        // after its outer one.
        float a = kPi / 2 + 2 * kPi * static_cast<float>(k) / 5;
        float b = a + kPi / 5;
        outerPts[k] = centre + Vector2(std::cos(a), std::sin(a)) * radius;
        innerPts[k] = centre + Vector2(std::cos(b), std::sin(b)) * (radius * inner);
    }
    std::vector<Vector2> pentagon(innerPts, innerPts + 5);
    FillPolygon(ctx, pentagon, c);
    // Each point of the star stands on one pentagon side: k = 0 joins inner points 4 and 0 to
    // outer point 0.
    for (int k = 0; k < 5; ++k) Triangle(ctx, innerPts[(k + 4) % 5], outerPts[k], innerPts[k], c);
}

}  // namespace sky::detail
