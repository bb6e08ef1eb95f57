#pragma once
// How each field type travels as JSON in scene files, templates and the control console.
//
//   bool, numbers, text      as JSON values; an int field refuses 1.5, a float accepts 2
//   Vector2/3/4              [x, y(, z(, w))]
//   Quaternion               Euler degrees [x, y, z], or [x, y, z, w]
//   Color                    [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA"
//   enums                    their name from EnumNames<E> (or the integer)
//   Ref<GameObject|Transform|component>   an object path in the same scene or template
//                            ("Canvas/Coins"; "." is the template root), or null
//   AssetRef<T>              a content path ("animators/Hero.json"), loaded and checked
//   Template                 a path under templates/ that must exist
//   SceneEvent               a list of {"target": path, "component": name, "op": name,
//                            "arg": value | {"ref": path}}
//   std::vector<T>           an array of T
//   records                  an object of the record's fields
//
// Reading throws LoadError (see SceneLoader.h) with the JSON path of the bad value.
#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneEvent.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace sky {

class GameObject;
class Transform;
class Component;
class LoadContext;  // platform/reflect/LoadContext.h: file, JSON path, reference resolution
class SaveContext;  // names references as paths when writing

// What an operation takes: nothing, or one value of these kinds.
enum class ArgKind { None, Bool, Int, Float, String, Object };

struct FieldCodec {
    std::function<void(void* field, const nlohmann::json& value, LoadContext& ctx)> read;
    std::function<nlohmann::json(const void* field, const SaveContext& ctx)> write;
};

// Names of an enum's values for JSON, in declaration order starting at 0:
//   template <> struct EnumNames<ShootMode> { static constexpr const char* names[] = {"Single", "Burst"}; };
template <class E> struct EnumNames;

// Specialised in FieldTraitsImpl.h for every supported type; each provides
//   static std::string Name();
//   static void Read(T&, const nlohmann::json&, LoadContext&);
//   static nlohmann::json Write(const T&, const SaveContext&);
template <class T, class = void> struct FieldTraits;

template <class F> FieldCodec MakeCodec();

// Conversion of an operation argument to the C++ parameter type.
template <class A, class = void> struct OpArgTraits;

}  // namespace sky

#include "platform/reflect/FieldTraitsImpl.h"
