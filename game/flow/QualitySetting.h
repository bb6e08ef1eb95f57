#pragma once
// Picks the quality preset at start: the richer preset (1) on machines with more than
// 4095 MB of memory, the modest one (0) otherwise; aims for 300 frames per second.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class QualitySetting : public sky::Component {
public:
    // Applies preset `value` (out of range is clamped by the engine) and 300 fps again.
    void SetQuality(int value);

    void Awake() override;
    static void Reflect(sky::TypeBuilder<QualitySetting>& t);

    // The preset chosen for a machine with `megabytes` of memory.
    static int PresetForMemory(int megabytes) { return megabytes > 4095 ? 1 : 0; }
};

}  // namespace skyline
