/*
 * Drives a car by running Bullet's raycast vehicle on a private copy of the scene body. Start
 * builds the copy; each FixedUpdate then loads the scene body's mass, pose and velocities into it,
 * sets steering, engine and brake per wheel, runs the vehicle and hands only the velocities back.
 * Wheel rays are answered from the scene's colliders, because the copy is in no Bullet world.
 * Without SKY_HAS_PHYSICS the driving code is empty. The follow camera shares no state with the
 * car and needs only a target transform.
 */
#include "platform/packages/VehicleController.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/reflect/Registry.h"

#ifdef SKY_HAS_PHYSICS
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#endif

#include <cmath>

namespace sky {

#ifdef SKY_HAS_PHYSICS
namespace {

btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 Sky(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The wheels' suspension rays go through the scene's physics queries, skipping the car itself.
struct SceneRaycaster final : btVehicleRaycaster {
    World* world = nullptr;
    const Rigidbody* self = nullptr;
    btRigidBody* ground = nullptr;  // stands for whatever static surface a ray hits
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const Vector3 a = Sky(from), b = Sky(to);
        const Vector3 d = b - a;
        const float length = Vec::Magnitude(d);
        if (length <= 0) return nullptr;
        // Stops at the first hit that is not on this car; without the skip the chassis's own
        // colliders could pass for ground. Triggers are ignored, so a wheel does not rest on a
        // trigger volume.
        for (const RaycastHit& hit : world->System<PhysicsWorld>().RaycastAll(a, d, length, LayerMask::DefaultRaycastLayers(),
                                                                              QueryTriggerInteraction::Ignore)) {
            if (hit.collider && hit.collider->attachedRigidbody() == self) continue;
            result.m_hitPointInWorld = Bt(hit.point);
            result.m_hitNormalInWorld = Bt(hit.normal);
            // The vehicle wants the hit as a share of the ray. With rest length 0.35 and wheel
            // radius 0.38 the ray is 0.73 long, so a hit at 0.365 gives 0.5.
            result.m_distFraction = hit.distance / length;
            // A non-null result is what marks the wheel as in contact. Each surface is answered
            // with the same zero-mass body, so even a movable object under a wheel counts as fixed
            // ground.
            return ground;
        }
        return nullptr;
    }
};

}  // namespace

// Member order matters: members are destroyed last to first, and the vehicle keeps plain pointers
// to the chassis and the raycaster, as the chassis does to its shape, so what is pointed at must
// be declared earlier.
struct VehicleController::Impl {
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btRigidBody> chassis;  // a mirror of the scene body, outside any Bullet world
    std::unique_ptr<btRigidBody> ground;
    SceneRaycaster raycaster;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    float mass = 0;
};
#else
struct VehicleController::Impl {};
#endif

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

// The values are kept and used by each FixedUpdate until ClearManualInput, so one call is enough.
// A throttle of 1.5 is stored as 1.
void VehicleController::SetManualInput(float throttleValue, float steerValue, bool brake) {
    m_manual = true;
    m_manualThrottle = Mathf::Clamp(throttleValue, -1.0f, 1.0f);
    m_manualSteer = Mathf::Clamp(steerValue, -1.0f, 1.0f);
    m_manualBrake = brake;
}

int VehicleController::wheelsOnGround() const {
#ifdef SKY_HAS_PHYSICS
    if (!m_impl || !m_impl->vehicle) return 0;
    int n = 0;
    for (int i = 0; i < m_impl->vehicle->getNumWheels(); ++i)
        if (m_impl->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
    return n;
#else
    return 0;
#endif
}

void VehicleController::Start() {
#ifdef SKY_HAS_PHYSICS
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body) {
        world().console().Error("VehicleController on '" + name() + "' needs a Rigidbody on its object");
        return;
    }
    m_impl = std::make_unique<Impl>();
    Impl& im = *m_impl;
    im.mass = body->mass;
    im.shape = std::make_unique<btBoxShape>(Bt(chassisHalfExtents));
    // The inertia is that of a solid box. For 1200 kg and the default half extents the full size
    // is 1.8 by 1 by 4.2, which gives 100 * (1.8 * 1.8 + 4.2 * 4.2) = 2088 about the vertical axis
    // but only 424 about the length.
    btVector3 inertia(0, 0, 0);
    im.shape->calculateLocalInertia(im.mass, inertia);
    im.chassis = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(im.mass, nullptr, im.shape.get(), inertia));
    im.chassis->setActivationState(DISABLE_DEACTIVATION);
    im.ground = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr));
    im.raycaster.world = &world();
    im.raycaster.self = body;
    im.raycaster.ground = im.ground.get();
    // addWheel copies these values into each wheel, so changing the fields after Start does not
    // reach a car that is already built.
    im.tuning.m_suspensionStiffness = suspensionStiffness;
    im.tuning.m_suspensionDamping = suspensionDamping;
    im.tuning.m_suspensionCompression = suspensionCompression;
    im.tuning.m_frictionSlip = frictionSlip;
    im.vehicle = std::make_unique<btRaycastVehicle>(im.tuning, im.chassis.get(), &im.raycaster);
    im.vehicle->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward, as the scene
    // Bullet numbers the wheels in the order they are added, and FixedUpdate uses that number as
    // an index into `wheels`; the list must keep its order and length once Start has run.
    for (const VehicleWheel& w : wheels) {
        btWheelInfo& info = im.vehicle->addWheel(Bt(w.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                 suspensionRestLength, wheelRadius, im.tuning, w.front);
        info.m_rollInfluence = rollInfluence;
    }
#endif
}

