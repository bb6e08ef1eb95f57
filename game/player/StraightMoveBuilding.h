#pragma once
// Marks a building a straight move can target: transformList holds points on its top edges, in
// order. Sits on the object whose collider the aiming ray hits.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace skyline {

class StraightMoveBuilding : public sky::Component {
public:
    std::vector<sky::Ref<sky::Transform>> transformList;

    static void Reflect(sky::TypeBuilder<StraightMoveBuilding>& t) {
        t.Field("transformList", &StraightMoveBuilding::transformList);
    }
};

}  // namespace skyline
