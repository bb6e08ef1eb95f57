#pragma once
// A polyline drawn as a camera-facing ribbon: ropes, aim lines, trails.
#include "platform/render/Renderer.h"

#include <vector>

namespace sky {

class LineRenderer : public Renderer {
public:
    // Points of the line; world space when useWorldSpace, else the object's local space.
    std::vector<Vector3> positions;
    bool useWorldSpace = true;
    bool loop = false;
    // World units across the ribbon at the first and the last point.
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    float widthMultiplier = 1;
    Color startColor = Color::White();
    Color endColor = Color::White();

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with copies of the last point (or the origin) or shrinks from the end; negative is 0.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored (logged once per renderer).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& points) { positions = points; }

    void Collect(FrameBuilder& frame) override;
    static void Reflect(TypeBuilder<LineRenderer>& t);

private:
    bool m_warned = false;
};

}  // namespace sky
