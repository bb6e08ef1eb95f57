#pragma once
// Building authoring tool: Generate_Collider adds a MeshCollider beside every MeshRenderer of
// the object and its children (stopping at the first one that already has one), so the aiming
// ray can hit the building; Remove_Colliders takes them away. Either removes the tool when done.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace sky {
class MeshRenderer;
}

namespace skyline {

class GenerateCollider : public sky::Component {
public:
    // The mesh renderers found by the last action.
    std::vector<sky::Ref<sky::MeshRenderer>> Obj;

    void Generate_Collider();
    void Remove_Colliders();
    static void Reflect(sky::TypeBuilder<GenerateCollider>& t);

private:
    void Collect();
};

}  // namespace skyline
