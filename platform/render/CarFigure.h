#pragma once
// Cars drawn from generated shapes: `CarFigure` is the body (a shaped lower body with a
// sloped bonnet and boot, a glass cabin under a painted roof, bumpers, grille, head and tail
// lights that glow), `WheelFigure` one wheel (tyre, rim with spokes so its turning shows, hub).
//
// CarFigure draws in its object's frame: +Z forward, +Y up, the origin on the ground under the
// car's centre, sizes in metres. WheelFigure's axle is its object's X axis and its centre the
// object's origin, which is how the vehicle controller places wheel visuals.
#include "platform/render/Renderer.h"

namespace sky {

class CarFigure : public Renderer {
public:
    Color paintColor{0.80f, 0.12f, 0.10f, 1};
    Color glassColor{0.12f, 0.17f, 0.24f, 1};
    Color trimColor{0.10f, 0.10f, 0.11f, 1};
    // Metres.
    float length = 4.2f;
    float width = 1.8f;
    // Ground to the roof.
    float height = 1.5f;
    // Ground to the underside of the body.
    float clearance = 0.28f;
    // Head lamps glow with this colour, tail lamps red.
    Color headlightColor{1.0f, 0.93f, 0.75f, 1};
    float lightIntensity = 1;

    void Collect(FrameBuilder& frame) override;
    static void Reflect(TypeBuilder<CarFigure>& t);
};

class WheelFigure : public Renderer {
public:
    // Metres.
    float radius = 0.38f;
    float width = 0.26f;
    Color tyreColor{0.07f, 0.07f, 0.08f, 1};
    Color rimColor{0.72f, 0.74f, 0.78f, 1};

    void Collect(FrameBuilder& frame) override;
    static void Reflect(TypeBuilder<WheelFigure>& t);
};

}  // namespace sky
