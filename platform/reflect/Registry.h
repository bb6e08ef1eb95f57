#pragma once
// The component registry: every component type registers its name, fields and operations here.
// Scene and template files, scene events, delayed calls by name, animation events and the
// control console all go through it; nothing else looks fields or operations up by string.
//
// A component declares what it exposes in a static Reflect function:
//
//   class CountDown : public sky::Component {
//   public:
//       float time = 10;
//       sky::Ref<sky::Text> label;
//       sky::SceneEvent onFinished;
//       void StartCounting();
//       void AddSeconds(float s);
//       static void Reflect(sky::TypeBuilder<CountDown>& t) {
//           t.Field("time", &CountDown::time)
//            .Field("label", &CountDown::label)
//            .Field("onFinished", &CountDown::onFinished)
//            .Op("StartCounting", &CountDown::StartCounting)
//            .Op("AddSeconds", &CountDown::AddSeconds);
//       }
//   };
//   registry.Register<CountDown>("CountDown");          // in the module's Register function
//   registry.Register<Derived, Base>("Derived");        // inherits Base's fields and operations
//
// Field types: bool, int, int64_t, float, double, std::string, Vector2/3/4, Quaternion, Color,
// enums with EnumNames, Ref<GameObject>, Ref<Transform>, Ref<any component>, AssetRef<T>,
// Template, SceneEvent, std::vector of any of these, and records (structs with a static
// Reflect(RecordBuilder<S>&)). See FieldTraits.h for how each travels as JSON.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/core/TypeOf.h"
#include "platform/reflect/FieldTraits.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

using json = nlohmann::json;

struct FieldInfo {
    std::string name;
    std::string typeName;  // as written in errors and the console: "float", "Ref<Text>", ...
    std::function<void*(Component&)> address;
    FieldCodec codec;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // For ArgKind::Object: the accepted target type, "GameObject", "Transform" or a component name.
    std::string argType;
    // The argument has been converted to `arg`'s kind; throws std::invalid_argument otherwise.
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    // Tests whether a component is of this type (or derived).
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
    bool IsA(const TypeInfo& other) const;
};

template <class T> class TypeBuilder;

class Registry {
public:
    // The process-wide registry. Registration happens once at start-up (app and test mains
    // call each module's Register function); registering a name twice replaces nothing and
    // returns the first record.
    static Registry& Get();

    template <class T, class Base = void> TypeBuilder<T> Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    // Registered names in alphabetical order.
    std::vector<std::string> Names() const;

private:
    TypeInfo& Add(std::string name, const TypeInfo* base, bool& isNew);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> m_types;
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <class C, class F> TypeBuilder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldTraits<F>::Name();
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        f.codec = MakeCodec<F>();
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    template <class C> TypeBuilder& Op(std::string name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        OperationInfo op;
        op.name = std::move(name);
        op.call = [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); };
        m_info.operations.push_back(std::move(op));
        return *this;
    }

    template <class C, class A> TypeBuilder& Op(std::string name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Arg = std::remove_cvref_t<A>;
        OperationInfo op;
        op.name = std::move(name);
        op.arg = OpArgTraits<Arg>::kind;
        op.argType = OpArgTraits<Arg>::TypeName();
        op.call = [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(OpArgTraits<Arg>::From(a)); };
        m_info.operations.push_back(std::move(op));
        return *this;
    }

    TypeInfo& info() { return m_info; }

private:
    TypeInfo& m_info;
};

namespace detail {
template <class T, class = void> struct HasReflect : std::false_type {};
template <class T>
struct HasReflect<T, std::void_t<decltype(T::Reflect(std::declval<TypeBuilder<T>&>()))>> : std::true_type {};
}  // namespace detail

template <class T, class Base> TypeBuilder<T> Registry::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    const TypeInfo* base = nullptr;
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>);
        base = TypeOf<Base>();
    }
    bool isNew = false;
    TypeInfo& info = Add(std::move(name), base, isNew);
    if (isNew) {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        TypeSlot<T>::info = &info;
    }
    TypeBuilder<T> builder(info);
    if (isNew) {
        if constexpr (detail::HasReflect<T>::value) T::Reflect(builder);
    }
    return builder;
}

}  // namespace sky
