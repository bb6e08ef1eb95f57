#pragma once
// The registered type record of a C++ component type, filled in by the registry when the type
// registers (platform/reflect/Registry.h). Unregistered types (test doubles) have none.
namespace sky {
struct TypeInfo;
template <class T> struct TypeSlot {
    static inline const TypeInfo* info = nullptr;
};
template <class T> const TypeInfo* TypeOf() { return TypeSlot<T>::info; }
}  // namespace sky
