#pragma once
// A scene's ambient light, fog and sky. The first enabled one in the loaded scenes applies;
// without one the defaults below apply: a clear day with distance fog that melts into the
// horizon.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sky {

template <class T> class TypeBuilder;

enum class FogMode { Linear, Exponential, ExponentialSquared };
template <class E> struct EnumNames;
template <> struct EnumNames<FogMode> {
    static constexpr const char* names[] = {"Linear", "Exponential", "ExponentialSquared"};
};

// The values themselves, usable without a scene (the defaults apply when none is loaded).
struct RenderEnvironment {
    Color ambientLight{0.38f, 0.40f, 0.46f, 1};
    bool fog = true;
    Color fogColor{0.72f, 0.80f, 0.88f, 1};
    FogMode fogMode = FogMode::Linear;
    // Exponential modes; per world unit.
    float fogDensity = 0.01f;
    // Linear mode; world units from the camera. The quality preset's draw distance caps the end.
    float fogStartDistance = 60;
    float fogEndDistance = 420;
    // Drawn behind everything by cameras of a scene with a light; off leaves the camera's
    // background colour.
    bool skybox = true;
    Color skyZenithColor{0.24f, 0.45f, 0.80f, 1};
    Color skyHorizonColor{0.72f, 0.80f, 0.88f, 1};
    Color skyGroundColor{0.34f, 0.35f, 0.37f, 1};
    // Degrees of the sun's disc radius in the sky.
    float sunSize = 1.6f;
};

class RenderSettings : public Component, public RenderEnvironment {
public:
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<RenderSettings>& t);
};

}  // namespace sky
