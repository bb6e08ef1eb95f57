#pragma once
// A directional light: parallel rays along the object's forward axis, like the sun. The first
// enabled one lights the scene; more are ignored. Without any, only ambient light remains.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sky {

template <class T> class TypeBuilder;

class Light : public Component {
public:
    Color color = Color::White();
    // Multiplies color; 0 switches the light's contribution off.
    float intensity = 1;
    // Casts shadow-map shadows when the quality preset allows them.
    bool shadows = true;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Light>& t);
};

}  // namespace sky
