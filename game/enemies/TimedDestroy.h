#pragma once
// Removes its object _delay game seconds after it starts. The default delay is the enemies'
// current body-removal delay (AIData::delayB4Destroy) when the component is created.
#include "game/enemies/AIData.h"
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class TimedDestroy : public sky::Component {
public:
    float _delay = AIData::delayB4Destroy;

    void Start() override;
    static void Reflect(sky::TypeBuilder<TimedDestroy>& t) { t.Field("_delay", &TimedDestroy::_delay); }
};

}  // namespace skyline
