/*
 * Checks an event's name, then the parameter count, then each parameter in order, and returns the
 * text of the first broken rule; an empty string means the event passes.
 */
#include "platform/sdk/Analytics.h"

#include <cctype>

namespace sky::sdk {

namespace {
std::string CheckName(std::string_view what, std::string_view name) {
    std::string label = std::string(what) + " name \"" + std::string(name) + "\"";
    if (name.empty()) return std::string(what) + " name is empty";
    if (name.size() > 40) return label + " is " + std::to_string(name.size()) + " characters long (at most 40)";
    // The empty check above makes name[0] valid, and the cast keeps negative char values out of
    // isalpha, where they are undefined.
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) return label + " must start with a letter";
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return label + " may hold only letters, digits and underscores";
    // substr stops at the end of the name, so "ga" is compared whole with "ga_" and passes.
    for (std::string_view prefix : {"firebase_", "google_", "ga_"})
        if (name.substr(0, prefix.size()) == prefix) return label + " uses the reserved prefix \"" + std::string(prefix) + "\"";
    return {};
}
}  // namespace

std::string CheckEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    if (auto why = CheckName("event", name); !why.empty()) return why;
    if (parameters.size() > 25) return "the event has " + std::to_string(parameters.size()) + " parameters (at most 25)";
    for (const auto& p : parameters) {
        if (auto why = CheckName("parameter", p.name); !why.empty()) return why;
        // Numbers leave s null and skip the length check.
        if (auto* s = std::get_if<std::string>(&p.value); s && s->size() > 100)
            return "value of parameter \"" + p.name + "\" is " + std::to_string(s->size()) + " characters long (at most 100)";
    }
    return {};
}

}  // namespace sky::sdk
