/*
 * Runs a named operation on an object or component with a loosely typed argument. CallOperation
 * first settles which component and which OperationInfo are meant, then converts the argument to
 * the kind the operation declares, and last invokes it under the world's Guard. Each failed step
 * before that logs one error and returns false, so nothing has run when a call is refused.
 */
#include "platform/core/Component.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneEvent.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/reflect/detail/OpArgJson.h"

namespace sky {

namespace {

World* WorldOf(Object& target) {
    if (auto* c = dynamic_cast<Component*>(&target)) return &c->world();
    if (auto* go = dynamic_cast<GameObject*>(&target)) return &go->world();
    // Other kinds of target carry no world here, so the current one is used; it may be null, which
    // Refuse handles by logging globally.
    return World::Current();
}

}  // namespace

bool CallOperation(Object& target, std::string_view component, std::string_view operation, const OpArg& arg) {
    World* world = WorldOf(target);
    // Returns false so that callers can log and leave in one return statement.
    auto Refuse = [world](const std::string& why) {
        if (world) world->console().Error("CallOperation: " + why);
        else LogError("CallOperation: " + why);
        return false;
    };
    if (!target.IsAlive()) return Refuse("the target of '" + std::string(operation) + "' was destroyed");

    Component* comp = dynamic_cast<Component*>(&target);
    const OperationInfo* op = nullptr;
    // A component target already settles the choice, so the component argument is not consulted on
    // this path.
    if (comp) {
        if (!comp->Type()) return Refuse("component '" + std::string(comp->TypeName()) + "' is not registered");
        op = comp->Type()->FindOperation(operation);
        if (!op)
            return Refuse("'" + comp->Type()->name + "' on '" + comp->name() + "' has no operation '" + std::string(operation) + "'");
    } else if (auto* go = dynamic_cast<GameObject*>(&target)) {
        if (!component.empty()) {
            const TypeInfo* type = Registry::Get().Find(component);
            if (!type) return Refuse("unknown component type '" + std::string(component) + "'");
            // Takes the first live component whose type is, or derives from, the named one. The
            // operation is then looked up on its actual type.
            for (const auto& c : go->components())
                if (c->IsAlive() && c->Type() && c->Type()->IsA(*type)) {
                    comp = c.get();
                    break;
                }
            if (!comp) return Refuse("object '" + go->name() + "' has no component '" + std::string(component) + "'");
            op = comp->Type()->FindOperation(operation);
            if (!op) return Refuse("'" + std::string(component) + "' has no operation '" + std::string(operation) + "'");
        } else {
            // Without a component name the operation must be unambiguous. The first match is kept
            // while counting goes on, so that the refusal can say how many there are.
            int count = 0;
            for (const auto& c : go->components()) {
                if (!c->IsAlive() || !c->Type()) continue;
                if (const OperationInfo* candidate = c->Type()->FindOperation(operation)) {
                    if (count++ == 0) {
                        comp = c.get();
                        op = candidate;
                    }
                }
            }
            if (count == 0) return Refuse("object '" + go->name() + "' has no component with operation '" + std::string(operation) + "'");
            if (count > 1)
                return Refuse("object '" + go->name() + "' has " + std::to_string(count) + " components with operation '" +
                              std::string(operation) + "'; name the component");
        }
    } else {
        return Refuse("the target of '" + std::string(operation) + "' is neither an object nor a component");
    }

    // The operation receives the converted copy, so an int passed to a float operation arrives as
    // a float.
    OpArg converted;
    if (std::string error = detail::ConvertArg(op->arg, arg, converted); !error.empty())
        return Refuse("'" + comp->Type()->name + "." + op->name + "' on '" + comp->name() + "': " + error);
    // The operation runs as one guarded callback: a missing reference or a bad object argument
    // inside it is logged with object and component and costs only this call.
    return comp->world().Guard(comp, op->name.c_str(), [&] { op->call(*comp, converted); });
}

}  // namespace sky
