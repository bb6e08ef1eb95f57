// get, set and call: fields and operations of components by object path.
#include "platform/control/BuiltinRequests.h"
#include "platform/core/JsonInput.h"
#include "platform/control/ObjectPath.h"
#include "platform/control/RequestFields.h"
#include "platform/core/World.h"
#include "platform/reflect/LoadContext.h"
#include "platform/reflect/Registry.h"

#include <climits>
#include <stdexcept>
#include <memory>

namespace sky::control {

namespace {

// The outcome of ResolveTarget. Both pointers are borrowed from the world and are non-null once it
// returns; they are meant for the current request only. The two strings keep the request's own
// wording for error texts, and componentName also serves as the fallback type name in
// TypeOfTarget.
struct Target {
    GameObject* object = nullptr;
    Component* component = nullptr;
    std::string path;
    std::string componentName;
};

Target ResolveTarget(World& world, const json& request) {
    Target t;
    t.path = RequireString(request, "path");
    t.componentName = RequireString(request, "component");
    // Null means every loaded scene is searched. A scene that is named but not loaded is refused
    // instead of falling back to the others.
    const Scene* scene = nullptr;
    if (auto name = OptionalString(request, "scene")) {
        scene = FindLoadedScene(world, *name);
        if (!scene) throw ControlError("no loaded scene '" + *name + "'");
    }
    t.object = FindObject(world, t.path, scene);
    if (!t.object) {
        throw ControlError("no object at path '" + t.path + "'" +
                           (scene ? " in scene '" + scene->name() + "'" : std::string()));
    }
    const TypeInfo* type = Registry::Get().Find(t.componentName);
    if (!type) throw ControlError("unknown component type '" + t.componentName + "'");
    for (const auto& c : t.object->components()) {
        // isInstance also accepts derived components, so naming a base type finds them; the first
        // live match in component order wins. A type without an isInstance function matches
        // nothing and ends in the "has no component" refusal.
        if (c->IsAlive() && type->isInstance && type->isInstance(*c)) {
            t.component = c.get();
            break;
        }
    }
    if (!t.component) throw ControlError("object '" + t.path + "' has no component '" + t.componentName + "'");
    return t;
}

// The component's own registered type first (it may add fields to the requested base type),
// then its bases.
const TypeInfo* TypeOfTarget(const Target& t) {
    // The fallback covers a component that reports no type of its own. ResolveTarget has already
    // checked that the requested name is registered.
    return t.component->Type() ? t.component->Type() : Registry::Get().Find(t.componentName);
}

const FieldInfo& ResolveField(const Target& t, const std::string& name) {
    // Goes from the most derived type towards the base, so where two levels use the same field
    // name the derived one is found.
    for (const TypeInfo* type = TypeOfTarget(t); type; type = type->base)
        if (const FieldInfo* f = type->FindField(name)) return *f;
    throw ControlError("component '" + t.componentName + "' has no field '" + name + "'");
}

const OperationInfo& ResolveOperation(const Target& t, const std::string& name) {
    for (const TypeInfo* type = TypeOfTarget(t); type; type = type->base)
        if (const OperationInfo* op = type->FindOperation(name)) return *op;
    throw ControlError("component '" + t.componentName + "' has no operation '" + name + "'");
}

// References in values resolve at once: first in the target's own scene, then through the
// loaded scenes in load order.
std::function<GameObject*(std::string_view)> Resolver(World& world, const GameObject& target) {
    // The returned function holds a reference to the world and a bare scene pointer, so it must
    // not outlive either of them.
    const Scene* own = &target.scene();
    return [&world, own](std::string_view path) -> GameObject* {
        if (GameObject* go = FindInScene(*own, path)) return go;
        return FindObject(world, path);
    };
}

// Reads `value` into the field of `into`, which may be the real component or a scratch one.
// References are looked up from the real target `t` in both cases, so the trial read and the final
// read resolve paths the same way.
void ReadValue(World& world, const Target& t, const FieldInfo& field, Component& into, const json& value) {
    LoadContext ctx(world, "request", Resolver(world, *t.object));
    auto valueKey = ctx.Enter("value");
    field.codec.read(field.address(into), value, ctx);
    // Without this step a path that leads nowhere would not be reported while the scratch copy is
    // being checked.
    ctx.ResolveReferences();
}

// The field name already says where a plain value went wrong, so "/value" alone is left out; an
// error deeper inside, such as "/value/2", is added as " at /value/2".
[[noreturn]] void RefuseValue(const FieldInfo& field, const LoadError& e) {
    std::string where = e.jsonPath() == "/value" || e.jsonPath().empty() ? "" : " at " + e.jsonPath();
    throw ControlError("bad value for field '" + field.name + "' (" + field.typeName + ")" + where + ": " + e.message());
}

// A null `arg` pointer means the request has no "arg" field, which is not the same as a JSON null.
// JSON null is accepted by an operation without an argument and is an empty reference for an
// object argument; the other kinds refuse it.
OpArg ConvertArgument(World& world, const Target& t, const OperationInfo& op, const json* arg) {
    const std::string& name = op.name;
    if (op.arg == ArgKind::None) {
        if (arg && !arg->is_null()) throw ControlError("operation '" + name + "' takes no argument");
        return {};
    }
    if (!arg) throw ControlError("operation '" + name + "' needs an argument ('arg')");
    auto wrong = [&](const char* expected) {
        return ControlError("operation '" + name + "' takes " + expected + ", not " + KindOf(*arg));
    };
    switch (op.arg) {
        case ArgKind::Bool:
            if (!arg->is_boolean()) throw wrong("a boolean");
            return arg->get<bool>();
        case ArgKind::Int: {
            auto i = AsInteger(*arg);
            if (!i) throw wrong("a whole number");
            // AsInteger works in 64 bits, so the range is checked before narrowing: 2147483647
            // passes and 2147483648 is refused where int has 32 bits.
            if (*i < INT_MIN || *i > INT_MAX) throw ControlError("operation '" + name + "': argument out of int range");
            return static_cast<int>(*i);
        }
        case ArgKind::Float:
        {
            float f = 0;
            if (!arg->is_number()) throw wrong("a number");
            if (!JsonToFloat(*arg, f)) throw ControlError("operation '" + name + "': argument does not fit a float");
            return f;
        }
        case ArgKind::String:
            if (!arg->is_string()) throw wrong("a string");
            return arg->get<std::string>();
        case ArgKind::Object: {
            if (arg->is_null()) return Ref<Object>();
            if (!arg->is_string()) throw wrong("an object path");
            std::string path = arg->get<std::string>();
            GameObject* go = Resolver(world, *t.object)(path);
            if (!go) throw ControlError("operation '" + name + "': no object at path '" + path + "'");
            // The transform comes straight from the object, so this type needs neither the
            // registry nor a search of the components.
            if (op.argType == "Transform") return Ref<Object>(&go->transform());
            // A registered type must be present on the object as a live component. A type name the
            // registry does not know falls through, and the object itself is passed.
            if (const TypeInfo* wanted = Registry::Get().Find(op.argType)) {
                for (const auto& c : go->components())
                    if (c->IsAlive() && wanted->isInstance && wanted->isInstance(*c)) return Ref<Object>(c.get());
                throw ControlError("operation '" + name + "': object '" + path + "' has no component '" + op.argType + "'");
            }
            // A component parameter of unnamed type takes the object's first matching component
            // when the call converts it.
            return Ref<Object>(go);
        }
        case ArgKind::None: break;
    }
    // The None kind has already returned at the top, so the listed kinds do not get here.
    return {};
}

}  // namespace

void AddObjectRequests(ControlConsole& console) {
    console.AddHandler("get", [](World& world, const json& request, json& answer) {
        AllowOnly(request, {"path", "scene", "component", "field"});
        Target t = ResolveTarget(world, request);
        const FieldInfo& field = ResolveField(t, RequireString(request, "field"));
        answer["value"] = field.codec.write(field.address(*t.component), SaveContext{});
    });

    console.AddHandler("set", [](World& world, const json& request, json& answer) {
        AllowOnly(request, {"path", "scene", "component", "field", "value"});
        Target t = ResolveTarget(world, request);
        const FieldInfo& field = ResolveField(t, RequireString(request, "field"));
        // Only a missing "value" is refused here; an explicit null counts as present and is left
        // to the field's codec.
        const json& value = Require(request, "value");

        // The value is read first into a scratch copy of the component on an object that never
        // becomes live, so a bad value (or an unresolved reference) leaves the real one untouched.
        const TypeInfo* type = t.component->Type();
        if (type && type->create) {
            auto scratch = world.NewDetachedObject("control scratch", t.object->scene());
            // Made from the component's own type, not the requested one: the field may have been
            // found on the derived type, and its address is only valid in an object that has that
            // part.
            Component* copy = scratch->AddComponent(type->name);
            if (!copy) throw ControlError("cannot make a scratch '" + type->name + "' to check the value");
            try {
                ReadValue(world, t, field, *copy, value);
            } catch (const LoadError& e) {
                RefuseValue(field, e);
            }
            // The same value is converted a second time, now into the real component, with the
            // same reference lookup as the trial.
            try {
                ReadValue(world, t, field, *t.component, value);
            } catch (const LoadError& e) {
                RefuseValue(field, e);
            }
        } else {
            // No scratch possible: write, and put the old value back if the new one is refused.
            json old = field.codec.write(field.address(*t.component), SaveContext{});
            try {
                ReadValue(world, t, field, *t.component, value);
            } catch (const LoadError& e) {
                // An error while restoring is dropped, so that the client is told what was wrong
                // with the value it sent.
                try {
                    ReadValue(world, t, field, *t.component, old);
                } catch (const std::exception&) {
                }
                RefuseValue(field, e);
            }
        }
        // Read back from the component, so the client sees what the field now holds and not an
        // echo of its request.
        answer["value"] = field.codec.write(field.address(*t.component), SaveContext{});
    });

    console.AddHandler("call", [](World& world, const json& request, json& answer) {
        AllowOnly(request, {"path", "scene", "component", "method", "arg"});
        Target t = ResolveTarget(world, request);
        const OperationInfo& op = ResolveOperation(t, RequireString(request, "method"));
        // Converted before the call, so an argument of the wrong kind is refused while the
        // component is still untouched. Once the operation runs, nothing here undoes its effects.
        OpArg arg = ConvertArgument(world, t, op, Optional(request, "arg"));
        try {
            op.call(*t.component, arg);
        } catch (const std::invalid_argument& e) {
            // The registry's own refusal of an object argument of the wrong type, raised before
            // the operation runs: a bad request, not a failure of game code.
            std::string what = e.what();
            // Only the start of the message tells the registry's refusal from an invalid_argument
            // thrown by the operation itself. If the registry's wording changes, this test must
            // change with it, or bad requests will be logged as game errors.
            if (what.rfind("the argument must be", 0) != 0) {
                world.console().Error(t.path + " (" + t.componentName + ")." + op.name + ": " + what);
                throw ControlError("operation failed: " + t.path + " (" + t.componentName + ")." + op.name + ": " + what);
            }
            throw ControlError("operation '" + op.name + "': " + what);
        } catch (const std::exception& e) {
            // The failure goes both to the world's console and to the client. An exception not
            // derived from std::exception skips this handler and its log entry, and becomes the
            // general refusal in ControlConsole::Handle.
            std::string text = t.path + " (" + t.componentName + ")." + op.name + ": " + e.what();
            world.console().Error(text);
            throw ControlError("operation failed: " + text);
        }
        (void)answer;
    });
}

}  // namespace sky::control
