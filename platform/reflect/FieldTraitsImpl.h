/*
 * Converts typed C++ fields to JSON and back, and unpacks operation arguments into parameter
 * types, with each conversion picked by the compiler from the type. MakeCodec hides a field's type
 * behind two function objects that forward to FieldTraits<F>, which handles the value itself,
 * calls a plain function in codec, or, for vectors and records, recurses into the traits of
 * elements or members. LoadContext carries the JSON path down that recursion. Object references
 * are not filled in place: reading one registers a callback that holds the field's address, so the
 * field must not move until references are resolved.
 */
#pragma once
// Specialisations of FieldTraits and OpArgTraits (included by FieldTraits.h only).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeOf.h"
#include "platform/reflect/LoadContext.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace sky {

// Non-template codecs, implemented in FieldTraits.cpp.
namespace codec {
using nlohmann::json;
void ReadBool(bool& v, const json& j, LoadContext& c);
// lo and hi are the limits of the destination type, passed in so that one function can serve the
// different integer widths.
void ReadInt(int64_t& v, const json& j, LoadContext& c, int64_t lo, int64_t hi);
void ReadDouble(double& v, const json& j, LoadContext& c);
void ReadString(std::string& v, const json& j, LoadContext& c);
// A finite number within float's range; anything else fails with the value quoted briefly.
void ReadFloat(float& v, const json& j, LoadContext& c);
void ReadFloats(float* out, int n, const json& j, LoadContext& c, const char* what);
void ReadQuaternion(Quaternion& q, const json& j, LoadContext& c);
void ReadColor(Color& v, const json& j, LoadContext& c);
// Returns a position in `names`, which the caller casts straight to the enum.
int ReadEnum(const json& j, LoadContext& c, const char* const* names, size_t count);
void ReadTemplate(Template& t, const json& j, LoadContext& c);
void ReadSceneEvent(SceneEvent& e, const json& j, LoadContext& c);
json WriteSceneEvent(const SceneEvent& e, const SaveContext& s);
// Records the reference for resolution; `bind` receives the found object.
void ReadReference(const json& j, LoadContext& c, std::function<std::string(GameObject&)> bind);
// The result is a shared_ptr<void> so that this function needs no template; `load` knows the real
// type and the caller casts back to it. `path` is the field's own string, the one that is written
// out again on saving.
std::shared_ptr<void> ReadAsset(const json& j, LoadContext& c, std::string& path,
                                std::function<std::shared_ptr<void>(std::string_view, std::string&)> load);
void RequireArray(const json& j, LoadContext& c);
void RequireObject(const json& j, LoadContext& c);
}  // namespace codec

template <> struct FieldTraits<bool> {
    static std::string Name() { return "bool"; }
    static void Read(bool& v, const nlohmann::json& j, LoadContext& c) { codec::ReadBool(v, j, c); }
    static nlohmann::json Write(const bool& v, const SaveContext&) { return v; }
};

// bool is excluded because it is an integral type too and has its own specialisation, which reads
// true and false instead of numbers.
template <class I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static std::string Name() { return sizeof(I) > 4 ? "int64" : "int"; }
    static void Read(I& v, const nlohmann::json& j, LoadContext& c) {
        // Reads at 64 bits and narrows only after the range check. For int16_t the limits are
        // -32768 and 32767, so 40000 is refused instead of wrapping to -25536.
        int64_t x = 0;
        codec::ReadInt(x, j, c, static_cast<int64_t>(std::numeric_limits<I>::min()),
                       static_cast<int64_t>(std::numeric_limits<I>::max()));
        v = static_cast<I>(x);
    }
    static nlohmann::json Write(const I& v, const SaveContext&) { return v; }
};

template <class F> struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static std::string Name() { return sizeof(F) > 4 ? "double" : "float"; }
    static void Read(F& v, const nlohmann::json& j, LoadContext& c) {
        // The wider types go through a double temporary because codec::ReadDouble takes a double&,
        // which a long double cannot bind to. float has its own reader, which checks float's
        // range.
        if constexpr (sizeof(F) > 4) {
            double x = 0;
            codec::ReadDouble(x, j, c);
            v = static_cast<F>(x);
        } else {
            codec::ReadFloat(v, j, c);
        }
    }
    static nlohmann::json Write(const F& v, const SaveContext&) { return v; }
};

template <> struct FieldTraits<std::string> {
    static std::string Name() { return "string"; }
    static void Read(std::string& v, const nlohmann::json& j, LoadContext& c) { codec::ReadString(v, j, c); }
    static nlohmann::json Write(const std::string& v, const SaveContext&) { return v; }
};

