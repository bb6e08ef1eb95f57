#pragma once
// A value between minValue and maxValue (whole numbers optional), shown by a fill rectangle
// and a handle, set by dragging along its rectangle or by code. onValueChanged fires when the
// value changes, whoever changed it.
#include "platform/core/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace sky {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <class E> struct EnumNames;
template <> struct EnumNames<SliderDirection> {
    static constexpr const char* names[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    // Stretched from the start to the value.
    Ref<RectTransform> fillRect;
    // Placed at the value.
    Ref<RectTransform> handleRect;
    SceneEvent onValueChanged;

    // The value, clamped to the range and rounded when wholeNumbers (also after a raw write of
    // the field by a scene or the console).
    float value() const;
    void SetValue(float v);
    // Sets without firing onValueChanged.
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(const Vector2& screen) override;
    void OnDrag(const Vector2& screen) override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    static void Reflect(TypeBuilder<Slider>& t);

private:
    float Clamp(float v) const;
    void SetFromPointer(const Vector2& screen);
    void UpdateVisuals();
    float m_value = 0;
    float m_notified = 0;
};

}  // namespace sky
