#pragma once
// A HUD widget that draws a small health bar above the head of every damaged, living enemy in
// view (both kinds, from the EnemyRoster). Put it on a full-screen rect of a HUD canvas. Bars
// are canvas units (scaled with the canvas) and show for `showSeconds` game seconds after the
// enemy's last loss of health, so a crowd does not clutter the screen.
#include "platform/core/Math.h"
#include "platform/ui/Graphic.h"

#include <unordered_map>
#include <vector>

namespace sky {
class Camera;
}

namespace skyline {

class EnemyHealthBars : public sky::Graphic {
public:
    // The view bars are projected with; the main camera when empty.
    sky::Ref<sky::Camera> camera;
    // Canvas units.
    sky::Vector2 barSize{70, 9};
    // Metres above the enemy's origin.
    float headHeight = 2.15f;
    // Enemies farther than this from the camera get no bar (metres).
    float maxDistance = 40;
    float showSeconds = 4;
    sky::Color fillColor{0.9f, 0.15f, 0.1f, 1};
    sky::Color backColor{0, 0, 0, 0.6f};

    struct Bar {
        sky::Vector2 screen{0, 0};  // pixels, bottom-left origin: the bar's centre
        float fraction = 1;         // health left, 0..1
    };
    // The bars of the latest Refresh (for tests and the console).
    const std::vector<Bar>& bars() const { return m_bars; }
    void Refresh(float screenWidth, float screenHeight);

    EnemyHealthBars() { raycastTarget = false; }
    void Draw(sky::UiDrawContext& ctx, const sky::Rect& screenRect, float groupAlpha) override;
    static void Reflect(sky::TypeBuilder<EnemyHealthBars>& t);

private:
    struct Seen {
        float fraction = 1;
        double changedAt = -1e9;
    };
    void Consider(const sky::Component& enemy, float fraction, sky::Camera& cam, float width, float height);
    std::vector<Bar> m_bars;
    std::unordered_map<uint64_t, Seen> m_seen;  // by enemy instance id
};

}  // namespace skyline
