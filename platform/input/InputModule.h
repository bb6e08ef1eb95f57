#pragma once
// Registers the input module: the on-screen controls (TouchJoystick, TouchButton, TouchPad)
// and the console requests
//   {"op": "axis", "name": "Horizontal", "value": 1.0}        holds a value until changed
//   {"op": "key", "key": "Space" | 32, "action": "tap" | "down" | "up"}
// ("tap" holds the key for exactly one frame). Calling it again is harmless.
namespace sky {
class Registry;
void RegisterInputModule(Registry& registry);
}  // namespace sky
