#pragma once
// A drivable car on Bullet's raycast vehicle: each wheel is a suspension ray from the chassis,
// with spring, damping, grip and rolling. Needs a Rigidbody on its object (the chassis; its
// colliders give the car its body). Every physics step it reads the touch-input layer (throttle
// and steering axes, a brake key), lets the raycast vehicle compute the wheels' impulses and
// hands the resulting velocities to the chassis; the wheel visuals follow. Units: metres,
// kilograms, newtons, seconds; angles in degrees.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/FieldTraits.h"

#include <memory>
#include <string>
#include <vector>

namespace sky {

template <class T> class TypeBuilder;

struct VehicleWheel {
    // Where the suspension is attached, in the chassis's local space.
    Vector3 connection{0, 0, 0};
    bool front = false;
    // Turned and spun with the wheel; may be empty.
    Ref<Transform> visual;
    static void Reflect(RecordBuilder<VehicleWheel>& r) {
        r.Field("connection", &VehicleWheel::connection).Field("front", &VehicleWheel::front).Field("visual", &VehicleWheel::visual);
    }
};

class VehicleController : public Component {
public:
    std::vector<VehicleWheel> wheels;
    // Half the chassis box, for its inertia.
    Vector3 chassisHalfExtents{0.9f, 0.5f, 2.1f};
    float wheelRadius = 0.38f;
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 30;
    float suspensionDamping = 4.4f;
    float suspensionCompression = 2.3f;
    float frictionSlip = 2.5f;
    float rollInfluence = 0.1f;
    // Newtons at full throttle on each driven (rear) wheel; braking force per wheel.
    float engineForce = 1800;
    float brakeForce = 80;
    // Brake while rolling with no throttle.
    float rollingBrake = 3;
    float maxSteerAngle = 32;
    // Degrees per second the wheels turn towards the wanted angle.
    float steerSpeed = 120;
    // The touch-input layer's names.
    std::string throttleAxis = "Vertical";
    std::string steerAxis = "Horizontal";
    int brakeKey = 32;  // Space

    // Input of the last step (-1..1) and the state of the drive.
    float throttle = 0;
    float steer = 0;
    bool braking = false;
    float steerAngle = 0;
    // Signed speed along the car's forward, metres per second.
    float forwardSpeed() const { return m_forwardSpeed; }
    // Wheels whose ray touched ground in the last step.
    int wheelsOnGround() const;

    // Drives with these values instead of the input layer (autopilot, tests); clear to return.
    void SetManualInput(float throttleValue, float steerValue, bool brake);
    void ClearManualInput() { m_manual = false; }

    VehicleController();
    ~VehicleController() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<VehicleController>& t);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    float m_forwardSpeed = 0;
    bool m_manual = false;
    float m_manualThrottle = 0, m_manualSteer = 0;
    bool m_manualBrake = false;
};

// The car rig's camera: trails the target from behind and above, easing towards its place.
class VehicleCamera : public Component {
public:
    Ref<Transform> target;
    float distance = 7;
    float height = 2.8f;
    // Point looked at, above the target's origin.
    float lookHeight = 1;
    // Seconds to close most of the gap to the wanted place.
    float smoothTime = 0.25f;

    void SnapToTarget();
    void LateUpdate() override;
    static void Reflect(TypeBuilder<VehicleCamera>& t);

private:
    Vector3 m_velocity{0, 0, 0};
};

}  // namespace sky
