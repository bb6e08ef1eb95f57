#pragma once
// A HUD widget that shows where harm came from: each registered source gets an arrow on a
// circle around the widget's centre, pointing towards the source as seen from above relative
// to the view (or the player) heading, fading out over fadeTime real seconds. A source that
// hits again refreshes its arrow; a destroyed source leaves its arrow at its last position.
#include "platform/core/Assets.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

#include <vector>

namespace sky {

class DamageIndicator : public Graphic {
public:
    // Arrow image pointing up; a plain triangle when empty.
    AssetRef<Sprite> arrowSprite;
    // Canvas units.
    Vector2 arrowSize{70, 90};
    float radius = 260;
    // Real seconds until an arrow has faded out.
    float fadeTime = 2;
    // Heading the arrows are relative to; the main camera when empty.
    Ref<Transform> player;

    struct Indicator {
        Ref<Transform> source;
        Vector3 lastPosition{0, 0, 0};
        float age = 0;
    };

    // Registers with the first active indicator of the world; does nothing without one.
    static void Register(World& world, Transform& source);
    // Adds or refreshes the arrow of a source.
    void Add(Transform& source);
    const std::vector<Indicator>& indicators() const { return m_indicators; }
    // Degrees clockwise from straight ahead (0) seen from above; 90 is to the right.
    float AngleOf(const Indicator& indicator) const;
    float AlphaOf(const Indicator& indicator) const;
    // The arrow's bounds in screen pixels (bottom-left origin), drawn from `screenRect` at
    // `scaleFactor` pixels per canvas unit, off the given panels (screen pixels) where it can be.
    Rect ArrowBounds(const Indicator& indicator, const Rect& screenRect, float scaleFactor,
                     const std::vector<Rect>& keepClear) const;

    DamageIndicator() { raycastTarget = false; color = Color{0.9f, 0.1f, 0.1f, 0.9f}; }
    void Update() override;
    void Draw(UiDrawContext& ctx, const Rect& screenRect, float groupAlpha) override;
    static void Reflect(TypeBuilder<DamageIndicator>& t);

private:
    // Canvas units from the centre to the arrow's middle: the radius, or the nearest distance
    // along the arrow's direction where it clears the panels and stays on screen.
    float PlacedRadius(float angleRadians, const Rect& screenRect, float scaleFactor, const std::vector<Rect>& keepClear) const;
    std::vector<Indicator> m_indicators;
};

}  // namespace sky
