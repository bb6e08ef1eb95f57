#pragma once
// The built-in requests of every control console (internal to platform/control), one group
// per file: frames and time, scenes and objects, console lines and stored settings, input.
#include "platform/control/ControlConsole.h"

namespace sky {

void AddBuiltinRequests(ControlConsole& console);

namespace control {
void AddFrameRequests(ControlConsole& console);   // step, run, time
void AddSceneRequests(ControlConsole& console);   // load, tree
void AddObjectRequests(ControlConsole& console);  // get, set, call
void AddStateRequests(ControlConsole& console);   // logs, settings
void AddInputRequests(ControlConsole& console);   // axis, key (until an input module replaces them)
}  // namespace control

}  // namespace sky
