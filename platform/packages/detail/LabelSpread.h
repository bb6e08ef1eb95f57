#pragma once
// Spreads the HUD markers' labels so that none is drawn over another: markers of a group of
// enemies stand close together on screen, and targets behind the camera are pinned to the same
// spot of the border. Module internal.
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace sky::detail {

inline bool Overlap(const Rect& a, const Rect& b, float gap) {
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap && b.y < a.y + a.height + gap;
}

// Whether the segment a-b passes through the inside of r (touching its border does not count).
inline bool SegmentCrosses(Vector2 a, Vector2 b, const Rect& r) {
    float t0 = 0, t1 = 1;
    const Vector2 d = b - a;
    const float lo[2] = {r.x, r.y}, hi[2] = {r.x + r.width, r.y + r.height}, p[2] = {a.x, a.y}, v[2] = {d.x, d.y};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(v[k]) < 1e-6f) {
            if (p[k] <= lo[k] || p[k] >= hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - p[k]) / v[k], tb = (hi[k] - p[k]) / v[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 >= t1) return false;
    }
    return true;
}

// The thin line that ties a label moved off its marker back to it, from the diamond's rim
// (`markerSize` across) to the nearest point of the label's facing edge; empty when the label
// sits near enough its home place above the marker to need none. A straight line that would
// cross one of `walls` (the HUD's panels) turns once instead, running level from the marker
// past the panel's side first. `clear` tells whether the line found keeps off every wall.
inline std::vector<Vector2> TieLine(Vector2 marker, const Rect& label, float markerSize, const std::vector<Rect>& walls,
                                    bool* clear = nullptr) {
    if (clear) *clear = true;
    const Vector2 home{marker.x, marker.y + markerSize * 0.6f + label.height * 0.5f};
    if (glm::length(label.center() - home) <= label.height * 1.5f) return {};
    const float rim = markerSize * 0.6f;
    const Vector2 to{std::clamp(marker.x, label.x, label.x + label.width), label.center().y > marker.y ? label.y : label.y + label.height};
    const Vector2 dir = to - marker;
    const float len = glm::length(dir);
    if (len <= rim) return {};
    auto crossesAny = [&](Vector2 a, Vector2 b) {
        return std::any_of(walls.begin(), walls.end(), [&](const Rect& w) { return SegmentCrosses(a, b, w); });
    };
    const Vector2 from = marker + dir * (rim / len);
    if (!crossesAny(from, to)) return {from, to};
    // Level with the marker to just past a side of the panel in the way, then to the label.
    const float pad = std::max(2.0f, markerSize * 0.2f);
    for (const Rect& w : walls) {
        if (!SegmentCrosses(from, to, w)) continue;
        for (float x : {label.center().x < w.center().x ? w.x - pad : w.x + w.width + pad,
                        label.center().x < w.center().x ? w.x + w.width + pad : w.x - pad}) {
            const Vector2 start{marker.x + (x < marker.x ? -rim : rim), marker.y}, corner{x, marker.y};
            if ((corner.x - start.x) * (x - marker.x) < 0) continue;  // the corner is inside the diamond
            if (!crossesAny(start, corner) && !crossesAny(corner, to)) return {start, corner, to};
        }
    }
    if (clear) *clear = false;
    return {from, to};
}

// Places the boxes in `order` (the most important first; indices into `wanted`). Each box keeps
// its wanted place, moved inside the screen, when that is clear of the boxes placed before it
// and of `blocked` (the markers themselves);
// otherwise it takes the nearest clear place a whole number of box heights up, or down past
// `skipDown` (the marker under a label), or a box width to either side. Boxes that find no
// clear place within `maxSteps` stay where they were wanted. Sizes in pixels, bottom-left origin.
// With `anchors` (each box's marker, `markerSize` across), a place whose tie line would cross
// one of `walls` (the HUD's panels) is not clear either: a line over the countdown reads as
// part of it. Places a few box widths aside are tried last, for a marker over a panel.
inline std::vector<Rect> SpreadLabels(const std::vector<Rect>& wanted, const std::vector<size_t>& order,
                                      const std::vector<Rect>& blocked, float screenWidth, float screenHeight, float skipDown,
                                      const std::vector<Vector2>& anchors = {}, const std::vector<Rect>& walls = {},
                                      float markerSize = 0, int maxSteps = 6) {
    auto inside = [&](Rect r) {
        r.x = std::clamp(r.x, 0.0f, std::max(0.0f, screenWidth - r.width));
        r.y = std::clamp(r.y, 0.0f, std::max(0.0f, screenHeight - r.height));
        return r;
    };
    std::vector<Rect> placed(wanted.size());
    std::vector<size_t> done;
    done.reserve(order.size());
    for (size_t i : order) {
        const Rect want = inside(wanted[i]);
        const float gap = want.height * 0.1f;
        auto clear = [&](const Rect& r, bool lineClear) {
            if (std::any_of(done.begin(), done.end(), [&](size_t j) { return Overlap(r, placed[j], gap); }) ||
                std::any_of(blocked.begin(), blocked.end(), [&](const Rect& b) { return Overlap(r, b, 0); }))
                return false;
            if (!lineClear || i >= anchors.size()) return true;
            bool lineKeepsOff = true;
            TieLine(anchors[i], r, markerSize, walls, &lineKeepsOff);
            return lineKeepsOff;
        };
        // Candidates by how far they move the label from its marker: rows above and below first
        // (a column of labels reads top to bottom), then the same rows a box width aside.
        struct Candidate {
            float dx, dy, cost;
        };
        std::vector<Candidate> candidates;
        const float rowStep = want.height + gap, sideStep = want.width + gap;
        for (int side = -1; side <= 1; ++side)
            for (int row = -maxSteps; row <= maxSteps; ++row) {
                const float dy = row > 0 ? row * rowStep : row < 0 ? row * rowStep - skipDown : 0.0f;
                const float dx = static_cast<float>(side) * sideStep;
                candidates.push_back({dx, dy, std::fabs(dy) + std::fabs(dx) * 1.5f});
            }
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
        if (!walls.empty()) {
            const size_t near = candidates.size();
            for (int side = 2; side <= 4; ++side)
                for (int sign : {-1, 1})
                    for (int row = -maxSteps; row <= maxSteps; ++row) {
                        const float dy = row > 0 ? row * rowStep : row < 0 ? row * rowStep - skipDown : 0.0f;
                        const float dx = static_cast<float>(side * sign) * sideStep;
                        candidates.push_back({dx, dy, std::fabs(dy) + std::fabs(dx) * 1.5f});
                    }
            std::stable_sort(candidates.begin() + static_cast<std::ptrdiff_t>(near), candidates.end(),
                             [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
        }
        placed[i] = want;
        // A marker that stands on a panel has no line clear of it: the nearest clear place then.
        bool found = false;
        for (bool lineClear : {!walls.empty(), false}) {
            for (const Candidate& c : candidates) {
                Rect r{want.x + c.dx, want.y + c.dy, want.width, want.height};
                // A place pushed back inside the screen is another place: only whole moves count.
                if (r.x < 0 || r.y < 0 || r.x + r.width > screenWidth || r.y + r.height > screenHeight) continue;
                if (clear(r, lineClear)) {
                    placed[i] = r;
                    found = true;
                    break;
                }
            }
            if (found || !lineClear) break;
        }
        done.push_back(i);
    }
    return placed;
}

}  // namespace sky::detail
