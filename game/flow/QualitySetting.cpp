/*
 * Awake turns the machine's memory size into a preset and applies it through SetQuality, which is
 * also open to scene events.
 */
#include "game/flow/QualitySetting.h"

#include "platform/render/QualitySettings.h"

namespace skyline {

// A reported 4096 gives preset 1, while 4095 gives 0.
void QualitySetting::Awake() { SetQuality(PresetForMemory(sky::Application::systemMemorySize())); }

void QualitySetting::SetQuality(int value) {
    world().System<sky::QualitySettings>().SetQualityLevel(value);
    world().application.targetFrameRate = 300;
}

void QualitySetting::Reflect(sky::TypeBuilder<QualitySetting>& t) { t.Op("SetQuality", &QualitySetting::SetQuality); }

}  // namespace skyline