// Shared by the three vector sizes; V only needs operator[] for indices 0 to N-1.
template <int N, class V> struct VectorFieldTraits {
    static std::string Name() { return "Vector" + std::to_string(N); }
    static void Read(V& v, const nlohmann::json& j, LoadContext& c) {
        // Filled completely before v is touched, so a read that throws leaves the field with its
        // old value.
        float f[N];
        codec::ReadFloats(f, N, j, c, "vector");
        for (int i = 0; i < N; ++i) v[i] = f[i];
    }
    static nlohmann::json Write(const V& v, const SaveContext&) {
        nlohmann::json a = nlohmann::json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};
template <> struct FieldTraits<Vector2> : VectorFieldTraits<2, Vector2> {};
template <> struct FieldTraits<Vector3> : VectorFieldTraits<3, Vector3> {};
template <> struct FieldTraits<Vector4> : VectorFieldTraits<4, Vector4> {};

template <> struct FieldTraits<Quaternion> {
    static std::string Name() { return "Quaternion"; }
    static void Read(Quaternion& q, const nlohmann::json& j, LoadContext& c) { codec::ReadQuaternion(q, j, c); }
    static nlohmann::json Write(const Quaternion& q, const SaveContext&) {
        // Saved as three Euler angles, the shorter of the two accepted forms. A quaternion and its
        // negation are the same rotation, so a round trip keeps the orientation but not
        // necessarily the same four components.
        Vector3 e = Quat::EulerAngles(q);
        return {e.x, e.y, e.z};
    }
};

template <> struct FieldTraits<Color> {
    static std::string Name() { return "Color"; }
    static void Read(Color& v, const nlohmann::json& j, LoadContext& c) { codec::ReadColor(v, j, c); }
    // The braces build a JSON array. Alpha is written even when it is 1, so a colour read from
    // three components comes back with four.
    static nlohmann::json Write(const Color& v, const SaveContext&) { return {v.r, v.g, v.b, v.a}; }
};

// Needs an EnumNames<E> specialisation; the primary template is only declared, so an enum without
// one does not compile.
template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Name() { return "enum"; }
    static void Read(E& v, const nlohmann::json& j, LoadContext& c) {
        constexpr size_t n = std::size(EnumNames<E>::names);
        // The index becomes the enum value directly, so enumerators must run 0, 1, 2 without gaps
        // in the order of the names. With {"Single", "Burst"}, "Burst" gives index 1 and therefore
        // the enumerator whose value is 1.
        v = static_cast<E>(codec::ReadEnum(j, c, EnumNames<E>::names, n));
    }
    static nlohmann::json Write(const E& v, const SaveContext&) {
        // A negative value turns into a huge size_t, so the single test i < n covers both ends.
        // Values without a name are written as their integer.
        auto i = static_cast<size_t>(v);
        constexpr size_t n = std::size(EnumNames<E>::names);
        return i < n ? nlohmann::json(EnumNames<E>::names[i]) : nlohmann::json(static_cast<int>(v));
    }
};

template <> struct FieldTraits<Template> {
    static std::string Name() { return "Template"; }
    static void Read(Template& t, const nlohmann::json& j, LoadContext& c) { codec::ReadTemplate(t, j, c); }
    static nlohmann::json Write(const Template& t, const SaveContext&) {
        // An unset template is saved as null, not as an empty string.
        return t.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(t.path);
    }
};

template <> struct FieldTraits<SceneEvent> {
    static std::string Name() { return "SceneEvent"; }
    static void Read(SceneEvent& e, const nlohmann::json& j, LoadContext& c) { codec::ReadSceneEvent(e, j, c); }
    static nlohmann::json Write(const SceneEvent& e, const SaveContext& s) { return codec::WriteSceneEvent(e, s); }
};

