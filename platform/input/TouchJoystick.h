#pragma once
// An on-screen stick: the HUD forwards pointer events to it and it holds two axes (by default
// "Horizontal" and "Vertical") at the pointer's offset from where the touch began, divided by
// movementRange and clamped to the unit circle. Letting go, disabling or destroying it
// returns both axes to 0. The UI hands it positions in canvas units, so a full deflection is
// the same share of the stick at every screen size, and places `knob` at the deflection.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace sky {

class TouchJoystick final : public Component {
public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    // Pointer travel for a full deflection: canvas units when the UI drives it (pixels of the
    // reference resolution), pixels when called directly.
    float movementRange = 100;
    // Optional: the knob drawn on the stick. The UI sets its anchored position to the
    // deflection times movementRange every frame, so it follows the finger and rests at the
    // stick's centre (its anchored position at rest is (0, 0)).
    Ref<GameObject> knob;

    // Screen positions in pixels.
    void OnPointerDown(Vector2 position);
    void OnDrag(Vector2 position);
    void OnPointerUp();
    // Deflection in -1..1 per axis, clamped to the unit circle.
    void SetValue(Vector2 value);
    Vector2 value() const { return m_value; }
    bool isPressed() const { return m_pressed; }

    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<TouchJoystick>& t);

private:
    void Write(Vector2 v);
    Vector2 m_origin{0, 0};
    Vector2 m_value{0, 0};
    bool m_pressed = false;
};

}  // namespace sky
