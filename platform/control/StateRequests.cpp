// logs and settings: the console lines and the stored settings.
#include "platform/control/BuiltinRequests.h"
#include "platform/control/RequestFields.h"
#include "platform/core/World.h"

#include <variant>
#include <vector>

namespace sky::control {

namespace {

json SettingsJson(const Settings& settings) {
    json values = json::object();
    for (const auto& [key, value] : settings.All())
        std::visit([&values, &key = key](const auto& v) { values[key] = v; }, value);
    return values;
}

}  // namespace

void AddStateRequests(ControlConsole& console) {
    console.AddHandler("logs", [](World& world, const json& request, json& answer) {
        AllowOnly(request, {});
        json lines = json::array();
        for (const LogLine& line : world.console().TakeNew()) lines.push_back(line.text);
        answer["lines"] = std::move(lines);
    });

    console.AddHandler("settings", [](World& world, const json& request, json& answer) {
        AllowOnly(request, {"set"});
        if (const json* set = Optional(request, "set")) {
            if (!set->is_object()) throw ControlError("field 'set' must be an object of key: value, not " + KindOf(*set));
            // Every value is checked before the first write.
            std::vector<std::pair<std::string, Settings::Value>> writes;
            for (auto it = set->begin(); it != set->end(); ++it) {
                const json& v = it.value();
                if (it.key().empty()) throw ControlError("a setting's key may not be empty");
                if (v.is_number_integer() || v.is_number_unsigned()) {
                    auto i = AsInteger(v);
                    if (!i) throw ControlError("setting '" + it.key() + "' is out of the integer range");
                    writes.emplace_back(it.key(), *i);
                } else if (v.is_number_float()) {
                    writes.emplace_back(it.key(), v.get<double>());
                } else if (v.is_string()) {
                    writes.emplace_back(it.key(), v.get<std::string>());
                } else {
                    throw ControlError("setting '" + it.key() + "' must be a whole number, a number or text, not " + KindOf(v));
                }
            }
            Settings& settings = world.settings();
            for (const auto& [key, value] : writes) {
                if (auto* i = std::get_if<int64_t>(&value)) settings.SetInt(key, *i);
                else if (auto* d = std::get_if<double>(&value)) settings.SetFloat(key, *d);
                else settings.SetString(key, std::get<std::string>(value));
            }
        }
        answer["values"] = SettingsJson(world.settings());
    });
}

void AddInputRequests(ControlConsole& console) {
    // The input module replaces these with ControlConsole::AddGlobalHandler when it is built in.
    auto refuse = [](World&, const json&, json&) { throw ControlError("no input system"); };
    console.AddHandler("axis", refuse);
    console.AddHandler("key", refuse);
}

}  // namespace sky::control
