#pragma once
// A scene's ambient light and fog. The first enabled one in the loaded scenes applies; without
// one the defaults below apply.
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
    bool fog = false;
    Color fogColor{0.62f, 0.70f, 0.80f, 1};
    FogMode fogMode = FogMode::Linear;
    // Exponential modes; per world unit.
    float fogDensity = 0.01f;
    // Linear mode; world units from the camera.
    float fogStartDistance = 30;
    float fogEndDistance = 300;
};

class RenderSettings : public Component, public RenderEnvironment {
public:
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<RenderSettings>& t);
};

}  // namespace sky
