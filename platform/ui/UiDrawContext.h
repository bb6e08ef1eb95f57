#pragma once
// What a Graphic draws with during the UI pass. Positions are screen pixels (bottom-left
// origin); colours are straight (not premultiplied) RGBA. Valid only inside Graphic::Draw or a
// UiEffect's Begin/End.
#include "platform/core/Math.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace sky {

class RenderBackend;

// A dissolve of everything drawn between BeginDissolve and EndDissolve: at factor 0 nothing is
// gone, at 1 everything; a front sweeps across the screen behind a glowing, slightly ragged
// edge, so what lies beneath is never mixed into it pixel by pixel.
struct DissolveParams {
    float factor = 0;
    float edgeWidth = 0.08f;
    float softness = 0.5f;
    Color edgeColor{1, 0.6f, 0.15f, 1};
    // Screen pixels per noise cell of the ragged edge.
    float noiseScale = 28;
};

class UiDrawContext {
public:
    virtual ~UiDrawContext() = default;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // Screen pixels per canvas unit of the canvas being drawn.
    virtual float scaleFactor() const = 0;

    virtual void FillRect(const Rect& r, const Color& c) = 0;
    // uv (0,0) is the texture's bottom-left corner.
    virtual void DrawImage(const Rect& r, const std::shared_ptr<Texture>& tex, Vector2 uvMin, Vector2 uvMax, const Color& c) = 0;
    // Four corners counter-clockwise from bottom-left, with their uvs.
    virtual void DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const std::shared_ptr<Texture>& tex, const Color& c) = 0;
    // A convex fan around the first point.
    virtual void FillConvex(const std::vector<Vector2>& points, const std::vector<Vector2>& uvs,
                            const std::shared_ptr<Texture>& tex, const Color& c) = 0;
    // A band `width` pixels wide centred on the polyline, one piece with smooth edges (rings and
    // outlines built of separate quads show seams where their edges meet); `closed` joins the
    // last point back to the first. This fallback draws one quad per segment.
    virtual void StrokePolyline(const std::vector<Vector2>& points, bool closed, float width, const Color& c) {
        const size_t n = points.size();
        if (n < 2 || width <= 0) return;
        const std::vector<Vector2> uvs(4, Vector2(0.5f));
        for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i) {
            Vector2 a = points[i], b = points[(i + 1) % n], d = b - a;
            float len = std::sqrt(d.x * d.x + d.y * d.y);
            if (len <= 0) continue;
            Vector2 side = Vector2(-d.y, d.x) / len * (0.5f * width);
            FillConvex({a - side, b - side, b + side, a + side}, uvs, nullptr, c);
        }
    }
    // Text runs laid out in the rectangle (sizes in screen pixels).
    struct TextLayout {
        float size = 36;
        int alignment = 0;  // TextAnchor
        bool wrap = true;
        bool bold = false, italic = false;
    };
    virtual void DrawText(const Rect& r, const std::vector<TextRun>& runs, const Color& color, const TextLayout& layout) = 0;

    virtual void BeginDissolve(const DissolveParams& params) = 0;
    virtual void EndDissolve() = 0;
};

}  // namespace sky
