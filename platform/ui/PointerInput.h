#pragma once
// Pointer input that does not come from the window: the control console's "tap" and
// "pointer" requests, the autoplay bot and tests. Each event goes through
// Screen::DispatchPointer exactly as the window's touch contacts do, so layers, hit-testing in
// draw order, widgets and the on-screen controls (stick, look pad, buttons) see it as they
// see a finger. Like a finger, a press that nothing on screen takes reaches no key: it is not
// a mouse click and presses no Mouse0.
//
// Positions are screen pixels, bottom-left origin: the coordinates of the "ui" console
// answer's rects. Call between frames (as the window delivers events): widget clicks run at
// once, on-screen controls hand their keys and axes to the input system for the next frame's
// poll, so a tap on an on-screen button is one press that the next frame sees go down.
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Screen.h"

#include <string>

namespace sky {

class GameObject;
class World;

// The pointer id of Tap: apart from finger ids a script would choose and from the mouse (-1).
inline constexpr int kTapPointerId = 0x7ffffff0;

struct PointerOutcome {
    // Something on screen took the event (a widget, an on-screen control, a blocking graphic
    // or a layer such as a full-screen ad).
    bool taken = false;
    // The object that took it; empty when nothing did, when a layer did, or once destroyed.
    Ref<GameObject> target;
    // Its path from its scene root ("HUD/HudCanvas/PausePanel/Resume"); empty without one.
    std::string targetPath;
    // True when a layer (drawn above every canvas) took the event.
    bool layer = false;
};

// One pointer event: down, move or up of pointer `pointerId` at `screen`. Keep one id from its
// down to its up; several ids may be down at once (multi-touch).
PointerOutcome InjectPointer(World& world, PointerEvent::Kind kind, Vector2 screen, int pointerId);

// A press and release at `screen` with pointer kTapPointerId. The outcome is the press's: the
// object that took the press, whether or not the release landed on it.
PointerOutcome Tap(World& world, Vector2 screen);

}  // namespace sky
