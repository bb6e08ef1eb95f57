/*
 * Fires an event: first the persistent listeners, which call an operation by name on a target
 * object, then the runtime callbacks, both in stored order.
 */
#include "platform/core/SceneEvent.h"

#include "platform/core/Component.h"
#include "platform/core/Console.h"
#include "platform/core/World.h"

namespace sky {

void SceneEvent::Invoke() const {
    // By index with copies: a listener may add or remove listeners of this very event.
    for (size_t i = 0; i < m_persistent.size(); ++i) {
        PersistentListener l = m_persistent[i];
        Object* target = l.target.Get();
        if (!target || !target->IsAlive()) continue;
        auto call = [&] { CallOperation(*target, l.component, l.operation, l.argument); };
        // Component targets run under their world's Guard; other objects have no such boundary
        // here, so exceptions are caught and logged below.
        if (auto* c = dynamic_cast<Component*>(target)) {
            c->world().Guard(c, l.operation.c_str(), call);
        } else {
            try {
                call();
            } catch (const std::exception& e) {
                auto* go = dynamic_cast<GameObject*>(target);
                LogError((go ? go->name() + "." : std::string()) + l.operation + ": " + e.what());
            }
        }
    }
    // The size is read again each round, so a callback appended by a listener still runs in this
    // Invoke.
    for (size_t i = 0; i < m_runtime.size(); ++i) {
        std::function<void()> listener = m_runtime[i];
        try {
            if (listener) listener();
        } catch (const std::exception& e) {
            LogError(std::string("SceneEvent listener: ") + e.what());
        }
    }
}

}  // namespace sky
