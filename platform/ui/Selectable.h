#pragma once
// The base of widgets the pointer operates (buttons, sliders, toggles, on-screen controls):
// the interactable switch, the colour-tint transition of a target graphic and the pointer
// hooks the UI calls. A widget responds only when it is interactable, active and every canvas
// group above allows interaction.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace sky {

template <class T> class TypeBuilder;
template <class S> class RecordBuilder;
class Graphic;

struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Seconds of real time the tint takes to change.
    float fadeDuration = 0.1f;
    static void Reflect(RecordBuilder<ColorBlock>& r);
};

class Selectable : public Component {
public:
    bool interactable = true;
    // Tinted by the transition; the Graphic on this object when empty.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    bool IsInteractable() const;
    void SetInteractable(bool value) { interactable = value; }
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }

    // Pointer hooks, positions in screen pixels. The UI captures the pointer from Down to Up.
    virtual void OnPointerDown(const Vector2& /*screen*/) {}
    virtual void OnDrag(const Vector2& /*screen*/) {}
    // `inside`: the pointer is released over this widget.
    virtual void OnPointerUp(const Vector2& /*screen*/, bool /*inside*/) {}
    // Pressing by name (the control console's "click"); false when it cannot respond now.
    virtual bool Press() { return false; }

    void SetPressed(bool p) { m_pressed = p; }
    void SetHovered(bool h) { m_hovered = h; }

    void Awake() override;
    void Update() override;
    static void Reflect(TypeBuilder<Selectable>& t);

private:
    Color m_from = Color::White(), m_to = Color::White();
    float m_fade = 1;  // 0..1 progress of the current tint change
    bool m_pressed = false;
    bool m_hovered = false;
};

}  // namespace sky