// Ref<GameObject>, Ref<Transform>, Ref<SomeComponent>.
template <class T> struct FieldTraits<Ref<T>> {
    static std::string Name() {
        if constexpr (std::is_same_v<T, GameObject>) return "Ref<GameObject>";
        else if constexpr (std::is_same_v<T, Transform>) return "Ref<Transform>";
        else return "Ref<component>";
    }
    static void Read(Ref<T>& r, const nlohmann::json& j, LoadContext& c) {
        // Cleared before anything else, so null leaves the reference empty and an old target
        // cannot survive until the new one is bound.
        r.Reset();
        if (j.is_null()) return;
        // The callback keeps this address and may run after Read has returned. Whatever holds the
        // field, such as a vector element or a record, must not be moved or destroyed before then.
        Ref<T>* target = &r;
        codec::ReadReference(j, c, [target](GameObject& go) -> std::string {
            if constexpr (std::is_same_v<T, GameObject>) {
                target->Reset(&go);
            } else {
                // Reached for Transform as well as for components. The returned text is the error
                // message; an empty string means that the reference was bound.
                T* comp = go.GetComponent<T>();
                if (!comp) return "object '" + go.name() + "' has no component of the field's type";
                target->Reset(comp);
            }
            return {};
        });
    }
    static nlohmann::json Write(const Ref<T>& r, const SaveContext& s) {
        T* p = r.Get();
        // An empty reference is saved as null, which Read accepts and turns back into an empty
        // reference.
        if (!p) return nullptr;
        return s.PathOf(p);
    }
};

template <class T> struct FieldTraits<AssetRef<T>> {
    static std::string Name() { return "Asset"; }
    static void Read(AssetRef<T>& a, const nlohmann::json& j, LoadContext& c) {
        // Asset and path are cleared together, so null leaves neither behind and a failed load
        // cannot pair a new path with the old asset.
        a.asset.reset();
        a.path.clear();
        if (j.is_null()) return;
        // The lambda captures T by its code alone: it loads a T and returns it as void. The cast
        // below is valid only because both ends name the same T.
        auto loaded = codec::ReadAsset(j, c, a.path, [&c](std::string_view p, std::string& err) {
            return std::static_pointer_cast<void>(c.assets().template Load<T>(p, &err));
        });
        a.asset = std::static_pointer_cast<T>(loaded);
    }
    static nlohmann::json Write(const AssetRef<T>& a, const SaveContext&) {
        // Saves the path, not the asset's contents; an asset assigned without a path would be
        // written as null.
        return a.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(a.path);
    }
};

template <class T> struct FieldTraits<std::vector<T>> {
    static std::string Name() { return "Array<" + FieldTraits<T>::Name() + ">"; }
    static void Read(std::vector<T>& v, const nlohmann::json& j, LoadContext& c) {
        codec::RequireArray(j, c);
        // Sized first so deferred references keep pointing at stable elements.
        v.clear();
        // clear() followed by resize() gives every element its default value, so records inside
        // the array start from their defaults and not from what the vector held before.
        v.resize(j.size());
        c.ForEachElement(j, [&](const nlohmann::json& element, size_t i) {
            // std::vector<bool> packs its elements and v[i] is a proxy, which cannot bind to the
            // bool& that Read takes; hence the local copy.
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                FieldTraits<bool>::Read(b, element, c);
                v[i] = b;
            } else {
                FieldTraits<T>::Read(v[i], element, c);
            }
        });
    }
    static nlohmann::json Write(const std::vector<T>& v, const SaveContext& s) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldTraits<T>::Write(e, s));
        return a;
    }
};

// Records: structs with static void Reflect(RecordBuilder<S>&).
template <class S> class RecordBuilder {
public:
    struct Member {
        std::string name;
        std::function<void(S&, const nlohmann::json&, LoadContext&)> read;
        std::function<nlohmann::json(const S&, const SaveContext&)> write;
    };
    // F is deduced from the member pointer, which selects FieldTraits<F> here while the type is
    // still known. Returning *this lets Reflect chain its calls. Names should be unique: reading
    // stops at the first match, while writing lets the last one win.
    template <class F> RecordBuilder& Field(std::string name, F S::*m) {
        members.push_back({std::move(name),
                           [m](S& s, const nlohmann::json& j, LoadContext& c) { FieldTraits<F>::Read(s.*m, j, c); },
                           [m](const S& s, const SaveContext& sc) { return FieldTraits<F>::Write(s.*m, sc); }});
        return *this;
    }
    std::vector<Member> members;
};

namespace detail {
// True when S::Reflect can be called with a RecordBuilder<S>&. Any other type falls back to false
// and so does not match the record specialisation.
template <class S, class = void> struct IsRecord : std::false_type {};
template <class S>
struct IsRecord<S, std::void_t<decltype(S::Reflect(std::declval<RecordBuilder<S>&>()))>> : std::true_type {};
void FailUnknownRecordField(LoadContext& c, const std::string& key);
}  // namespace detail

