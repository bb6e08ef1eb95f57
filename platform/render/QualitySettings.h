#pragma once
// Quality presets, applied by index at run time. Index 0 "Low" suits modest machines (no
// shadows, a shorter draw distance, a lower render scale), 1 "High" capable ones (the default:
// soft shadows, the full view). An index out of range is clamped to the nearest preset with a warning.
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
    // Filtered soft shadow edges (many taps) rather than hard ones.
    bool softShadows = true;
    // World units from the camera beyond which nothing is drawn; the fog ends there so the
    // edge never shows.
    float drawDistance = 500;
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
