#pragma once
// Removes its own object as soon as it is created (editor-only markers and helpers).
#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class DeleteThisObject : public sky::Component {
public:
    void Awake() override { world().Destroy(gameObject()); }
    static void Reflect(sky::TypeBuilder<DeleteThisObject>&) {}
};

}  // namespace skyline
