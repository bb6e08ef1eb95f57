#pragma once
// The touch-input layer of a world: named axes and key codes merged from every input source
// (keyboard and mouse in the window, gamepads, on-screen controls, scripts and the console).
//
// Sources feed events at any time between frames; the frame's input poll (stage 1) applies
// them in order and fixes the state every reader sees for the whole frame, fixed steps
// included. A key went down (or up) in a frame when it changed from released to held (or
// back) at that frame's poll: GetKeyDown is true in exactly one frame per press. A key is
// held while any source holds it.
//
// Axes: "Horizontal" and "Vertical" (-1..1; keyboard WASD/arrows, gamepad left stick, touch
// joystick, scripts), "Mouse X" and "Mouse Y" (mouse motion 0.1 per pixel while mouse look is
// on, gamepad right stick, touch pad, scripts), "Mouse ScrollWheel", and any axis an
// on-screen control defines.
//
// Mouse look: the mouse turns the view only while its right button is held or while the
// pointer is captured for play. A left click that no widget took captures it when capture is
// allowed (the UI allows it while the look pad of a play screen is uncovered) and presses
// nothing; captured, the pointer is hidden, the left and right buttons are Mouse0 and Mouse1,
// and F1, Escape, losing focus or capture no longer being allowed (a panel or menu came up)
// let it go. Uncaptured, the right button only looks; the left button is Mouse0 where capture
// is not allowed. Mouse events that SDL emulates from touches are ignored: the window hands
// touches to the UI as fingers.
// A held value (stick, joystick, script) stays until its source changes it; motion deltas
// count for the frame they arrive in. GetAxis smooths the keyboard's digital values
// (sensitivity and gravity 3 per second, snapping on reversal); GetAxisRaw does not. The
// merged value is the sum of the frame's deltas and the held value of largest magnitude.
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/input/KeyCode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace sky {

enum class InputSource : uint8_t { Keyboard, Mouse, Gamepad, Touch, Script };

class InputSystem final : public Subsystem {
public:
    explicit InputSystem(World& world);
    ~InputSystem() override;

    void PollInput() override;

    // Feeding --------------------------------------------------------------------------------
    // From the window host: keyboard, mouse, game controller and focus events.
    void HandleSdlEvent(const SDL_Event& event);
    // `holder` tells apart several controls of one source (two on-screen buttons of one key).
    void PressKey(KeyCode key, InputSource source, uint64_t holder = 0);
    void ReleaseKey(KeyCode key, InputSource source, uint64_t holder = 0);
    // Held for exactly one frame: down at the next poll, up at the one after.
    void TapKey(KeyCode key, InputSource source = InputSource::Script, uint64_t holder = 0);
    // Named virtual buttons ("Jump", "Fire1"...) pressed by on-screen controls.
    void PressButton(std::string_view name, InputSource source, uint64_t holder = 0);
    void ReleaseButton(std::string_view name, InputSource source, uint64_t holder = 0);
    // A held axis value, kept until changed. Unknown axes are defined on first use.
    void SetAxis(std::string_view name, float value, InputSource source, uint64_t holder = 0);
    // Motion for the coming frame only (mouse, touch pad).
    void AddAxisDelta(std::string_view name, float delta, InputSource source);
    void SetMousePosition(Vector2 pixels);

    // Pointer capture for play (see Mouse look above). The window host keeps the pointer's
    // events away from the UI while it is captured.
    void SetPointerCaptureAllowed(bool allowed);
    bool pointerCaptureAllowed() const { return m_captureAllowed; }
    bool pointerCaptured() const { return m_captured; }
    void ReleasePointerCapture();
    // Drops everything a source holds (focus lost, a control hidden, a gamepad unplugged).
    void ReleaseSource(InputSource source);

    // Axes known without a control defining them, plus defined ones.
    bool IsKnownAxis(std::string_view name) const;
    void DefineAxis(std::string_view name, bool bounded);

    // Reading (the frame's state) -------------------------------------------------------------
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    // Virtual buttons: "Jump" (Space), "Fire1" (LeftControl, Mouse0), "Fire2" (LeftAlt,
    // Mouse1), "Submit" (Return), "Cancel" (Escape), and any name on-screen controls press.
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    Vector2 mousePosition() const { return m_mousePosition; }

    struct Impl;

private:
    World& m_world;
    std::unique_ptr<Impl> m_impl;
    Vector2 m_mousePosition{0, 0};
    bool m_captureAllowed = false;
    bool m_captured = false;
    bool m_rightLook = false;  // the right button is held without capture
    void CapturePointer();
};

// Shorthands on the current world's input system (created on first use).
namespace Input {
float GetAxis(std::string_view name);
float GetAxisRaw(std::string_view name);
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
bool GetButton(std::string_view name);
bool GetButtonDown(std::string_view name);
bool GetButtonUp(std::string_view name);
Vector2 mousePosition();
InputSystem& System();
}  // namespace Input

}  // namespace sky
