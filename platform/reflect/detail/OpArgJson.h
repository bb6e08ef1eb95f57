#pragma once
// Conversions between operation arguments and JSON, shared by scene events and the console.
#include "platform/core/SceneEvent.h"
#include "platform/reflect/FieldTraits.h"

#include <nlohmann/json.hpp>

#include <string>

namespace sky::detail {

const char* ArgKindName(ArgKind kind);

// Converts a plain JSON value (not a {"ref": ...} object) to an argument of `kind`.
// Absent (null) values give the kind's default (false, 0, 0.0, "", no object). Returns "" when
// done, else why the value does not fit.
std::string ArgFromJson(ArgKind kind, const nlohmann::json& value, OpArg& out);

// Converts an argument the caller built to the kind an operation takes: int for float is fine,
// a float with a fraction for int is not. Returns "" when done.
std::string ConvertArg(ArgKind kind, const OpArg& in, OpArg& out);

}  // namespace sky::detail
