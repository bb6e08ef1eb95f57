/*
 * Lets the control console drive input and makes the touch controls known to the registry. Both
 * request handlers check their fields first and throw ControlError on a bad one, so a refused
 * request queues no input. Accepted requests go to the InputSystem of the given World as
 * InputSource::Script and only join its queue, so game code sees them after the next PollInput.
 * The answer echoes what was accepted, not the resulting input state.
 */
#include "platform/input/InputModule.h"

#include "platform/control/ControlConsole.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchJoystick.h"
#include "platform/input/TouchPad.h"
#include "platform/reflect/Registry.h"

#include <cmath>

namespace sky {

namespace {

void AxisRequest(World& world, const nlohmann::json& req, nlohmann::json& answer) {
    if (!req.contains("name") || !req["name"].is_string()) throw ControlError("'name' (an axis name) is required");
    if (!req.contains("value") || !req["value"].is_number()) throw ControlError("'value' (a number) is required");
    std::string name = req["name"].get<std::string>();
    double value = req["value"].get<double>();
    auto& input = world.System<InputSystem>();
    if (!input.IsKnownAxis(name)) throw ControlError("unknown axis '" + name + "'");
    if (!std::isfinite(value)) throw ControlError("'value' must be a finite number");
    // Only these two names have a range here. Another known axis takes any finite number, so 2.5
    // passes for Mouse X and fails for Vertical.
    if ((name == "Horizontal" || name == "Vertical") && std::fabs(value) > 1.0)
        throw ControlError("'value' of axis '" + name + "' must be between -1 and 1");
    input.SetAxis(name, static_cast<float>(value), InputSource::Script);
    answer["name"] = name;
    answer["value"] = value;
}

void KeyRequest(World& world, const nlohmann::json& req, nlohmann::json& answer) {
    if (!req.contains("key")) throw ControlError("'key' (a key name or code) is required");
    const auto& k = req["key"];
    std::optional<KeyCode> key;
    if (k.is_string()) {
        key = KeyCodeFromName(k.get<std::string>());
        if (!key) throw ControlError("unknown key '" + k.get<std::string>() + "'");
    } else if (k.is_number_integer()) {
        int64_t code = k.get<int64_t>();
        // The range test comes before the narrowing cast, so a code too large for int ends as
        // unknown instead of wrapping to some other key.
        if (code >= INT32_MIN && code <= INT32_MAX) key = KeyCodeFromInt(static_cast<int>(code));
        if (!key) throw ControlError("unknown key code " + std::to_string(code));
    } else {
        // 32 is accepted but 32.0 is not, because the parser stores a number with a decimal point
        // as floating point.
        throw ControlError("'key' must be a key name or an integer code");
    }
    if (!req.contains("action") || !req["action"].is_string())
        throw ControlError("'action' (\"tap\", \"down\" or \"up\") is required");
    std::string action = req["action"].get<std::string>();
    auto& input = world.System<InputSystem>();
    if (action == "tap") input.TapKey(*key, InputSource::Script);
    else if (action == "down") input.PressKey(*key, InputSource::Script);
    else if (action == "up") input.ReleaseKey(*key, InputSource::Script);
    else throw ControlError("'action' must be \"tap\", \"down\" or \"up\", not \"" + action + "\"");
    answer["key"] = std::string(KeyCodeName(*key));
    answer["code"] = static_cast<int>(*key);
    answer["action"] = action;
}

}  // namespace

void RegisterInputModule(Registry& registry) {
    registry.Register<TouchJoystick>("TouchJoystick");
    registry.Register<TouchButton>("TouchButton");
    registry.Register<TouchPad>("TouchPad");
    ControlConsole::AddGlobalHandler("axis", AxisRequest);
    ControlConsole::AddGlobalHandler("key", KeyRequest);
}

}  // namespace sky
