#pragma once
// A trigger volume's events, filtered by the tag of the collider that enters or leaves.
// With a ButtonAssignEvent on the same object, entering offers that context action on the
// HUD's action button and leaving hides the button.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"

#include <string>
#include <vector>

namespace skyline {

class TriggerEvents : public sky::Component {
public:
    // Tags the collider's object must carry one of; an empty list matches nothing.
    std::vector<std::string> Tags{"Player"};
    sky::SceneEvent Enter_Event;
    sky::SceneEvent Exit_Event;

    // True when `item`'s object carries one of Tags.
    bool CompareTag(const sky::Component* item) const;

    void OnTriggerEnter(sky::Collider& other) override;
    void OnTriggerExit(sky::Collider& other) override;
    static void Reflect(sky::TypeBuilder<TriggerEvents>& t);
};

}  // namespace skyline