template <class S> struct FieldTraits<S, std::enable_if_t<detail::IsRecord<S>::value>> {
    static const RecordBuilder<S>& Members() {
        // Reflect runs once per record type, on first use, and the member list is shared by all
        // later reads and writes. It must therefore describe the type and not depend on a
        // particular object.
        static const RecordBuilder<S> b = [] { RecordBuilder<S> r; S::Reflect(r); return r; }();
        return b;
    }
    static std::string Name() { return "record"; }
    // Missing keys keep the record's defaults; unknown keys are errors.
    static void Read(S& s, const nlohmann::json& j, LoadContext& c) {
        codec::RequireObject(j, c);
        const auto& b = Members();
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Entered before the lookup, so errors from the member and the unknown-key error both
            // point at this key.
            auto atField = c.Enter(it.key());
            bool known = false;
            for (const auto& m : b.members)
                if (m.name == it.key()) { m.read(s, it.value(), c); known = true; break; }
            if (!known) detail::FailUnknownRecordField(c, it.key());
        }
    }
    static nlohmann::json Write(const S& s, const SaveContext& sc) {
        nlohmann::json o = nlohmann::json::object();
        // Every member is written, including those still at their defaults, so a saved record is
        // complete even if the one read left keys out.
        for (const auto& m : Members().members) o[m.name] = m.write(s, sc);
        return o;
    }
};

template <class F> FieldCodec MakeCodec() {
    FieldCodec c;
    // The cast is unchecked: the pointer must be the address of a real F, so a codec may only be
    // used with the field type it was made for.
    c.read = [](void* f, const nlohmann::json& j, LoadContext& ctx) { FieldTraits<F>::Read(*static_cast<F*>(f), j, ctx); };
    c.write = [](const void* f, const SaveContext& s) { return FieldTraits<F>::Write(*static_cast<const F*>(f), s); };
    return c;
}

// Operation arguments -------------------------------------------------------------------------
namespace detail {
// Being [[noreturn]] is what lets the From functions end on this call without returning a value.
[[noreturn]] void BadOpArg(const char* expected);
Object* OpArgObject(const OpArg& a);
}  // namespace detail

template <> struct OpArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static std::string TypeName() { return "bool"; }
    static bool From(const OpArg& a) {
        // get_if matches the stored alternative exactly, so an int 1 is not taken as true.
        if (auto* b = std::get_if<bool>(&a)) return *b;
        detail::BadOpArg("bool");
    }
};
template <> struct OpArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static std::string TypeName() { return "int"; }
    static int From(const OpArg& a) {
        if (auto* i = std::get_if<int>(&a)) return *i;
        detail::BadOpArg("int");
    }
};
template <> struct OpArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static std::string TypeName() { return "float"; }
    static float From(const OpArg& a) {
        if (auto* f = std::get_if<float>(&a)) return *f;
        // A whole number is welcome where a float is expected, but not the reverse:
        // OpArgTraits<int> refuses a float. Beyond 16777216 (2^24) not every int has an exact
        // float, so 16777217 arrives as 16777216.
        if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        detail::BadOpArg("float");
    }
};
template <> struct OpArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string TypeName() { return "string"; }
    static std::string From(const OpArg& a) {
        if (auto* s = std::get_if<std::string>(&a)) return *s;
        detail::BadOpArg("string");
    }
};
// Object arguments: GameObject*, Transform* or a component pointer. A GameObject argument
// passed to a component parameter resolves to that object's first component of the type.
template <class T> struct OpArgTraits<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static std::string TypeName() {
        if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
        else if constexpr (std::is_same_v<T, Transform>) return "Transform";
        else return "component";
    }
    static T* From(const OpArg& a) {
        Object* o = detail::OpArgObject(a);
        // A null object is a valid argument and reaches the operation as a null pointer, so
        // operations taking pointers must expect it.
        if (!o) return nullptr;
        // An exact or derived match wins. Otherwise the lookup goes through the owning GameObject,
        // so a component passed to a Transform* parameter yields the transform of the same object,
        // and one passed to a GameObject* parameter yields its owner.
        if (auto* t = dynamic_cast<T*>(o)) return t;
        GameObject* go = dynamic_cast<GameObject*>(o);
        if (!go) if (auto* c = dynamic_cast<Component*>(o)) go = &c->gameObject();
        if (go) {
            if constexpr (std::is_same_v<T, GameObject>) return go;
            else if (T* t = go->GetComponent<T>()) return t;
        }
        // Reached when the object has no T. The temporary string lives until the call ends, so the
        // pointer is valid inside BadOpArg.
        detail::BadOpArg(TypeName().c_str());
    }
};

}  // namespace sky
