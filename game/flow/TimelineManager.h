#pragma once
// A placeholder scenes may carry; no fields and no behaviour.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class TimelineManager : public sky::Component {
public:
    static void Reflect(sky::TypeBuilder<TimelineManager>&) {}
};

}  // namespace skyline
