// logs and settings: the console lines and the stored settings.
#include "platform/control/BuiltinRequests.h"
#include "platform/control/RequestFields.h"
#include "platform/core/JsonInput.h"
#include "platform/core/World.h"

#include <map>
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
            Settings& settings = world.settings();
            const std::map<std::string, Settings::Value> stored = settings.All();
            // Every value is checked before the first write.
            Settings::Writes writes;
            for (auto it = set->begin(); it != set->end(); ++it) {
                const json& v = it.value();
                const std::string& key = it.key();
                if (key.empty()) throw ControlError("a setting's key may not be empty");
                // A key that holds a whole number (the game's progress) takes only whole numbers,
                // so a float or text never replaces a counter the game reads as an integer.
                auto old = stored.find(key);
                bool integerKey = old != stored.end() && std::holds_alternative<int64_t>(old->second);
                if (v.is_number()) {
                    auto i = AsInteger(v);
                    if (v.is_number_integer() || v.is_number_unsigned() || (integerKey && i)) {
                        if (!i) throw ControlError("setting '" + key + "' is out of the integer range");
                        writes.emplace_back(key, *i);
                        continue;
                    }
                    if (integerKey)
                        throw ControlError("setting '" + key + "' holds a whole number; " + JsonExcerpt(v) +
                                           " is not one in range");
                    writes.emplace_back(key, v.get<double>());
                } else if (v.is_string()) {
                    if (integerKey) throw ControlError("setting '" + key + "' holds a whole number, not text");
                    writes.emplace_back(key, v.get<std::string>());
                } else {
                    throw ControlError("setting '" + key + "' must be a whole number, a number or text, not " + KindOf(v));
                }
            }
            // One request is one transaction, on the disk before the answer.
            if (std::string why = settings.Commit(std::move(writes)); !why.empty())
                throw ControlError("the settings were not saved: " + why);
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
