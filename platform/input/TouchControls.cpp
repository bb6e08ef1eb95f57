/*
 * Turns pointer events on on-screen controls into input for the world's InputSystem. The joystick
 * and the button hold a state there until they change it, so both also let go when disabled or
 * destroyed. They pass their instance ID as the holder, which keeps two controls on the same axis
 * or key apart. The pad holds nothing and only adds motion for the coming frame.
 */
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchJoystick.h"
#include "platform/input/TouchPad.h"

namespace sky {

// Joystick ------------------------------------------------------------------------------------

void TouchJoystick::Write(Vector2 v) {
    // m_value is kept even when an axis name is empty; that axis is just not written.
    auto& input = world().System<InputSystem>();
    m_value = v;
    uint64_t id = GetInstanceID();
    if (!horizontalAxisName.empty()) input.SetAxis(horizontalAxisName, v.x, InputSource::Touch, id);
    if (!verticalAxisName.empty()) input.SetAxis(verticalAxisName, v.y, InputSource::Touch, id);
}

void TouchJoystick::SetValue(Vector2 value) {
    // A NaN or infinite value is dropped and the previous deflection stays.
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) return;
    float len = glm::length(value);
    // Scaling by the length keeps the direction: (3, 4) has length 5 and becomes (0.6, 0.8), while
    // (0.3, 0.4) passes unchanged.
    Write(len > 1 ? value / len : value);
}

// The touch point becomes the stick's centre, so a touch starts at zero deflection wherever it
// lands.
void TouchJoystick::OnPointerDown(Vector2 position) {
    m_pressed = true;
    m_origin = position;
    SetValue(Vector2(0));
}

void TouchJoystick::OnDrag(Vector2 position) {
    if (!m_pressed) return;
    // A zero or negative range falls back to 1 to keep the division valid. With a range of 100, a
    // drag 50 to the right gives 0.5, and one of 150 gives 1.5, which SetValue cuts to 1.
    float range = movementRange > 0 ? movementRange : 1.0f;
    SetValue((position - m_origin) / range);
}

void TouchJoystick::OnPointerUp() {
    m_pressed = false;
    SetValue(Vector2(0));
}

void TouchJoystick::OnDisable() {
    // SetValue can deflect the stick without a touch, so the value is tested as well as the press.
    // An idle stick writes nothing.
    if (m_pressed || m_value != Vector2(0)) OnPointerUp();
}

void TouchJoystick::OnDestroy() {
    if (m_value != Vector2(0)) OnPointerUp();
}

void TouchJoystick::Reflect(TypeBuilder<TouchJoystick>& t) {
    t.Field("horizontalAxisName", &TouchJoystick::horizontalAxisName)
        .Field("verticalAxisName", &TouchJoystick::verticalAxisName)
        .Field("movementRange", &TouchJoystick::movementRange)
        .Field("knob", &TouchJoystick::knob)
        .Op("OnPointerUp", &TouchJoystick::OnPointerUp);
}

// Button --------------------------------------------------------------------------------------

void TouchButton::SetDownState() {
    // m_pressed pairs each press with one release: repeated downs, or an up without a down, send
    // nothing.
    if (m_pressed) return;
    m_pressed = true;
    auto& input = world().System<InputSystem>();
    // A code outside the key table presses no key, but the named button below still works.
    if (auto key = KeyCodeFromInt(keyCode); key && *key != KeyCode::None) input.PressKey(*key, InputSource::Touch, GetInstanceID());
    if (!buttonName.empty()) input.PressButton(buttonName, InputSource::Touch, GetInstanceID());
}

void TouchButton::SetUpState() {
    if (!m_pressed) return;
    m_pressed = false;
    auto& input = world().System<InputSystem>();
    if (auto key = KeyCodeFromInt(keyCode); key && *key != KeyCode::None) input.ReleaseKey(*key, InputSource::Touch, GetInstanceID());
    if (!buttonName.empty()) input.ReleaseButton(buttonName, InputSource::Touch, GetInstanceID());
}

// Leaves m_pressed alone, because the input system ends the tap itself and no SetUpState has to
// follow.
void TouchButton::Tap() {
    if (auto key = KeyCodeFromInt(keyCode); key && *key != KeyCode::None)
        world().System<InputSystem>().TapKey(*key, InputSource::Touch, GetInstanceID());
}

// If both hooks run, the second finds m_pressed false and does nothing.
void TouchButton::OnDisable() { SetUpState(); }
void TouchButton::OnDestroy() { SetUpState(); }

void TouchButton::Reflect(TypeBuilder<TouchButton>& t) {
    t.Field("keyCode", &TouchButton::keyCode)
        .Field("buttonName", &TouchButton::buttonName)
        .Op("SetDownState", &TouchButton::SetDownState)
        .Op("SetUpState", &TouchButton::SetUpState)
        .Op("Tap", &TouchButton::Tap);
}

// Pad -----------------------------------------------------------------------------------------

void TouchPad::OnPointerDown(Vector2 position) {
    m_pressed = true;
    m_last = position;
}

void TouchPad::OnDrag(Vector2 position) {
    // Returning before m_last is updated lets the next finite drag measure from the last accepted
    // position.
    if (!m_pressed || !std::isfinite(position.x) || !std::isfinite(position.y)) return;
    // The distance is taken from the previous event, not the start of the touch: moving from x =
    // 100 to 130 at sensitivity 0.1 adds 3. Without the update of m_last, the same travel would
    // count again on the next drag.
    Vector2 d = (position - m_last) * sensitivity;
    m_last = position;
    auto& input = world().System<InputSystem>();
    if (!horizontalAxisName.empty()) input.AddAxisDelta(horizontalAxisName, d.x, InputSource::Touch);
    if (!verticalAxisName.empty()) input.AddAxisDelta(verticalAxisName, d.y, InputSource::Touch);
}

// No axis needs resetting, unlike the joystick, since deltas don't outlast their frame.
void TouchPad::OnPointerUp() { m_pressed = false; }

void TouchPad::Reflect(TypeBuilder<TouchPad>& t) {
    t.Field("horizontalAxisName", &TouchPad::horizontalAxisName)
        .Field("verticalAxisName", &TouchPad::verticalAxisName)
        .Field("sensitivity", &TouchPad::sensitivity)
        .Op("OnPointerUp", &TouchPad::OnPointerUp);
}

}  // namespace sky