// The steering angle and manual mode are kept, so a car enabled again goes on from the same wheel
// angle and still obeys the manual values.
void VehicleController::OnDisable() {
    throttle = steer = 0;
    braking = false;
}

void VehicleController::FixedUpdate() {
#ifdef SKY_HAS_PHYSICS
    if (!m_impl || !m_impl->vehicle) return;
    Rigidbody* body = GetComponent<Rigidbody>();
    if (!body || body->isKinematic) return;
    Impl& im = *m_impl;
    const float dt = world().time.deltaTime;
    if (m_manual) {
        throttle = m_manualThrottle;
        steer = m_manualSteer;
        braking = m_manualBrake;
    } else {
        auto& input = world().System<InputSystem>();
        throttle = Mathf::Clamp(input.GetAxis(throttleAxis), -1.0f, 1.0f);
        steer = Mathf::Clamp(input.GetAxis(steerAxis), -1.0f, 1.0f);
        braking = input.GetKey(static_cast<KeyCode>(brakeKey));
    }
    // At 120 degrees per second and a step of 0.02 s the angle changes by at most 2.4, so going
    // from straight to the full 32 takes 14 steps.
    steerAngle = Mathf::MoveTowards(steerAngle, steer * maxSteerAngle, steerSpeed * dt);

    // Mirror the scene body into Bullet's vehicle model.
    if (im.mass != body->mass) {
        im.mass = body->mass;
        btVector3 inertia(0, 0, 0);
        im.shape->calculateLocalInertia(im.mass, inertia);
        im.chassis->setMassProps(im.mass, inertia);
    }
    const Vector3 p = body->position();
    const Quaternion q = body->rotation();
    im.chassis->setCenterOfMassTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(p)));
    im.chassis->updateInertiaTensor();
    im.chassis->setLinearVelocity(Bt(body->velocity()));
    im.chassis->setAngularVelocity(Bt(body->angularVelocity()));

    m_forwardSpeed = Vec::Dot(body->velocity(), transform().forward());
    // Reversing is throttle below zero once the car has (nearly) stopped; before that it brakes.
    const bool againstMotion = (throttle < 0 && m_forwardSpeed > 1) || (throttle > 0 && m_forwardSpeed < -1);
    // At 5 m/s forward with throttle -1 the engine gives 0 and each wheel brakes with the default
    // 80. Once the speed is down to 1 or less, the same throttle gives -1800 on each rear wheel
    // and the brake is released, unless the brake key is held.
    const float drive = againstMotion ? 0.0f : throttle * engineForce;
    float brake = braking ? brakeForce : 0.0f;
    if (againstMotion) brake = brakeForce;
    else if (throttle == 0 && !braking) brake = rollingBrake;
    for (int i = 0; i < im.vehicle->getNumWheels(); ++i) {
        const bool front = wheels[static_cast<size_t>(i)].front;
        im.vehicle->setSteeringValue(front ? steerAngle * Mathf::Deg2Rad : 0.0f, i);
        im.vehicle->applyEngineForce(front ? 0.0f : drive, i);
        im.vehicle->setBrake(brake, i);
    }
    im.vehicle->updateVehicle(dt);

    // updateVehicle changes the copy's velocities through impulses but does not move it; the scene
    // body takes the new velocities and its own physics step does the moving.
    body->SetVelocity(Sky(im.chassis->getLinearVelocity()));
    body->SetAngularVelocity(Sky(im.chassis->getAngularVelocity()));

    for (int i = 0; i < im.vehicle->getNumWheels(); ++i) {
        Transform* visual = wheels[static_cast<size_t>(i)].visual.Get();
        if (!visual) continue;
        im.vehicle->updateWheelTransform(i, true);
        const btTransform& w = im.vehicle->getWheelInfo(i).m_worldTransform;
        const btQuaternion r = w.getRotation();
        // Bullet's quaternion lists x, y, z, w, while this constructor takes w first.
        visual->SetPositionAndRotation(Sky(w.getOrigin()), Quaternion(r.w(), r.x(), r.y(), r.z()));
    }
