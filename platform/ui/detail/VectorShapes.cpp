#include "platform/ui/detail/VectorShapes.h"

#include <algorithm>
#include <cmath>

namespace sky::detail {

namespace {
constexpr float kPi = 3.14159265358979f;

int Segments(float radius, float radians) {
    return std::clamp(static_cast<int>(std::ceil(radius * std::fabs(radians) / 6.0f)), 4, 48);
}
}  // namespace

void FillPolygon(UiDrawContext& ctx, const std::vector<Vector2>& convex, const Color& c) {
    if (convex.size() < 3 || c.a <= 0) return;
    std::vector<Vector2> uvs(convex.size(), Vector2(0.5f));
    ctx.FillConvex(convex, uvs, nullptr, c);
}

std::vector<Vector2> RoundedRectPoints(const Rect& r, float radius, int segments) {
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(r.width, r.height));
    std::vector<Vector2> pts;
    if (radius <= 0.5f && segments <= 0) return {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    const Vector2 centres[4] = {{r.x + r.width - radius, r.y + radius},
                                {r.x + r.width - radius, r.y + r.height - radius},
                                {r.x + radius, r.y + r.height - radius},
                                {r.x + radius, r.y + radius}};
    const int seg = segments > 0 ? segments : Segments(radius, kPi / 2);
    for (int corner = 0; corner < 4; ++corner) {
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
    width = std::min(width, 0.5f * std::min(r.width, r.height));
    Rect in{r.x + width, r.y + width, r.width - 2 * width, r.height - 2 * width};
    // Both outlines share their corner segment count, so the band joins point to point.
    const int seg = Segments(std::max(radius, 1.0f), kPi / 2);
    std::vector<Vector2> outer = RoundedRectPoints(r, radius, seg);
    std::vector<Vector2> inner = RoundedRectPoints(in, std::max(0.0f, radius - width), seg);
    if (outer.size() != inner.size()) {
        FillRoundedRect(ctx, {r.x, r.y, r.width, width}, 0, c);
        FillRoundedRect(ctx, {r.x, r.y + r.height - width, r.width, width}, 0, c);
        FillRoundedRect(ctx, {r.x, r.y + width, width, r.height - 2 * width}, 0, c);
        FillRoundedRect(ctx, {r.x + r.width - width, r.y + width, width, r.height - 2 * width}, 0, c);
        return;
    }
    for (size_t i = 0; i < outer.size(); ++i) {
        size_t j = (i + 1) % outer.size();
        FillPolygon(ctx, {outer[i], outer[j], inner[j], inner[i]}, c);
    }
}

void FillDisc(UiDrawContext& ctx, Vector2 centre, float radius, const Color& c) {
    if (radius <= 0) return;
    const int seg = Segments(radius, 2 * kPi);
    std::vector<Vector2> pts;
    for (int k = 0; k < seg; ++k) {
        float a = 2 * kPi * static_cast<float>(k) / seg;
        pts.push_back(centre + Vector2(std::cos(a), std::sin(a)) * radius);
    }
    FillPolygon(ctx, pts, c);
}

void FillArc(UiDrawContext& ctx, Vector2 centre, float inner, float outer, float from, float to, const Color& c) {
    const int seg = Segments(outer, to - from);
    for (int k = 0; k < seg; ++k) {
        float a0 = from + (to - from) * static_cast<float>(k) / seg;
        float a1 = from + (to - from) * static_cast<float>(k + 1) / seg;
        Vector2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        FillPolygon(ctx, {centre + d0 * inner, centre + d0 * outer, centre + d1 * outer, centre + d1 * inner}, c);
    }
}

void Line(UiDrawContext& ctx, Vector2 a, Vector2 b, float width, const Color& c) {
    Vector2 d = b - a;
    float len = std::sqrt(d.x * d.x + d.y * d.y);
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
        float a = kPi / 2 + 2 * kPi * static_cast<float>(k) / 5;
        float b = a + kPi / 5;
        outerPts[k] = centre + Vector2(std::cos(a), std::sin(a)) * radius;
        innerPts[k] = centre + Vector2(std::cos(b), std::sin(b)) * (radius * inner);
    }
    std::vector<Vector2> pentagon(innerPts, innerPts + 5);
    FillPolygon(ctx, pentagon, c);
    for (int k = 0; k < 5; ++k) Triangle(ctx, innerPts[(k + 4) % 5], outerPts[k], innerPts[k], c);
}

}  // namespace sky::detail
