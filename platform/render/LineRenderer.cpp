/*
 * Turns a list of points into a ribbon of quads that is rebuilt for the camera position at each
 * Collect. The setters only edit the stored points; Collect copies them, brings the copy into
 * world space, closes it if asked, and appends six vertices per segment to the frame's dynamic
 * list for the material. Width and colour run from the start values to the end values along the
 * way.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderFrame.h"

namespace sky {

void LineRenderer::SetPositionCount(int count) {
    count = std::max(0, count);
    // The last point is copied out before resize, which may move the storage it lives in.
    Vector3 fill = positions.empty() ? Vector3(0) : positions.back();
    positions.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) {
        if (!m_warned) LogWarning("LineRenderer on '" + gameObject().name() + "': position index " + std::to_string(index) +
                                  " is outside 0.." + std::to_string(positionCount() - 1));
        m_warned = true;
        return;
    }
    positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0);
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::Collect(FrameBuilder& frame) {
    size_t n = positions.size();
    if (n < 2) return;
    std::vector<Vector3> pts(positions);
    if (!useWorldSpace)
        for (auto& p : pts) p = transform().TransformPoint(p);
    // Repeating the first point gives n points n segments; the closing point carries the end width
    // and colour.
    if (loop) pts.push_back(pts.front());
    const Material& mat = sharedMaterial();
    auto& out = frame.Dynamic(mat);
    Vector3 eye = frame.cameraPosition();
    auto mul = [&](const Color& c) { return Color{c.r * mat.color.r, c.g * mat.color.g, c.b * mat.color.b, c.a * mat.color.a}; };
    size_t last = pts.size() - 1;
    // The direction runs from the previous to the next point, clamped at the ends. Both quads that
    // meet at an inner point get the same side vector there, so the ribbon has no gap at a bend.
    // The cross product with the view direction turns its flat side to the camera.
    auto sideAt = [&](size_t i) {
        Vector3 dir = pts[std::min(i + 1, last)] - pts[i > 0 ? i - 1 : 0];
        Vector3 side = glm::cross(dir, eye - pts[i]);
        return Vec::Normalized(side);
    };
    for (size_t i = 0; i < last; ++i) {
        // Progress counts points, not distance: with five points each segment covers a quarter of
        // the blend, however long it is.
        float t0 = static_cast<float>(i) / last, t1 = static_cast<float>(i + 1) / last;
        // Half the width goes to each side of the line, so 0.1 becomes 0.05 either way.
        float w0 = Mathf::Lerp(startWidth, endWidth, t0) * widthMultiplier * 0.5f;
        float w1 = Mathf::Lerp(startWidth, endWidth, t1) * widthMultiplier * 0.5f;
        auto lerpC = [&](float t) {
            return mul({Mathf::Lerp(startColor.r, endColor.r, t), Mathf::Lerp(startColor.g, endColor.g, t),
                        Mathf::Lerp(startColor.b, endColor.b, t), Mathf::Lerp(startColor.a, endColor.a, t)});
        };
        Color c0 = lerpC(t0), c1 = lerpC(t1);
        Vector3 s0 = sideAt(i) * w0, s1 = sideAt(i + 1) * w1;
        DynamicVertex a{pts[i] - s0, c0, {0, 0}}, b{pts[i] + s0, c0, {0, 1}};
        DynamicVertex c{pts[i + 1] - s1, c1, {1, 0}}, d{pts[i + 1] + s1, c1, {1, 1}};
        out.insert(out.end(), {a, c, d, a, d, b});
    }
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
}

}  // namespace sky
