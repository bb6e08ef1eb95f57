#pragma once
// A capsule mover for characters that code moves directly (no forces). Move slides along
// walls, climbs steps up to stepOffset and slopes up to slopeLimit, and keeps skinWidth
// metres away from what it touches. The capsule stands upright whatever the transform's
// rotation; it is a collider for everything else (rays hit it, triggers see it, dynamic
// bodies are pushed by it as by a kinematic body).
#include "platform/physics/Collider.h"

namespace sky {

// Bits of what the last Move touched.
namespace CollisionFlags {
inline constexpr int None = 0;
inline constexpr int Sides = 1;
inline constexpr int Above = 2;
inline constexpr int Below = 4;
}  // namespace CollisionFlags

class CharacterController final : public Collider {
public:
    Vector3 center{0, 0, 0};    // local, scaled
    float radius = 0.5f;        // metres, scales with the larger of x and z scale
    float height = 2.0f;        // metres end to end, scales with y scale
    float slopeLimit = 45.0f;   // degrees: steeper surfaces act as walls
    float stepOffset = 0.3f;    // metres: ledges up to this height are stepped onto
    float skinWidth = 0.08f;    // metres kept free around the capsule
    float minMoveDistance = 0.001f;  // metres: shorter moves are skipped

    // Moves by `motion` (world space, metres) now; returns CollisionFlags bits. A
    // non-finite motion is refused with a console error; a disabled controller does not move.
    int Move(const Vector3& motion);
    // Moves at `speed` (metres per second, horizontal) for this frame's deltaTime with gravity
    // accumulated while airborne. Returns isGrounded.
    bool SimpleMove(const Vector3& speed);

    // Whether the last Move touched ground (a surface within slopeLimit) below.
    bool isGrounded() const { return (m_flags & CollisionFlags::Below) != 0; }
    int collisionFlags() const { return m_flags; }
    // Velocity of the last Move (metres per second of game time).
    Vector3 velocity() const { return m_velocity; }

    void SetCenter(const Vector3& c) { center = c; ApplyChanges(); }
    void SetRadius(float r) { radius = r; ApplyChanges(); }
    void SetHeight(float h) { height = h; ApplyChanges(); }

    ColliderGeometry Geometry() const override {
        ColliderGeometry g;
        g.shape = ColliderShape::Capsule;
        g.center = center;
        g.radius = radius;
        g.height = height;
        g.direction = 1;
        return g;
    }
    static void Reflect(TypeBuilder<CharacterController>& t) {
        t.Field("center", &CharacterController::center)
            .Field("radius", &CharacterController::radius)
            .Field("height", &CharacterController::height)
            .Field("slopeLimit", &CharacterController::slopeLimit)
            .Field("stepOffset", &CharacterController::stepOffset)
            .Field("skinWidth", &CharacterController::skinWidth)
            .Field("minMoveDistance", &CharacterController::minMoveDistance);
    }

private:
    int m_flags = CollisionFlags::None;
    Vector3 m_velocity{0, 0, 0};
    float m_fallSpeed = 0;
};

}  // namespace sky
