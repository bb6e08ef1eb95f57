#pragma once
// The root of a screen-space UI. Its children are laid out in canvas units against a
// reference resolution (1920x1080 by default) and scaled to the screen:
//   Expand              the whole reference area stays visible in either orientation (default)
//   Shrink              the reference area covers the screen (may crop)
//   MatchWidthOrHeight  blends between matching the width (0) and the height (1)
// Canvases draw in increasing sortingOrder over the 3D picture; the later one is on top.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace sky {

template <class T> class TypeBuilder;

enum class ScreenMatchMode { Expand, Shrink, MatchWidthOrHeight };
template <class E> struct EnumNames;
template <> struct EnumNames<ScreenMatchMode> {
    static constexpr const char* names[] = {"Expand", "Shrink", "MatchWidthOrHeight"};
};

class Canvas : public Component {
public:
    Vector2 referenceResolution{1920, 1080};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    // 0 matches the width, 1 the height (MatchWidthOrHeight only).
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit for a screen size.
    static float ScaleFactor(const Canvas& canvas, float screenWidth, float screenHeight);
    float scaleFactor() const;
    // The canvas's own rectangle in canvas units: (0, 0, screen / scaleFactor).
    Rect rect() const;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Canvas>& t);
};

}  // namespace sky