#endif
}

void VehicleController::Reflect(TypeBuilder<VehicleController>& t) {
    t.Field("wheels", &VehicleController::wheels)
        .Field("chassisHalfExtents", &VehicleController::chassisHalfExtents)
        .Field("wheelRadius", &VehicleController::wheelRadius)
        .Field("suspensionRestLength", &VehicleController::suspensionRestLength)
        .Field("suspensionStiffness", &VehicleController::suspensionStiffness)
        .Field("suspensionDamping", &VehicleController::suspensionDamping)
        .Field("suspensionCompression", &VehicleController::suspensionCompression)
        .Field("frictionSlip", &VehicleController::frictionSlip)
        .Field("rollInfluence", &VehicleController::rollInfluence)
        .Field("engineForce", &VehicleController::engineForce)
        .Field("brakeForce", &VehicleController::brakeForce)
        .Field("rollingBrake", &VehicleController::rollingBrake)
        .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .Field("steerSpeed", &VehicleController::steerSpeed)
        .Field("throttleAxis", &VehicleController::throttleAxis)
        .Field("steerAxis", &VehicleController::steerAxis)
        .Field("brakeKey", &VehicleController::brakeKey)
        .Field("throttle", &VehicleController::throttle)
        .Field("steer", &VehicleController::steer)
        .Field("braking", &VehicleController::braking)
        .Field("steerAngle", &VehicleController::steerAngle)
        .Op("ClearManualInput", &VehicleController::ClearManualInput);
}

// `back` really holds the target's forward, flattened to the ground, and is subtracted. A target
// at the origin facing +z, with the default distances, puts the camera at (0, 2.8, -7) looking at
// (0, 1, 0).
void VehicleCamera::SnapToTarget() {
    Transform* t = target.Get();
    if (!t) return;
    Vector3 back = t->forward();
    back.y = 0;
    back = Vec::Normalized(back);
    if (Vec::SqrMagnitude(back) == 0) back = Vec3::Forward;
    transform().SetPosition(t->position() - back * distance + Vec3::Up * height);
    transform().LookAt(t->position() + Vec3::Up * lookHeight);
    // Speed left over from earlier easing would make the next LateUpdate drift off the place just
    // set.
    m_velocity = Vec3::Zero;
}

void VehicleCamera::LateUpdate() {
    Transform* t = target.Get();
    if (!t) return;
    Vector3 back = t->forward();
    back.y = 0;
    back = Vec::Normalized(back);
    // A target facing straight up or down has no direction left once y is cleared; without a
    // fallback the camera would be wanted right above it.
    if (Vec::SqrMagnitude(back) == 0) back = Vec3::Forward;
    const Vector3 wanted = t->position() - back * distance + Vec3::Up * height;
    transform().SetPosition(Vec::SmoothDamp(transform().position(), wanted, m_velocity, smoothTime, world().time.deltaTime));
    transform().LookAt(t->position() + Vec3::Up * lookHeight);
}

void VehicleCamera::Reflect(TypeBuilder<VehicleCamera>& t) {
    t.Field("target", &VehicleCamera::target)
        .Field("distance", &VehicleCamera::distance)
        .Field("height", &VehicleCamera::height)
        .Field("lookHeight", &VehicleCamera::lookHeight)
        .Field("smoothTime", &VehicleCamera::smoothTime)
        .Op("SnapToTarget", &VehicleCamera::SnapToTarget);
}

}  // namespace sky
