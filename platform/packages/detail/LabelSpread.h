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

// Places the boxes in `order` (the most important first; indices into `wanted`). Each box keeps
// its wanted place, moved inside the screen, when that is clear of the boxes placed before it
// and of `blocked` (the markers themselves);
// otherwise it takes the nearest clear place a whole number of box heights up, or down past
// `skipDown` (the marker under a label), or a box width to either side. Boxes that find no
// clear place within `maxSteps` stay where they were wanted. Sizes in pixels, bottom-left origin.
inline std::vector<Rect> SpreadLabels(const std::vector<Rect>& wanted, const std::vector<size_t>& order,
                                      const std::vector<Rect>& blocked, float screenWidth, float screenHeight, float skipDown,
                                      int maxSteps = 6) {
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
        auto clear = [&](const Rect& r) {
            return std::none_of(done.begin(), done.end(), [&](size_t j) { return Overlap(r, placed[j], gap); }) &&
                   std::none_of(blocked.begin(), blocked.end(), [&](const Rect& b) { return Overlap(r, b, 0); });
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
        placed[i] = want;
        for (const Candidate& c : candidates) {
            Rect r{want.x + c.dx, want.y + c.dy, want.width, want.height};
            // A place pushed back inside the screen is another place: only whole moves count.
            if (r.x < 0 || r.y < 0 || r.x + r.width > screenWidth || r.y + r.height > screenHeight) continue;
            if (clear(r)) {
                placed[i] = r;
                break;
            }
        }
        done.push_back(i);
    }
    return placed;
}

}  // namespace sky::detail
