#pragma once
// Quality presets, applied by index at run time. Index 0 suits modest machines, 1 capable
// ones (the default). An index out of range is clamped to the nearest preset with a warning.
#include "platform/core/World.h"

#include <string>
#include <vector>

namespace sky {

struct QualityPreset {
    std::string name;
    bool shadows = true;
    // Texels along one side of the shadow map.
    int shadowResolution = 2048;
    // World units from the camera that shadows cover.
    float shadowDistance = 60;
    // Fraction of the window's pixels the 3D pass renders at (0.5..1); the UI stays sharp.
    float renderScale = 1;
    // Multiplies every particle system's emission (rate and bursts).
    float particleDensity = 1;
};

class QualitySettings final : public Subsystem {
public:
    explicit QualitySettings(World& world) : m_world(world) {}

    static const std::vector<QualityPreset>& presets();
    static std::vector<std::string> names();

    int GetQualityLevel() const { return m_level; }
    void SetQualityLevel(int index);
    const QualityPreset& current() const { return presets()[static_cast<size_t>(m_level)]; }

private:
    World& m_world;
    int m_level = 1;
};

}  // namespace sky
