#pragma once
// Reading typed fields of a control request (internal to platform/control). Every helper
// throws ControlError with a text that names the field, so a bad request is refused before
// its handler changes anything.
#include "platform/control/ControlConsole.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace sky::control {

using nlohmann::json;

// Refuses any key outside `allowed` ("op" and "id" are always allowed), so a misspelt field
// is an error rather than silently ignored.
void AllowOnly(const json& request, std::initializer_list<const char*> allowed);

const json* Optional(const json& request, const char* name);
const json& Require(const json& request, const char* name);

std::string RequireString(const json& request, const char* name);
std::optional<std::string> OptionalString(const json& request, const char* name);
// An integral number in [lo, hi]; 3.0 counts as 3, 3.5 is refused.
int64_t RequireInt(const json& request, const char* name, int64_t lo, int64_t hi);
// A finite number in [lo, hi].
double RequireNumber(const json& request, const char* name, double lo, double hi);
std::optional<double> OptionalNumber(const json& request, const char* name, double lo, double hi);

// A JSON value's kind, for error texts ("a string", "an array", ...).
std::string KindOf(const json& value);

// Integral value of a JSON number, or nullopt when it is not a whole number in int64 range.
std::optional<int64_t> AsInteger(const json& value);

}  // namespace sky::control
