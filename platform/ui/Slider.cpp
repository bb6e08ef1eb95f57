/*
 * Keeps a number in a range and mirrors it into the anchors of the fill and handle rectangles.
 * Pointer presses and drags become a 0..1 fraction, then a value through SetValue, which stores
 * it, redraws and fires the event on a change. m_notified holds the value last accounted for, so
 * Update can spot a raw write of m_value and report it without repeating what SetValue already
 * reported.
 */
#include "platform/ui/Slider.h"

#include "platform/reflect/Registry.h"

#include <cmath>

namespace sky {

float Slider::Clamp(float v) const {
    // std::clamp needs lo <= hi, so a range given backwards (10 to 0) is put in order first. NaN
    // would pass through the clamp and becomes the low end.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const { return Clamp(m_value); }

void Slider::SetValueWithoutNotify(float v) {
    m_value = Clamp(v);
    // Moving m_notified along keeps the next Update from seeing a difference and firing.
    m_notified = m_value;
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float before = value();
    m_value = Clamp(v);
    m_notified = m_value;
    UpdateVisuals();
    if (m_value != before) onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
    float range = maxValue - minValue;
    // The signed range makes a backwards one work: from 10 to 0, the value 7.5 gives -2.5 / -10 =
    // 0.25. A range of no width gives 0.
    return std::fabs(range) < 1e-9f ? 0.0f : Mathf::Clamp01((value() - minValue) / range);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(t)); }

void Slider::SetFromPointer(const Vector2& screen) {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    float t = 0;
    switch (direction) {
    case SliderDirection::LeftToRight: t = r.width > 0 ? (screen.x - r.x) / r.width : 0; break;
    case SliderDirection::RightToLeft: t = r.width > 0 ? 1 - (screen.x - r.x) / r.width : 0; break;
    case SliderDirection::BottomToTop: t = r.height > 0 ? (screen.y - r.y) / r.height : 0; break;
    case SliderDirection::TopToBottom: t = r.height > 0 ? 1 - (screen.y - r.y) / r.height : 0; break;
    }
    // A drag past either end gives a fraction outside 0..1, which is clamped there.
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const Vector2& screen) { SetFromPointer(screen); }
void Slider::OnDrag(const Vector2& screen) { SetFromPointer(screen); }

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = horizontal ? 0 : 1;
    if (RectTransform* fill = fillRect.Get()) {
        // At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed. The other axis is left
        // as authored.
        fill->anchorMin[axis] = reverse ? 1 - t : 0;
        fill->anchorMax[axis] = reverse ? 1 : t;
        fill->anchoredPosition[axis] = 0;
        fill->sizeDelta[axis] = 0;
    }
    if (RectTransform* handle = handleRect.Get()) {
        float p = reverse ? 1 - t : t;
        handle->anchorMin[axis] = p;
        handle->anchorMax[axis] = p;
        handle->anchoredPosition[axis] = 0;
    }
}

void Slider::Awake() {
    Selectable::Awake();
    m_value = Clamp(m_value);
    // The starting value counts as already reported, so loading fires nothing.
    m_notified = m_value;
    UpdateVisuals();
}

void Slider::Update() {
    Selectable::Update();
    // A raw write of the field (scene file, console) is clamped here and reported once.
    float v = Clamp(m_value);
    m_value = v;
    if (v != m_notified) {
        m_notified = v;
        onValueChanged.Invoke();
    }
}

void Slider::LateUpdate() { UpdateVisuals(); }

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::m_value)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::SetValue);
}

}  // namespace sky
