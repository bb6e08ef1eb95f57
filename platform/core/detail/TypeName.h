#pragma once
// Readable C++ type names for log lines about unregistered types (engine internals).
#include <string>
#include <typeinfo>

namespace sky::detail {
// "sky::PhysicsSystem" -> "PhysicsSystem"; stable storage, safe to keep the pointer.
const char* ShortTypeNameCStr(const std::type_info& type);
inline std::string ShortTypeName(const std::type_info& type) { return ShortTypeNameCStr(type); }
}  // namespace sky::detail
