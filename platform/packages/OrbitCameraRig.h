#pragma once
// A third-person orbit camera: circles its follow target, turned by horizontal and vertical
// input values that the game writes every frame (stick or mouse deltas), looks at the target,
// applies its lens field of view to the Camera on the same object, and pulls in towards the
// target when a wall stands between them (easing back out once the way is clear).
// Runs in LateUpdate, after the target moved for the frame, on game time.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <functional>
#include <optional>

namespace sky {

template <class T> class TypeBuilder;

class OrbitCameraRig : public Component {
public:
    Ref<Transform> follow;
    // Looked at; the follow target when empty.
    Ref<Transform> lookAt;
    // Offset of the orbit centre from the follow target, in world units.
    Vector3 targetOffset{0, 1.5f, 0};

    // Input of this frame, about -1..1 for a stick (larger for mouse deltas).
    float horizontalInput = 0;
    float verticalInput = 0;
    // Degrees per second at input 1.
    float xSpeed = 180;
    float ySpeed = 90;
    bool invertY = false;

    // Orbit angles in degrees: yaw about the world up, pitch above the horizon.
    float yaw = 0;
    float pitch = 15;
    float minPitch = -30;
    float maxPitch = 70;

    // World units from the orbit centre when nothing is in the way.
    float distance = 5;
    float minDistance = 0.6f;
    // Radius of the probe kept clear of walls, world units.
    float collisionRadius = 0.25f;
    // Physics layers that block the camera (bits); by default all but "Ignore Raycast".
    int collisionMask = ~(1 << 2);
    // World units per second the camera eases back out after a pull-in.
    float recoverSpeed = 6;

    // Lens: vertical field of view in degrees, applied to the Camera on this object.
    float fieldOfView = 50;

    // Distance along `direction` from `origin` to the first obstacle within `maxDistance`, or
    // none. Defaults to a physics sphere cast of collisionRadius against collisionMask.
    std::function<std::optional<float>(const Vector3& origin, const Vector3& direction, float maxDistance)> obstruction;

    // Distance in use this frame (pulled in when blocked).
    float currentDistance() const { return m_current < 0 ? distance : m_current; }
    // Moves the camera to its place now (after teleporting the target).
    void SnapToTarget();

    void LateUpdate() override;
    static void Reflect(TypeBuilder<OrbitCameraRig>& t);

private:
    void Place(float dt, bool snap);
    float m_current = -1;
};

}  // namespace sky
