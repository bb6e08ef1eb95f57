#pragma once
// An argument-less event a component holds and designers wire in scene files.
//
// Persistent listeners come from the scene (target object or component, operation name and at
// most one static argument); runtime listeners are added by code. Invoke calls the persistent
// listeners in order, then the runtime ones; a listener whose target is gone is skipped, and one
// that throws is logged without stopping the rest.
#include "platform/core/Object.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace sky {

class Component;

// A static argument: nothing, bool, int, float, text, or a reference to an object.
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

struct PersistentListener {
    Ref<Object> target;      // a GameObject or a Component
    std::string component;   // type name of the component on a GameObject target; may be empty
    std::string operation;
    OpArg argument;
};

class SceneEvent {
public:
    void Invoke() const;
    void AddListener(std::function<void()> listener) { m_runtime.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_runtime.clear(); }
    void AddPersistentListener(PersistentListener listener) { m_persistent.push_back(std::move(listener)); }
    const std::vector<PersistentListener>& persistentListeners() const { return m_persistent; }
    size_t GetPersistentEventCount() const { return m_persistent.size(); }
    size_t runtimeListenerCount() const { return m_runtime.size(); }

private:
    std::vector<PersistentListener> m_persistent;
    std::vector<std::function<void()>> m_runtime;
};

// Calls a registered operation by name on a component, or on the first component of an object
// that has it (implemented by the registry). Returns false, logging why, when it cannot.
bool CallOperation(Object& target, std::string_view component, std::string_view operation, const OpArg& arg);

}  // namespace sky
